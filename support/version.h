#pragma once

// Version texts shown by both programs; one place so that the banner, the
// About box and `qplc --version` cannot disagree.
namespace qide {

inline constexpr const char* kIdeVersion = "2.0.0";
inline constexpr const char* kEngineVersion = "11247C";

}  // namespace qide
