// Copy, cut and paste through the IDE's clipboard, and the copy that goes to
// the terminal's clipboard as OSC 52.
#include "app/editor/clipboard_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/editor_harness.h"
#include "app/editor/selection.h"
#include "term/clipboard.h"
#include "term/keys.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// A control key arrives as its letter's place in the alphabet: C is 3, X is 24 (0x18) and V is 22
// (0x16).
const std::string kCtrlC = "\x03";
const std::string kCtrlX = "\x18";
const std::string kCtrlV = "\x16";
const std::string kShiftRight = Ext(kScanShiftRight);
const std::string kShiftDown = Ext(kScanShiftDown);

// Each case compares the whole text and the cursor. In the last one Ctrl-K takes "one two" off,
// the copy takes "th" from "three", and Ctrl-U sets "one two" in above "four" with the cursor
// still in column 3. Ctrl-V then puts "th" there, giving "onthe two" and column 5, so a copy must
// leave the lines cut by Ctrl-K alone.
TEST(ClipboardKeys, CopyCutAndPaste) {
  const Lines text = {"one two", "three", "four"};
  const struct {
    const char* name;
    std::string keys;
    Lines expect;
    // Line and column, both from 1; the column may be one past the end, as in {1, 11} after the 10
    // characters of "one twoone".
    TTextPos cursor;
  } cases[] = {
      {"a copied word pasted at the end",
       Times(kShiftRight, 3) + kCtrlC + kEnd + kCtrlV,
       {"one twoone", "three", "four"},
       {1, 11}},
      {"a cut word", Times(kShiftRight, 4) + kCtrlX, {"two", "three", "four"}, {1, 1}},
      {"a cut over a line break, pasted back elsewhere",
       kEnd + kShiftDown + kCtrlX + kDown + kCtrlV,
       {"one two", "four", "three"},
       {3, 6}},
      {"without a selection a line is copied whole, and goes in above",
       kCtrlC + kDown + kDown + kCtrlV,
       {"one two", "three", "one two", "four"},
       {3, 1}},
      {"without a selection Ctrl-X cuts the line",
       kDown + kCtrlX + kCtrlV + kCtrlV,
       {"one two", "three", "three", "four"},
       {2, 1}},
      {"a paste in the place of a selection",
       Times(kShiftRight, 3) + kCtrlC + kDown + kHome + Times(kShiftRight, 5) + kCtrlV,
       {"one two", "one", "four"},
       {2, 4}},
      {"Ctrl-K's lines are what Ctrl-V pastes", "\x0b\x0b" + kCtrlV, {"one two", "three", "four"}, {1, 1}},
      {"Ctrl-U keeps pasting Ctrl-K's lines after a copy",
       "\x0b" + Times(kShiftRight, 2) + kCtrlC + kDown + "\x15" + kCtrlV,
       {"three", "onthe two", "four"},
       {2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(text);
    h.Feed(c.keys);
    EXPECT_EQ(w.Lines, c.expect);
    EXPECT_EQ(CursorPlace(w), c.cursor);
  }
}

TEST(ClipboardKeys, AChangeByTheClipboardIsOneStepAndCopyChangesNothing) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"abc", "def"});
  h.Feed(kShiftDown + kCtrlC);
  EXPECT_FALSE(w.Modified);
  EXPECT_FALSE(w.Undo.CanUndo());
  EXPECT_TRUE(HasSelection(w));  // a copy keeps the selection
  // The selection, "abc" with its line break, is cut and then pasted twice, which makes three
  // steps to undo.
  h.Feed(kCtrlX + kCtrlV + kCtrlV);
  EXPECT_EQ(w.Lines, (Lines{"abc", "abc", "def"}));
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, (Lines{"abc", "def"}));
  // The first undo took back one paste; these two take back the other paste and the cut. The lines
  // come out the same as before, so it is Modified that tells the original text from the text
  // after a cut and one paste.
  h.Feed(kCtrlZ + kCtrlZ);
  EXPECT_EQ(w.Lines, (Lines{"abc", "def"}));
  EXPECT_FALSE(w.Modified);
}

TEST(ClipboardKeys, OneClipboardForEveryWindow) {
  EditorHarness h;
  h.AddWindow({"from the first"}, "/src/one.qps");
  h.Feed(Times(kShiftRight, 4) + kCtrlC);
  TEditWindow& second = h.AddWindow({"x"}, "/src/two.qps");
  h.Feed(kCtrlV);
  EXPECT_EQ(second.Lines, Lines{"fromx"});
}

TEST(ClipboardKeys, APasteThatBreaksALimitChangesNothing) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({std::string(200, 'a'), std::string(100, 'b')});
  h.Feed(Ext(kScanShiftEnd) + kCtrlC + kDown + kCtrlV);
  EXPECT_EQ(w.Lines, (Lines{std::string(200, 'a'), std::string(100, 'b')}));
  EXPECT_FALSE(w.Modified);
  EXPECT_EQ(h.StatusMiddle(), "Line length cannot be more than 254 chars");
}

// What the screen writes to a pipe, read back.
class TerminalBytes {
 public:
  TerminalBytes() {
    // O_NONBLOCK lets Take() end: this object holds the write end open too, so a blocking read of
    // the empty pipe would wait for ever.
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
      std::abort();
    }
  }
  ~TerminalBytes() {
    close(fds_[0]);
    close(fds_[1]);
  }
  // A copy would close the same two descriptors a second time.
  TerminalBytes(const TerminalBytes&) = delete;
  TerminalBytes& operator=(const TerminalBytes&) = delete;
  int Fd() const { return fds_[1]; }
  std::string Take() {
    std::string out;
    char buf[65536];
    // Reads until the pipe is empty, when read() returns -1. What was read is gone, so the next
    // call gets only newer bytes.
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(Osc52, ACopyGoesToTheTerminalAheadOfTheScreenUpdate) {
  // Declared before the harness and so destroyed after it: the pipe outlives the screen that
  // writes to it.
  TerminalBytes out;
  EditorHarness h(80, 25, true, out.Fd());
  h.AddWindow({"x := 'caf\x82';", "end."});
  h.Feed(kShiftDown + Ext(kScanShiftEnd));
  // Drops the drawing so far, so that position 0 below is the first byte sent for the copy.
  out.Take();
  h.Feed(kCtrlC);
  const std::string sent = out.Take();
  // The code page's e with acute as UTF-8, the line break as it is.
  EXPECT_EQ(sent.find(Osc52Sequence("x := 'caf\x82';\nend.")), 0u);
  EXPECT_EQ(Osc52Sequence("\x82"), "\x1b]52;c;" + Base64("\xc3\xa9") + "\a");
}

TEST(Osc52, TheSettingTurnsItOffAndTooLargeATextStaysInTheIde) {
  {
    TerminalBytes out;
    EditorHarness h(80, 25, true, out.Fd());
    h.ide->Settings.Osc52 = false;
    h.AddWindow({"abc"});
    h.Feed("\x01" + kCtrlC);
    EXPECT_EQ(out.Take().find("\x1b]52"), std::string::npos);
    EXPECT_EQ(h.ide->Clipboard.Text, "abc");
  }
  TerminalBytes out;
  EditorHarness h(80, 25, true, out.Fd());
  // 4500 lines of 250 bytes and 4499 line breaks make 1,129,499 bytes; Base64 turns three bytes
  // into four, so 1,506,000.
  const Lines big(4500, std::string(250, 'q'));  // above 1 MiB once encoded
  TEditWindow& w = h.AddWindow(big);
  h.Feed("\x01");
  out.Take();
  h.Feed(kCtrlC);
  EXPECT_EQ(out.Take().find("\x1b]52"), std::string::npos);
  EXPECT_EQ(h.StatusMiddle(), kTooLargeForTerminal);
  EXPECT_EQ(h.ide->Clipboard.Text.size(), 4500u * 251 - 1);
  h.Feed(kCtrlV);  // back in the place of the whole text: the same lines
  EXPECT_EQ(w.Lines, big);
}

}  // namespace
}  // namespace qide
