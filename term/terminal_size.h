#pragma once

// The size a terminal reports (the window-size query).
namespace qide {

struct TTerminalSize {
  int Cols = 0;
  int Rows = 0;
  bool operator==(const TTerminalSize&) const = default;
};

// The size the terminal on fd reports; 0 x 0 when the query fails.
TTerminalSize ReportedTerminalSize(int fd);

// True when the window-size query on fd succeeds with non-zero columns and rows.
bool TerminalReportsSize(int fd);

}  // namespace qide
