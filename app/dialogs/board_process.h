// Starting the board program as a child on the IDE's terminal and waiting
// for it. The arguments go to the program exactly as given: no shell ever
// sees them, so nothing in a user name, password or data is interpreted.
#pragma once

#include <string>
#include <vector>

namespace qide {

struct TChildRun {
  bool Started = false;  // the program was executed
  int Error = 0;         // errno of the failed start when not Started
  int WaitStatus = 0;    // as waitpid reports it, when Started
};

// Runs `program` with `arguments` (the program name itself goes in front as
// argv[0]) and waits until it ends, ignoring the interrupt and quit signals
// meanwhile; the child gets them back at their defaults, and so the
// broken-pipe and file-size signals that the IDE ignores. With a terminal
// (`tty_fd` >= 0) the child finds it in the mode it is in now, and the mode
// and the foreground process group are taken back afterwards, whatever the
// child did with them.
TChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, int tty_fd);

// "No such file or directory" and the like.
std::string ErrorText(int error_number);

}  // namespace qide
