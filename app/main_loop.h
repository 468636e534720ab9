#pragma once

#include <cstdint>

#include "app/ide.h"

// The main loop: show the position, read a key, run its command to the end.
namespace qide {

// Runs the command of one key (reading the code of an extended key) from
// the command table; a key without a command does nothing. False once the
// user asked to quit.
bool HandleKey(TIde& ide, uint8_t key);

// Until the user quits.
void RunMainLoop(TIde& ide);

// Closes every window (each changed one offers to be saved), empties the
// cut buffer, clears the screen and writes the banner.
void QuitIde(TIde& ide);

}  // namespace qide
