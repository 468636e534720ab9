#pragma once

#include <string_view>

#include "app/ide.h"

namespace qide {

inline constexpr std::string_view kSettingsFileName = "qide.ini";

// Reads the settings file; a missing file or key gives the default, a number
// key whose value is no number gives 0.
TIdeSettings LoadSettings(std::string_view file_name = kSettingsFileName);

// Screen output is translated to UTF-8 unless a code page is named that is
// not a UTF one.
bool UseUtf8ForCodePage(std::string_view code_page);

}  // namespace qide
