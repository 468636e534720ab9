#pragma once

#include <gtest/gtest.h>

#include "e2e/tmux_session.h"

// The fixtures of the end-to-end tests: a machine without tmux or without
// the built qide skips them rather than failing.
namespace qide::e2e {

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux or the qide binary is missing";
    }
  }
};

// With one session, in a directory of its own, that nothing has started yet.
class SessionTest : public TmuxTest {
 protected:
  TmuxSession session;
};

}  // namespace qide::e2e
