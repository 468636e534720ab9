// file URIs and the paths they stand for.

#include "compiler/qpls/uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qide::qpls {
namespace {

// Turns file URIs into local paths and back. A URI that names no local file gives no path: another
// scheme, another host, or an encoded NUL. A percent sign without two hex digits after it stays as
// it is.
struct UriCase {
  const char* uri;
  std::optional<std::string> path;
};

TEST(UriTest, PathsOfUris) {
  const UriCase cases[] = {
      {"file:///home/sysop/menu.qps", "/home/sysop/menu.qps"},
      {"file:///home/sysop/my%20menu.qps", "/home/sysop/my menu.qps"},
      {"file://localhost/tmp/a.qps", "/tmp/a.qps"},
      {"FILE:///tmp/a.qps", "/tmp/a.qps"},
      {"file:///tmp/%C3%A9.qps", "/tmp/\xC3\xA9.qps"},
      {"file:///tmp/50%.qps", "/tmp/50%.qps"},
      {"file:///tmp/a.qps?query#part", "/tmp/a.qps"},
      {"file://otherhost/tmp/a.qps", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"file:///tmp/nul%00.qps", std::nullopt},
      {"file:", std::nullopt},
  };
  for (const UriCase& c : cases) {
    EXPECT_EQ(PathOfUri(c.uri), c.path) << c.uri;
  }
}

TEST(UriTest, UrisOfPathsComeBackAsThePath) {
  // An unescaped # or ? would cut the path short on the way back. The last path is not UTF-8, and
  // its byte has to survive too.
  for (const std::string path : {"/tmp/a.qps", "/tmp/my menu.qps", "/tmp/100%/x#y?.qps", "/tmp/\xB3.qps"}) {
    const std::string uri = UriOfPath(path);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    EXPECT_EQ(uri.find_first_of(" #?"), std::string::npos) << uri;
    EXPECT_EQ(PathOfUri(uri), path) << uri;
  }
}

}  // namespace
}  // namespace qide::qpls
