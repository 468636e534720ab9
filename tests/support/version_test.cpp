/*
 * Pins the engine version text, so changing it fails here.
 */
#include "support/version.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(Version, EngineVersionIsTheModuleHeaderVersion) {
  EXPECT_EQ(std::string_view(qide::kEngineVersion), "11247C");
}
