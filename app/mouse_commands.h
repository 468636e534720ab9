#pragma once

#include "app/ide.h"

// What a mouse press, drag or release does (the event the keyboard read
// last): in the text, see app/editor/mouse_editing.h; on the window's frame
// and the status line, what the keyboard does there: the scroll track above
// or below its thumb pages up or down, the position field asks for a line
// to go to, the status line's ESC/Menu opens the menu bar.
namespace qide {

void MouseCommand(TIde& ide);

}  // namespace qide
