/*
 * Fills the settings from the ini file, one key after another, and fits each value to its field on
 * the way: texts are cut to a maximum length, numbers reduced to a byte, switches read as words.
 * The code page kept here later decides, through UseUtf8ForCodePage, how the screen output is
 * encoded.
 */
#include "app/settings.h"

#include "support/files.h"
#include "support/ini_reader.h"
#include "support/strings.h"

namespace qide {
namespace {

std::string cut(std::string text, size_t max) {
  if (text.size() > max) {
    text.resize(max);
  }
  return text;
}

// Any other word counts as false, so "yes" and "1" switch a setting off.
bool isTrue(const std::string& text) {
  return UpperText(text) == "TRUE";
}

// Numbers keep their low byte: 258 gives 2.
uint8_t lowByte(int64_t value) {
  // Going through the unsigned type makes negative numbers wrap in a defined way: -1 gives 255.
  return static_cast<uint8_t>(static_cast<uint64_t>(value));
}

}  // namespace

TIdeSettings LoadSettings(std::string_view file_name) {
  TIdeSettings s;
  TIniReader ini(file_name);
  s.CodePage = cut(UpperText(ini.ReadString("General", "codepage", "")), kMaxCodePage);
  s.TabSpaces = lowByte(ini.ReadInteger("General", "tab_spaces", 2));
  s.AutoIndent = isTrue(ini.ReadString("General", "auto_indent", "true"));
  s.SyntaxHighlight = isTrue(ini.ReadString("General", "syntax_highlight", "true"));
  s.LiveCheck = isTrue(ini.ReadString("General", "live_check", "true"));
  s.Osc52 = isTrue(ini.ReadString("General", "osc52", "true"));
  s.RootPath = cut(WithSlash(ini.ReadString("Execute", "rootpath", "")), kMaxRootPath);
  s.UserName = cut(ini.ReadString("Execute", "username", "Guest"), kMaxUserName);
  s.Password = cut(ini.ReadString("Execute", "password", "Tulip"), kMaxPassword);
  s.SynNormal = lowByte(ini.ReadInteger("Colors", "syn_normal", 30));
  s.SynKeyword = lowByte(ini.ReadInteger("Colors", "syn_keyword", 31));
  s.SynNumber = lowByte(ini.ReadInteger("Colors", "syn_number", 19));
  s.SynComment = lowByte(ini.ReadInteger("Colors", "syn_comment", 23));
  s.SynHex = lowByte(ini.ReadInteger("Colors", "syn_hex", 28));
  s.SynCharStr = lowByte(ini.ReadInteger("Colors", "syn_charstr", 27));
  s.SynSelect = lowByte(ini.ReadInteger("Colors", "syn_select", 48));
  s.SynSearch = lowByte(ini.ReadInteger("Colors", "syn_search", 96));
  return s;
}

bool UseUtf8ForCodePage(std::string_view code_page) {
  // "utf-8" matches in any case and "CP437" does not; the empty text, which is the default, also
  // means UTF-8.
  return code_page.empty() || UpperText(code_page).find("UTF") != std::string::npos;
}

}  // namespace qide
