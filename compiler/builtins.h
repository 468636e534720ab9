#pragma once

// The built-in routines and predefined variables every QPL program sees.
//
// These numbers are shared with the board's module interpreter: a compiled
// module names a built-in only by its Id, so each row below is part of the
// module format. The tables are kept in the order in which they are entered
// into the identifier table, one row per identifier, so that they can be read
// side by side with the reference tables they were copied from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qide {

// Type numbers of QPL values (IdentEntry::TypeCode, the case type byte).
inline constexpr uint8_t kTypeNone = 0;  // no value: procedures
inline constexpr uint8_t kTypeString = 1;
inline constexpr uint8_t kTypeChar = 2;
inline constexpr uint8_t kTypeByte = 3;
inline constexpr uint8_t kTypeShortint = 4;
inline constexpr uint8_t kTypeWord = 5;
inline constexpr uint8_t kTypeInteger = 6;
inline constexpr uint8_t kTypeLongint = 7;
inline constexpr uint8_t kTypeCardinal = 8;
inline constexpr uint8_t kTypeReal = 9;
inline constexpr uint8_t kTypeBoolean = 10;
inline constexpr uint8_t kTypeFile = 11;
inline constexpr uint8_t kTypeRecord = 12;

// One QPL type: its number, name, signature letter (blank for none) and size
// in bytes (a string of up to 255 characters; a record's size is that of its
// record type, so 0 here).
struct QplTypeRow {
  uint8_t Code;
  std::string_view Name;
  char Letter;
  uint16_t Size;
};

// clang-format off
inline constexpr QplTypeRow kQplTypes[] = {
//   number          name        letter  size
    {kTypeNone,     "none",     ' ',    0},
    {kTypeString,   "string",   's',  256},
    {kTypeChar,     "char",     'c',    1},
    {kTypeByte,     "byte",     'b',    1},
    {kTypeShortint, "shortint", 'h',    1},
    {kTypeWord,     "word",     'w',    2},
    {kTypeInteger,  "integer",  'i',    2},
    {kTypeLongint,  "longint",  'l',    4},
    {kTypeCardinal, "cardinal", 'a',    4},
    {kTypeReal,     "real",     'r',    8},
    {kTypeBoolean,  "boolean",  'o',    1},
    {kTypeFile,     "file",     'f',  588},
    {kTypeRecord,   "record",   'x',    0},
};
// clang-format on

// One built-in routine. Params holds one signature letter per parameter: lower
// case a value of that type, upper case a variable of that type passed by
// reference, '*' a variable of any type passed by reference.
struct BuiltinRoutine {
  uint16_t Id;
  std::string_view Name;
  std::string_view Params;
  uint8_t Result;  // kTypeNone for a procedure
};

// One predefined variable. Number is the variable's Id for the variables of
// every program, and its position (1, 2, ...) for the variables of a USES
// module, whose Ids depend on what the program declared before naming it.
struct PredefinedVar {
  uint16_t Number;
  std::string_view Name;
  uint8_t Type;
  uint8_t Dims;  // 1 for an indexed variable (one index, no recorded bounds)
};

// Ids are handed out from the engine's NextId: it starts at 0 for "write",
// jumps to kSecondRoutineBlock for "input", and then runs on without gaps
// through the predefined variables; the program's own identifiers and the
// variables of its USES modules continue from kFirstProgramId. The Id column
// below is therefore determined by the order; it is written out so that every
// row can be checked against the reference (builtins.cpp asserts that it
// agrees with the order).
inline constexpr uint16_t kSecondRoutineBlock = 500;
inline constexpr uint16_t kFirstPredefinedVarId = 569;
inline constexpr uint16_t kFirstProgramId = 597;

// clang-format off
inline constexpr BuiltinRoutine kBuiltinRoutines[] = {
//   Id   name              params       result
    {  0, "write",           "s",         kTypeNone},
    {  1, "writeln",         "s",         kTypeNone},
    {  2, "clrscr",          "",          kTypeNone},
    {  3, "clreol",          "",          kTypeNone},
    {  4, "gotoxy",          "bb",        kTypeNone},
    {  5, "wherex",          "",          kTypeByte},
    {  6, "wherey",          "",          kTypeByte},
    {  7, "readkey",         "",          kTypeChar},
    {  8, "delay",           "l",         kTypeNone},
    {  9, "random",          "l",         kTypeLongint},
    { 10, "chr",             "b",         kTypeChar},
    { 11, "ord",             "s",         kTypeByte},
    { 12, "copy",            "sll",       kTypeString},
    { 13, "delete",          "Sll",       kTypeNone},
    { 14, "insert",          "sSl",       kTypeNone},
    { 15, "length",          "s",         kTypeLongint},
    { 16, "odd",             "l",         kTypeBoolean},
    { 17, "pos",             "ss",        kTypeLongint},
    { 18, "keypressed",      "",          kTypeBoolean},
    { 19, "padrt",           "sbs",       kTypeString},
    { 20, "padlt",           "sbs",       kTypeString},
    { 21, "padct",           "sbs",       kTypeString},
    { 22, "upper",           "s",         kTypeString},
    { 23, "lower",           "s",         kTypeString},
    { 24, "strrep",          "sb",        kTypeString},
    { 25, "strcomma",        "l",         kTypeString},
    { 26, "int2str",         "l",         kTypeString},
    { 27, "str2int",         "s",         kTypeLongint},
    { 28, "int2hex",         "l",         kTypeString},
    { 29, "wordget",         "bss",       kTypeString},
    { 30, "wordpos",         "bss",       kTypeByte},
    { 31, "wordcount",       "ss",        kTypeByte},
    { 32, "stripl",          "ss",        kTypeString},
    { 33, "stripr",          "ss",        kTypeString},
    { 34, "stripb",          "ss",        kTypeString},
    { 35, "striplow",        "s",         kTypeString},
    { 36, "stripmci",        "s",         kTypeString},
    { 37, "mcilength",       "s",         kTypeByte},
    { 38, "initials",        "s",         kTypeString},
    { 39, "strwrap",         "SSb",       kTypeByte},
    { 40, "replace",         "sss",       kTypeString},
    { 41, "readenv",         "s",         kTypeString},
    { 42, "fileexist",       "s",         kTypeBoolean},
    { 43, "fileerase",       "s",         kTypeNone},
    { 44, "direxist",        "s",         kTypeBoolean},
    { 45, "timermin",        "",          kTypeLongint},
    { 46, "timer",           "",          kTypeLongint},
    { 47, "datetime",        "",          kTypeLongint},
    { 48, "datejulian",      "",          kTypeLongint},
    { 49, "datestr",         "lb",        kTypeString},
    { 50, "datestrjulian",   "lb",        kTypeString},
    { 51, "date2dos",        "s",         kTypeLongint},
    { 52, "date2julian",     "s",         kTypeLongint},
    { 53, "dateg2j",         "lllL",      kTypeNone},
    { 54, "datej2g",         "liii",      kTypeNone},
    { 55, "datevalid",       "s",         kTypeBoolean},
    { 56, "timestr",         "lo",        kTypeString},
    { 57, "dayofweek",       "l",         kTypeByte},
    { 58, "daysago",         "l",         kTypeLongint},
    { 59, "justfile",        "s",         kTypeString},
    { 60, "justfilename",    "s",         kTypeString},
    { 61, "justfileext",     "s",         kTypeString},
    { 62, "fassign",         "Fsl",       kTypeNone},
    { 63, "freset",          "F",         kTypeNone},
    { 64, "frewrite",        "F",         kTypeNone},
    { 65, "fclose",          "F",         kTypeNone},
    { 66, "fseek",           "Fl",        kTypeNone},
    { 67, "feof",            "F",         kTypeBoolean},
    { 68, "fsize",           "F",         kTypeLongint},
    { 69, "fpos",            "F",         kTypeLongint},
    { 70, "fread",           "F*w",       kTypeNone},
    { 71, "fwrite",          "F*w",       kTypeNone},
    { 72, "freadln",         "FS",        kTypeNone},
    { 73, "fwriteln",        "Fs",        kTypeNone},
    { 74, "pathchar",        "",          kTypeChar},
    { 75, "bitcheck",        "b*",        kTypeBoolean},
    { 76, "bittoggle",       "b*",        kTypeNone},
    { 77, "bitset",          "b*o",       kTypeNone},
    { 78, "findfirst",       "sw",        kTypeNone},
    { 79, "findnext",        "",          kTypeNone},
    { 80, "findclose",       "",          kTypeNone},
    { 81, "justpath",        "s",         kTypeString},
    { 82, "randomize",       "",          kTypeNone},
    { 83, "paramcount",      "",          kTypeByte},
    { 84, "paramstr",        "b",         kTypeString},
    { 85, "textattr",        "",          kTypeByte},
    { 86, "textcolor",       "b",         kTypeNone},
    { 87, "addslash",        "s",         kTypeString},
    { 88, "strippipe",       "s",         kTypeString},
    { 89, "sizeof",          "*",         kTypeLongint},
    { 90, "fillchar",        "*lc",       kTypeNone},
    { 91, "fwriterec",       "Fx",        kTypeNone},
    { 92, "freadrec",        "Fx",        kTypeNone},
    { 93, "real2str",        "rb",        kTypeString},
    { 94, "abs",             "l",         kTypeLongint},
    { 95, "classcreate",     "Ls",        kTypeNone},
    { 96, "classfree",       "l",         kTypeNone},
    { 97, "appendtext",      "ss",        kTypeNone},
    { 98, "timerms",         "",          kTypeLongint},
    { 99, "formatdate",      "ls",        kTypeString},
    {100, "fileopen",        "lslbb",     kTypeBoolean},
    {101, "fileeof",         "l",         kTypeBoolean},
    {102, "fileread",        "l*",        kTypeNone},
    {103, "fileseek",        "ll",        kTypeNone},
    {104, "filepos",         "l",         kTypeLongint},
    {105, "filesize",        "l",         kTypeLongint},
    {106, "filewrite",       "l*",        kTypeNone},
    {107, "filereadblock",   "l*l",       kTypeLongint},
    {108, "filewriteblock",  "l*l",       kTypeNone},
    {109, "fileclose",       "l",         kTypeNone},
    {110, "ostype",          "",          kTypeByte},
    {111, "fwritestr",       "Fs",        kTypeNone},
    {500, "input",           "bbbs",      kTypeString},
    {501, "getuser",         "l",         kTypeBoolean},
    {502, "onekey",          "so",        kTypeChar},
    {503, "getthisuser",     "",          kTypeNone},
    {504, "inputyn",         "s",         kTypeBoolean},
    {505, "inputny",         "s",         kTypeBoolean},
    {506, "dispfile",        "s",         kTypeBoolean},
    {507, "filecopy",        "ss",        kTypeBoolean},
    {508, "menucmd",         "ss",        kTypeNone},
    {509, "stuffkey",        "s",         kTypeNone},
    {510, "acs",             "s",         kTypeBoolean},
    {511, "upuser",          "i",         kTypeNone},
    {512, "setusertime",     "i",         kTypeNone},
    {513, "hangup",          "",          kTypeNone},
    {514, "getmbase",        "l",         kTypeBoolean},
    {515, "getprompt",       "l",         kTypeString},
    {516, "getmgroup",       "l",         kTypeBoolean},
    {517, "purgeinput",      "",          kTypeNone},
    {518, "getfbase",        "l",         kTypeBoolean},
    {519, "getfgroup",       "l",         kTypeBoolean},
    {520, "sysoplog",        "s",         kTypeNone},
    {521, "movex",           "b",         kTypeNone},
    {522, "movey",           "b",         kTypeNone},
    {523, "writepipe",       "s",         kTypeNone},
    {524, "writepipeln",     "s",         kTypeNone},
    {525, "writeraw",        "s",         kTypeNone},
    {526, "writerawln",      "s",         kTypeNone},
    {527, "mci2str",         "s",         kTypeString},
    {528, "getusertime",     "",          kTypeInteger},
    {529, "getscreeninfo",   "bBBB",      kTypeNone},
    {530, "setprompt",       "ls",        kTypeNone},
    {531, "moreprompt",      "",          kTypeChar},
    {532, "pause",           "",          kTypeNone},
    {533, "setpromptinfo",   "bs",        kTypeNone},
    {534, "bufflush",        "",          kTypeNone},
    {535, "strmci",          "s",         kTypeString},
    {536, "getcharxy",       "bb",        kTypeChar},
    {537, "getattrxy",       "bb",        kTypeByte},
    {538, "putthisuser",     "",          kTypeNone},
    {539, "putuser",         "l",         kTypeNone},
    {540, "isuser",          "s",         kTypeBoolean},
    {541, "getmbstats",      "looLLL",    kTypeBoolean},
    {542, "writexy",         "bbbs",      kTypeNone},
    {543, "writexypipe",     "bbbis",     kTypeNone},
    {544, "msgeditor",       "iIiiosS",   kTypeBoolean},
    {545, "msgeditget",      "i",         kTypeString},
    {546, "msgeditset",      "is",        kTypeNone},
    {547, "onekeyrange",     "sll",       kTypeChar},
    {548, "getmbasetotal",   "o",         kTypeLongint},
    {549, "getmailstats",    "LL",        kTypeNone},
    {550, "boxopen",         "lbbbb",     kTypeNone},
    {551, "boxclose",        "l",         kTypeNone},
    {552, "boxheader",       "lbbs",      kTypeNone},
    {553, "boxoptions",      "lbobbbbob", kTypeNone},
    {554, "inputstring",     "lbbbbbs",   kTypeString},
    {555, "inputoptions",    "lbbcssc",   kTypeNone},
    {556, "inputexit",       "l",         kTypeChar},
    {557, "inputnumber",     "lbbbblll",  kTypeLongint},
    {558, "inputenter",      "lbbbs",     kTypeBoolean},
    {559, "imageget",        "lbbbb",     kTypeNone},
    {560, "imageput",        "l",         kTypeNone},
    {561, "getfbaseid",      "l",         kTypeBoolean},
    {562, "getmbaseid",      "l",         kTypeBoolean},
    {563, "dateunix",        "",          kTypeLongint},
    {564, "dateu2d",         "l",         kTypeLongint},
    {565, "dated2u",         "l",         kTypeLongint},
    {566, "checkpw",         "s",         kTypeBoolean},
    {567, "setpw",           "s",         kTypeNone},
    {568, "validpw",         "s",         kTypeByte},
};

// The variables of every program (module 0), entered after the routines.
inline constexpr PredefinedVar kPredefinedVars[] = {
//   Id   name              type            dims
    {569, "ioresult",        kTypeLongint,   0},
    {570, "doserror",        kTypeInteger,   0},
    {571, "progparams",      kTypeString,    0},
    {572, "progname",        kTypeString,    0},
    {573, "graphics",        kTypeByte,      0},
    {574, "isarrow",         kTypeBoolean,   0},
    {575, "nodenum",         kTypeByte,      0},
    {576, "local",           kTypeBoolean,   0},
    {577, "allowarrow",      kTypeBoolean,   0},
    {578, "ignoregroups",    kTypeBoolean,   0},
    {579, "pausepos",        kTypeByte,      0},
    {580, "allowmci",        kTypeBoolean,   0},
    {581, "userloginname",   kTypeString,    0},
    {582, "userloginpw",     kTypeString,    0},
    {583, "userloginnew",    kTypeBoolean,   0},
    {584, "servertype",      kTypeByte,      0},
    {585, "rangevalue",      kTypeLongint,   0},
    {586, "lastscannew",     kTypeBoolean,   0},
    {587, "nobufflush",      kTypeBoolean,   0},
    {588, "termsizex",       kTypeByte,      0},
    {589, "termsizey",       kTypeByte,      0},
    {590, "mousex",          kTypeByte,      0},
    {591, "mousey",          kTypeByte,      0},
    {592, "mouseb",          kTypeByte,      0},
    {593, "dirname",         kTypeString,    0},
    {594, "dirsize",         kTypeLongint,   0},
    {595, "dirtime",         kTypeLongint,   0},
    {596, "dirattr",         kTypeLongint,   0},
};

// USES USER (module 1): its variables in order of entry.
inline constexpr PredefinedVar kUserVars[] = {
//  pos  name              type            dims
    {  1, "userindex",       kTypeLongint,   0},
    {  2, "username",        kTypeString,    0},
    {  3, "useralias",       kTypeString,    0},
    {  4, "useraddress",     kTypeString,    0},
    {  5, "usersec",         kTypeInteger,   0},
    {  6, "usersex",         kTypeChar,      0},
    {  7, "userfirston",     kTypeLongint,   0},
    {  8, "userlaston",      kTypeLongint,   0},
    {  9, "userdatetype",    kTypeByte,      0},
    { 10, "usercalls",       kTypeLongint,   0},
    { 11, "userflags",       kTypeLongint,   0},
    { 12, "userfbase",       kTypeLongint,   0},
    { 13, "userfgroup",      kTypeLongint,   0},
    { 14, "usermbase",       kTypeLongint,   0},
    { 15, "usermgroup",      kTypeLongint,   0},
    { 16, "userbirthday",    kTypeLongint,   0},
    { 17, "usercity",        kTypeString,    0},
    { 18, "useremail",       kTypeString,    0},
    { 19, "userinfo",        kTypeString,    0},
    { 20, "userposts",       kTypeLongint,   0},
    { 21, "userul",          kTypeLongint,   0},
    { 22, "userdl",          kTypeLongint,   0},
    { 23, "useropts",        kTypeString,    1},
    { 24, "userreader",      kTypeByte,      0},
    { 25, "userpwd",         kTypeByte,      1},
};

// USES CFG (module 2): its variables in order of entry.
inline constexpr PredefinedVar kCfgVars[] = {
//  pos  name              type            dims
    {  1, "cfgsyspath",      kTypeString,    0},
    {  2, "cfgdatapath",     kTypeString,    0},
    {  3, "cfglogspath",     kTypeString,    0},
    {  4, "cfgmsgspath",     kTypeString,    0},
    {  5, "cfgthemepath",    kTypeString,    0},
    {  6, "cfgqwkpath",      kTypeString,    0},
    {  7, "cfgmenupath",     kTypeString,    0},
    {  8, "cfgtextpath",     kTypeString,    0},
    {  9, "cfgqpepath",      kTypeString,    0},
    { 10, "cfgtemppath",     kTypeString,    0},
    { 11, "cfgtimeout",      kTypeWord,      0},
    { 12, "cfgseeinvis",     kTypeString,    0},
    { 13, "cfgtnnodes",      kTypeByte,      0},
    { 14, "cfgchatstart",    kTypeByte,      0},
    { 15, "cfgchatend",      kTypeByte,      0},
    { 16, "cfglogintries",   kTypeByte,      0},
    { 17, "cfgpwtries",      kTypeByte,      0},
    { 18, "cfgechochar",     kTypeChar,      0},
    { 19, "cfgdeftheme",     kTypeString,    0},
    { 20, "cfgtextfb",       kTypeString,    0},
    { 21, "cfgscriptfb",     kTypeString,    0},
    { 22, "cfgfallback",     kTypeBoolean,   0},
    { 23, "cfgnetdesc",      kTypeString,    1},
};

// USES MBASE (module 3): its variables in order of entry.
inline constexpr PredefinedVar kMbaseVars[] = {
//  pos  name              type            dims
    {  1, "mbaseindex",      kTypeInteger,   0},
    {  2, "mbasename",       kTypeString,    0},
    {  3, "mbaseacs",        kTypeString,    0},
    {  4, "mbaseracs",       kTypeString,    0},
    {  5, "mbasepacs",       kTypeString,    0},
    {  6, "mbasesacs",       kTypeString,    0},
    {  7, "mbasenetaddr",    kTypeByte,      0},
    {  8, "mbasenettype",    kTypeByte,      0},
    {  9, "mbaseflags",      kTypeLongint,   0},
};

// USES MGROUP (module 4): its variables in order of entry.
inline constexpr PredefinedVar kMgroupVars[] = {
//  pos  name              type            dims
    {  1, "mgroupname",      kTypeString,    0},
    {  2, "mgroupshort",     kTypeString,    0},
    {  3, "mgroupinfo",      kTypeString,    0},
    {  4, "mgroupacs",       kTypeString,    0},
    {  5, "mgroupflags",     kTypeLongint,   0},
};

// USES FBASE (module 5): its variables in order of entry.
inline constexpr PredefinedVar kFbaseVars[] = {
//  pos  name              type            dims
    {  1, "fbasename",       kTypeString,    0},
    {  2, "fbaseacs",        kTypeString,    0},
    {  3, "fbasefn",         kTypeString,    0},
    {  4, "fbaseindex",      kTypeWord,      0},
};

// USES FGROUP (module 6): its variables in order of entry.
inline constexpr PredefinedVar kFgroupVars[] = {
//  pos  name              type            dims
    {  1, "fgroupname",      kTypeString,    0},
    {  2, "fgroupshort",     kTypeString,    0},
    {  3, "fgroupinfo",      kTypeString,    0},
    {  4, "fgroupacs",       kTypeString,    0},
    {  5, "fgroupflags",     kTypeLongint,   0},
};

// clang-format on

// A module a program can name in its USES statement.
struct UsesModule {
  uint16_t Number;  // written to the compiled module
  std::string_view Name;
  std::span<const PredefinedVar> Variables;
};

inline constexpr UsesModule kUsesModules[] = {
    {1, "USER", kUserVars},     {2, "CFG", kCfgVars},     {3, "MBASE", kMbaseVars},
    {4, "MGROUP", kMgroupVars}, {5, "FBASE", kFbaseVars}, {6, "FGROUP", kFgroupVars},
};

inline constexpr std::size_t kBuiltinRoutineCount = std::size(kBuiltinRoutines);
inline constexpr std::size_t kPredefinedVarCount = std::size(kPredefinedVars);

// The built-in routine with this Id, or nullptr.
const BuiltinRoutine* FindBuiltinRoutine(uint16_t id);

// The variable of every program with this Id (kFirstPredefinedVarId and up), or nullptr.
const PredefinedVar* FindPredefinedVar(uint16_t id);

// The USES module with this number (1 to 6), or nullptr.
const UsesModule* FindUsesModule(uint16_t number);

// The number of the module named Name, compared ignoring ASCII case; 0 if none.
uint16_t UsesModuleNumber(std::string_view name);

// The variables a module number brings: the predefined variables for 0, a
// USES module's variables for 1 to 6, nothing for any other number.
std::span<const PredefinedVar> ModuleVariables(uint16_t module);

// The type with this number, or nullptr outside 0 to 12.
const QplTypeRow* FindQplType(uint8_t code);

// The type a signature or declaration letter stands for, either case; nullptr
// for any other character ('*' included).
const QplTypeRow* FindQplTypeByLetter(char letter);

}  // namespace qide
