// Tokens, identifiers and the literal forms, read from the source on
// demand.

#include "compiler/chars.h"
#include "compiler/source_reader.h"

namespace qide {

namespace {

// What may follow a token that needs a delimiter.
constexpr bool IsDelimiter(char c) {
  return c == 9 || c == 10 || c == 13 || c == ' ' || c == '.' || c == ';';
}

int HexValue(char c) {
  if (IsDigit(c)) {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

void AppendCut(std::string& text, char c) {
  if (text.size() < static_cast<size_t>(kMaxTextLength)) {
    text += c;
  }
}

}  // namespace

// ---- tokens and identifiers

// The same steps on the block's bytes, without the reader's calls: most
// tokens are tried where blanks and their characters lie in the fast region.
// A missing required token is left to the full form, which reports it.
// Inline into its one caller, MatchTokenSlow.
[[gnu::always_inline]] inline SourceReader::QuickMatch SourceReader::MatchTokenQuick(std::string_view S,
                                                                                     bool Required,
                                                                                     bool NeedDelimiter) {
  if (S.empty()) {
    return QuickMatch::kUndecided;
  }
  const uint8_t* p = cur_;
  const uint8_t* skip_from = cur_;  // where the blanks before the current character begin
  char ch = 0;
  bool matched = true;
  for (const char c : S) {
    skip_from = p;
    p = QuietSkip(p);
    if (p == nullptr) {
      return QuickMatch::kUndecided;
    }
    ch = static_cast<char>(*p++);
    if (ch != c && FoldUpper(ch) != FoldUpper(c)) {
      matched = false;
      break;
    }
  }
  if (matched && NeedDelimiter) {
    if (p >= stop_) {
      return QuickMatch::kUndecided;
    }
    ch = static_cast<char>(*p);  // read, then given back
    matched = IsDelimiter(ch);
  }
  if (!matched && Required) {
    return QuickMatch::kUndecided;
  }
  if (!Required) {
    mark_at_ = cur_;
  }
  token_at_ = skip_from;
  Ch = ch;
  if (matched) {
    cur_ = p;
  }
  return matched ? QuickMatch::kYes : QuickMatch::kNo;
}

bool SourceReader::MatchTokenSlow(std::string_view S, bool Required, bool NeedDelimiter) {
  if (const QuickMatch quick = MatchTokenQuick(S, Required, NeedDelimiter); quick != QuickMatch::kUndecided) {
    return quick == QuickMatch::kYes;
  }
  const int32_t start = TokenStart();
  if (!Required) {
    MarkPosition();
  }
  for (const char c : S) {
    SkipBlanks();  // blanks and comments may stand between a token's characters
    if (FoldUpper(Ch) != FoldUpper(c)) {
      if (Required) {
        ReportErrorAt(start, kErrExpected, S);
      } else {
        RestorePosition();
      }
      return false;
    }
  }
  if (NeedDelimiter) {
    ReadChar();
    if (IsDelimiter(Ch)) {
      UnreadChar();
    } else if (Required) {
      ReportError(kErrSyntax);
    } else {
      RestorePosition();
      return false;
    }
  }
  return !Failed();
}

bool SourceReader::ReadIdentifier(bool Required) {
  Ident.clear();
  SkipBlanks();
  if (!IsIdentStart(Ch)) {
    if (Required) {
      ReportError(kErrIdentExpected);
    }
    return false;  // the character is consumed; callers that go on restore a mark
  }
  size_t length = 0;
  // The rest of the name in the fast region: hashed as it is passed and
  // taken in one piece.
  const uint8_t* end = cur_;
  uint32_t hash = NameHashStep(kNameHashStart, Ch);
  while (end < stop_ && IsIdentChar(static_cast<char>(*end))) {
    hash = NameHashStep(hash, static_cast<char>(*end));
    ++end;
  }
  length = 1 + static_cast<size_t>(end - cur_);
  if (end < stop_ && Ident.empty() && length <= static_cast<size_t>(kMaxTextLength) && cur_ > block_ &&
      static_cast<char>(cur_[-1]) == Ch) {
    // The first character stands before the rest (its value does, at least).
    const bool room = end_ - (cur_ - 1) >= static_cast<ptrdiff_t>(IdentText::kCopyRoom);
    Ident.Assign(reinterpret_cast<const char*>(cur_ - 1), length, hash, room);
    Ch = static_cast<char>(*end);
    cur_ = end;  // the character that ended it is read again next
  } else {
    return CheckIdentifier(ReadIdentifierRest(), Required);
  }
  if (length > static_cast<size_t>(kMaxIdentLength) || Required) {
    return CheckIdentifier(length, Required);
  }
  return !Failed();
}

// The name's characters one at a time. Appended: a directive among the
// blanks has read a name of its own into Ident, and the name read here
// follows it. Apart from the fast path: it would otherwise make every read
// pay for the registers it needs.
size_t SourceReader::ReadIdentifierRest() {
  size_t length = 0;
  while (!Failed() && IsIdentChar(Ch)) {
    Ident.Append(Ch);
    ++length;
    ReadChar();
  }
  UnreadChar();
  return length;
}

bool SourceReader::CheckIdentifier(size_t Length, bool Required) {
  if (Length == 0) {
    ReportError(kErrIdentExpected);
  } else if (Length > static_cast<size_t>(kMaxIdentLength)) {
    ReportError(kErrIdentTooLong, Ident);
  } else if (Required && (known_names_ == nullptr || known_names_->First(Ident, Ident.Hash()) == 0)) {
    ReportError(kErrUnknownIdent, Ident);
  }
  return !Failed();
}

// ---- literal forms

std::string SourceReader::ReadDecimalNumber() {
  std::string text(1, Ch);
  bool seen_point = false;
  ReadChar();
  for (;;) {
    if (IsDigit(Ch)) {
      AppendCut(text, Ch);
      ReadChar();
    } else if (Ch == '.') {
      ReadChar();
      if (Ch == '.') {  // "1..5": both dots belong to the range token
        UnreadChar();
        break;
      }
      if (seen_point) {
        ReportError(kErrStatement);
        return text;
      }
      seen_point = true;
      AppendCut(text, '.');
    } else {
      break;
    }
  }
  UnreadChar();
  return text;
}

std::string SourceReader::ReadHexNumber() {
  uint64_t value = 0;  // digits past the sixteenth push the oldest out
  for (;;) {
    ReadChar();
    const int digit = HexValue(Ch);
    if (digit < 0) {
      break;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  UnreadChar();
  return std::to_string(static_cast<int64_t>(value));
}

char SourceReader::ReadCharCode() {
  uint8_t code = 0;  // kept modulo 256 as the digits come
  for (;;) {
    ReadChar();
    if (!IsDigit(Ch)) {
      break;
    }
    code = static_cast<uint8_t>(code * 10 + (Ch - '0'));
  }
  UnreadChar();
  return static_cast<char>(code);
}

std::string SourceReader::ReadStringLiteral(size_t MaxLen) {
  std::string text;
  const std::string_view found = ReadStringText(MaxLen, text);
  return found.data() == text.data() ? text : std::string(found);
}

std::string_view SourceReader::ReadStringText(size_t MaxLen, std::string& Storage) {
  std::string& text = Storage;
  text.clear();
  if (!MatchToken(Kw(Tok::QuoteOpen), true, false)) {
    return text;
  }
  const char quote = Kw(Tok::QuoteClose)[0];
  // A text without doubled quotes that ends on its line in the fast region
  // is left where it stands.
  const auto quote_byte = static_cast<uint8_t>(quote);
  const uint8_t* end = cur_;
  while (end < stop_ && *end != quote_byte && *end != 10 && *end != 13) {
    ++end;
  }
  if (end + 1 < stop_ && *end == quote_byte && end[1] != quote_byte &&
      static_cast<size_t>(end - cur_) <= MaxLen) {
    const std::string_view in_place(reinterpret_cast<const char*>(cur_), static_cast<size_t>(end - cur_));
    Ch = static_cast<char>(end[1]);
    cur_ = end + 1;  // the character after the closing quote is read again next
    return in_place;
  }
  const int32_t quote_at = CurPosition() - 2;  // the quote was the last byte read
  for (;;) {
    ReadChar();
    if (Failed()) {
      break;
    }
    if (Ch == quote) {
      ReadChar();
      if (Ch != quote) {  // a doubled quote stands for one quote character
        UnreadChar();
        break;
      }
    } else if (Ch == 10 || Ch == 13) {
      error_string_start_ = quote_at;
      ReportError(kErrStringEol);
      break;
    }
    if (text.size() >= MaxLen) {
      error_string_start_ = quote_at;
      ReportError(kErrStringTooLong);
      break;
    }
    text += Ch;
  }
  return text;
}

}  // namespace qide
