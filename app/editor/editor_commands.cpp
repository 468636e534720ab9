#include "app/editor/editor_commands.h"

#include "app/dialogs/open_dialog.h"
#include "app/editor/display.h"
#include "app/editor/document.h"
#include "app/editor/editing.h"
#include "app/editor/windows.h"

namespace qide {

void InstallEditorCommands(TIde& ide) {
  TIdeCommands& c = ide.Commands;
  c.InsertChar = InsertChar;
  c.InsertTab = InsertTab;
  c.NewLine = NewLine;
  c.BackspaceKey = BackspaceKey;
  c.DeleteChar = DeleteChar;
  c.CursorUp = CursorUp;
  c.CursorDown = CursorDown;
  c.CursorLeft = CursorLeft;
  c.CursorRight = CursorRight;
  c.CursorHome = CursorHome;
  c.CursorEnd = CursorEnd;
  c.PageUp = PageUp;
  c.PageDown = PageDown;
  c.DeleteLine = DeleteLine;
  c.InsertEmptyLine = InsertEmptyLine;
  c.DrawTextArea = DrawTextArea;
  c.OpenWindow = OpenWindow;
  c.SaveWindow = SaveWindow;
  c.CloseWindow = CloseWindow;
  c.DrawEditWindow = DrawEditWindow;
  c.OpenFileDialog = [](TIde& ide, const std::string& mask, std::string& dir, std::string& name) {
    std::string edited_mask = mask;
    return OpenFileDialog(ide.Screen, ide.Keyboard, edited_mask, dir, name);
  };
  c.SaveRecoveryCopies = SaveRecoveryCopies;
}

}  // namespace qide
