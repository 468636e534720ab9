// An IDE on an in-memory screen, its keyboard fed through a pipe, starting
// in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ide.h"
#include "support/scratch_dir.h"
#include "ui/widget_test_kit.h"

namespace qide::test {

// A window in the IDE's next slot, made current.
inline TEditWindow& AddWindowTo(TIde& ide, const std::string& file_name,
                                std::vector<std::string> lines = {""}) {
  auto w = std::make_unique<TEditWindow>();
  w->FileName = file_name;
  w->Lines = std::move(lines);
  w->LineCount = static_cast<uint16_t>(w->Lines.size());
  TEditWindow& ref = *w;
  ide.Windows[++ide.WindowCount] = std::move(w);
  ide.CurWindow = ide.WindowCount;
  return ref;
}

class IdeFixture : public ::testing::Test {
 protected:
  IdeFixture() : ide(t.screen, t.keyboard) {
    ide.StartDir = dir.Path() + "/";
    // A kResized among the keys takes the next of t.Sizes.
    ide.TerminalSize = [this] { return t.NextSize(); };
    // Every wait for a key after the input ended shows the screen as the
    // user would see it then; each different picture is kept once.
    t.keyboard.OnInputEnded = [this] {
      auto image = t.Image();
      if (waits.empty() || waits.back() != image) {
        waits.push_back(std::move(image));
      }
    };
  }

  // A window in the next slot, made current.
  TEditWindow& AddWindow(const std::string& file_name, std::vector<std::string> lines = {""}) {
    return AddWindowTo(ide, file_name, std::move(lines));
  }

  // The characters of n cells of row y from column x in a kept picture.
  std::string TextIn(const std::vector<Cell>& image, int x, int y, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s.push_back(static_cast<char>(CellIn(image, x + i, y).ch));
    }
    return s;
  }
  Cell CellIn(const std::vector<Cell>& image, int x, int y) const {
    return image[static_cast<size_t>((y - 1) * t.screen.ScreenCols + x - 1)];
  }
  // Whether some row of the picture holds the text.
  bool Shows(const std::vector<Cell>& image, const std::string& text) const {
    for (int y = 1; y <= t.screen.ScreenRows; ++y) {
      if (TextIn(image, 1, y, t.screen.ScreenCols).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  ScreenAndKeys t;
  TIde ide;
  qide::testing::ScratchDir dir;
  std::vector<std::vector<Cell>> waits;
};

}  // namespace qide::test
