/*
 * Checks the text table's file, builds the table per language and looks texts up in it. Load works
 * in a fixed order: the bytes must be sound UTF-8, then CSVReader cuts them into rows, then header
 * and rows are checked, and only after that is the table filled. A failure at any step leaves the
 * table empty. The language names serve both as column headers and as the form ParseLanguageCode
 * accepts.
 */
#include "text/texts.h"

#include <cstdio>
#include <set>
#include <vector>

#include "text/csv_reader.h"

#include "platform/services/services.h"

namespace Texts {
namespace {
// Indexed by LanguageCode, so the order must match the enum's values.
constexpr const char* kNames[kLanguageCount] = {"EN", "ES", "FR", "PT", "RU", "DE", "IT", "ID"};

// The first fault that makes text no UTF-8 text, as "line: what" (empty when it is sound): a NUL byte, a
// byte that starts no character, a sequence cut short, an overlong form, a surrogate or a code above U+10FFFF.
std::string TextFault(std::string_view text) {
  int line = 1;
  auto at = [&](const std::string& what) { return std::to_string(line) + ": " + what; };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') ++line;
    if (c == 0) return at("a NUL byte is not text");
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The first byte tells how many bytes follow. C0 and C1 could only start overlong forms, and
    // F5 upwards codes above U+10FFFF, so they get -1 like a stray continuation byte.
    const int extra = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : -1;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c);
    if (extra < 0) return at(std::string("invalid UTF-8 (byte ") + hex + " starts no character)");
    if (i + size_t(extra) >= text.size()) return at(std::string("invalid UTF-8 (byte ") + hex + " starts a character cut short)");
    // The mask keeps the first byte's payload bits: 0x1f, 0x0f or 0x07 for one, two or three bytes
    // to follow. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    unsigned code = c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((cc & 0xc0) != 0x80) return at(std::string("invalid UTF-8 (byte ") + hex + " starts a character cut short)");
      code = (code << 6) | (cc & 0x3f);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10ffff)) ||
        (code >= 0xd800 && code <= 0xdfff))
      return at(std::string("invalid UTF-8 (byte ") + hex + " starts an overlong form or a code that is no character)");
    i += size_t(extra) + 1;
  }
  return {};
}
}  // namespace

const char* LanguageName(LanguageCode c) { return (c >= 0 && c < kLanguageCount) ? kNames[c] : "EN"; }

std::optional<LanguageCode> ParseLanguageCode(std::string_view name) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (name == kNames[i]) return LanguageCode(i);
  return std::nullopt;
}

// Searches within the name, so a longer one such as "Spanish (Mexico)" still gives ES.
LanguageCode LanguageFromEnglishName(std::string_view n) {
  if (n.find("Spanish") != std::string_view::npos) return ES;
  if (n.find("French") != std::string_view::npos) return FR;
  if (n.find("Portuguese") != std::string_view::npos) return PT;
  if (n.find("Italian") != std::string_view::npos) return IT;
  return EN;
}

LanguageCode Texts::GetSystemLanguage() {
  if (!jp::Services::IsSetUp()) return EN;
  return LanguageFromEnglishName(jp::Services::App().SystemLanguageName());
}

bool Texts::Load(std::string_view text, std::string_view fileName, std::string& error) {
  texts_.clear();
  std::string file(fileName);
  if (const std::string fault = TextFault(text); !fault.empty()) {
    error = file + ":" + fault;
    return false;
  }
  std::vector<int> lines;
  std::vector<std::string> header;
  auto rows = CSVReader::Read(text, &lines, &header);
  auto fail = [&](int line, const std::string& rule) {
    error = file + ":" + std::to_string(line) + ": " + rule;
    texts_.clear();
    return false;
  };
  if (header.empty() || header[0] != "Code") return fail(1, "the header must begin with \"Code\"");
  if (header.size() < 2) return fail(1, "the header names no language");
  std::vector<LanguageCode> columns;
  for (size_t j = 1; j < header.size(); ++j) {
    auto c = ParseLanguageCode(header[j]);
    if (!c) return fail(1, "header field \"" + header[j] + "\" names no language (EN ES FR PT RU DE IT ID)");
    // Rows are keyed by header name, so a repeated column would overwrite the first one's text in
    // the row.
    for (auto seen : columns)
      if (seen == *c) return fail(1, "the language " + header[j] + " has two columns");
    columns.push_back(*c);
  }
  if (rows.empty()) return fail(2, "the file holds no entry");
  std::set<std::string> codes;
  for (size_t r = 0; r < rows.size(); ++r) {
    const CSVRow& row = rows[r];
    int line = lines[r];
    const CSVValue& code = row.at("Code");
    // ParseField turns a cell such as 100 into a number, and the std::get below would throw on it.
    if (!std::holds_alternative<std::string>(code)) return fail(line, "a code must not be a number");
    const std::string& c = std::get<std::string>(code);
    if (!codes.insert(c).second) return fail(line, "the code \"" + c + "\" appears twice");
    for (size_t j = 1; j < header.size(); ++j) {
      auto it = row.find(header[j]);
      // A row cut short lacks the key: under Code,EN,ES the line hi,Hello fails for ES, while
      // hi,Hello, passes with an empty ES text.
      if (it == row.end()) return fail(line, "the entry \"" + c + "\" has no " + header[j] + " text");
      if (!std::holds_alternative<std::string>(it->second))
        return fail(line, "the " + header[j] + " text of \"" + c + "\" must not be a number");
    }
  }
  for (size_t j = 1; j < header.size(); ++j) {
    // Creates the language's entry, which HasLanguage tests; columns starts at the header's second
    // field, hence j - 1.
    auto& map = texts_[columns[j - 1]];
    for (auto& row : rows) map[std::get<std::string>(row.at("Code"))] = std::get<std::string>(row.at(header[j]));
  }
  return true;
}

std::string Texts::GetText(LanguageCode language, const std::string& textCode) const {
  auto lang = texts_.find(language);
  std::string result;
  if (lang == texts_.end()) {
    result = textCode + " Key Not Found";
  } else if (auto it = lang->second.find(textCode); it != lang->second.end()) {
    result = it->second;
  } else {
    result = textCode + " Key Not Found";
  }
  return result.empty() ? "NoTextFound" : result;
}

// Counts the languages that hold each code; after a successful Load that is the number of language
// columns for every code.
std::map<std::string, int> Texts::Codes() const {
  std::map<std::string, int> out;
  for (auto& [lang, m] : texts_)
    for (auto& [code, _] : m) out[code]++;
  return out;
}

}  // namespace Texts
