/*
 * Passes the process arguments to RunIde and returns its status.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
  return qide::RunIde(argc, argv);
}
