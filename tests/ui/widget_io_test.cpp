// The one key read every widget uses.
#include "ui/widget_io.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// A key read, as kind ('p'lain or 'e'xtended) and code.
using Read = std::pair<char, int>;

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<Read> keys;  // then the end of input
};

constexpr char kPlain = 'p';
constexpr char kExtended = 'e';

Read ReadOne(TInput& keyboard) {
  const WidgetKey key = ReadWidgetKey(keyboard);
  return {key.extended() ? kExtended : key.ended() ? 'x' : kPlain, key.code};
}

TEST(ReadWidgetKey, KeysEventsAndTheEnd) {
  const ReadCase cases[] = {
      {"a plain key", "a", {{kPlain, 'a'}}},
      {"an extended key", kUp, {{kExtended, kScanUp}}},
      {"a size change is passed over", kResized + "a" + kResized, {{kPlain, 'a'}}},
      {"the wheel moves like Up and Down",
       kWheelUp + kWheelDown,
       {{kExtended, kScanUp}, {kExtended, kScanDown}}},
      {"a dropped sequence is no key", "\x1b[16~b", {{kPlain, 'b'}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    t.Type(c.bytes);
    for (const Read& k : c.keys) {
      EXPECT_EQ(ReadOne(t.keyboard), k);
    }
    EXPECT_TRUE(ReadWidgetKey(t.keyboard).ended());
  }
}

}  // namespace
}  // namespace qide
