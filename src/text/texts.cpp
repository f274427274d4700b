/*
 * Turns CSV text into one map per language and answers lookups from those maps. Load checks the
 * header and then the rows before it fills anything, so a refused file leaves no partial table. A
 * lookup that finds nothing still returns a visible placeholder, so callers need no error path.
 */
#include "text/texts.h"

#include <set>
#include <vector>

#include "text/csv_reader.h"

#include "platform/services/services.h"

namespace Texts {
namespace {
// Indexed by LanguageCode, so the order must follow the enum.
constexpr const char* kNames[kLanguageCount] = {"EN", "ES", "FR", "PT", "RU", "DE", "IT", "ID"};
}

const char* LanguageName(LanguageCode c) { return (c >= 0 && c < kLanguageCount) ? kNames[c] : "EN"; }

std::optional<LanguageCode> ParseLanguageCode(std::string_view name) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (name == kNames[i]) return LanguageCode(i);
  return std::nullopt;
}

// Matches part of the name, so a regional form such as "Spanish (Mexico)" still gives ES.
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
  std::vector<int> lines;
  std::vector<std::string> header;
  auto rows = CSVReader::Read(text, &lines, &header);
  std::string file(fileName);
  // Returns false itself, so that each check can report, empty the table and leave in one
  // statement.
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
    for (auto seen : columns)
      if (seen == *c) return fail(1, "the language " + header[j] + " has two columns");
    // header[0] is "Code", so the language of header[j] sits at columns[j - 1].
    columns.push_back(*c);
  }
  if (rows.empty()) return fail(2, "the file holds no entry");
  std::set<std::string> codes;
  for (size_t r = 0; r < rows.size(); ++r) {
    const CSVRow& row = rows[r];
    int line = lines[r];
    const CSVValue& code = row.at("Code");
    // This check must come before std::get, which throws when the cell holds a number.
    if (!std::holds_alternative<std::string>(code)) return fail(line, "a code must not be a number");
    const std::string& c = std::get<std::string>(code);
    if (!codes.insert(c).second) return fail(line, "the code \"" + c + "\" appears twice");
    for (size_t j = 1; j < header.size(); ++j) {
      auto it = row.find(header[j]);
      if (it == row.end()) return fail(line, "the entry \"" + c + "\" has no " + header[j] + " text");
      if (!std::holds_alternative<std::string>(it->second))
        return fail(line, "the " + header[j] + " text of \"" + c + "\" must not be a number");
    }
  }
  // The cells used here were all found to be strings above, so neither at nor get can throw.
  for (size_t j = 1; j < header.size(); ++j) {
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

// The count is the number of languages that hold the code: after a successful Load, the number of
// language columns, such as 8 for a file with all of them.
std::map<std::string, int> Texts::Codes() const {
  std::map<std::string, int> out;
  for (auto& [lang, m] : texts_)
    for (auto& [code, _] : m) out[code]++;
  return out;
}

}  // namespace Texts
