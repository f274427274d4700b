#pragma once
// The localised text table: for each language, text code -> text. Built once from the "Textos" file.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Texts {

enum LanguageCode { EN = 0, ES = 1, FR = 2, PT = 3, RU = 4, DE = 5, IT = 6, ID = 7 };
constexpr int kLanguageCount = 8;

// "EN", "ES", ...; the names are the file's column headers and the saved form of the choice.
const char* LanguageName(LanguageCode c);
// The code of a name as written in the table above (case included); nullopt for any other text.
std::optional<LanguageCode> ParseLanguageCode(std::string_view name);
// The language chosen for a device whose language has this English name ("Spanish" -> ES; others EN).
LanguageCode LanguageFromEnglishName(std::string_view englishName);

class Texts {
public:
  Texts() = default;
  // Builds the table from the file's text. A file that breaks the table's rules (no entry, a number where
  // a text or code belongs, a repeated code, a short row, a header naming no language) leaves the table
  // empty and returns false with a message naming the file, the line and the rule.
  bool Load(std::string_view text, std::string_view fileName, std::string& error);
  // The text of a code: "<code> Key Not Found" when the code is missing, "NoTextFound" for an empty cell.
  std::string GetText(LanguageCode language, const std::string& textCode) const;
  // Whether the file had a column for that language.
  bool HasLanguage(LanguageCode language) const { return texts_.count(language) != 0; }
  // Every code of the table (for checks of the shipped scenes).
  std::map<std::string, int> Codes() const;
  // The device's language as a code, from the application's language name.
  static LanguageCode GetSystemLanguage();

private:
  std::map<LanguageCode, std::map<std::string, std::string>> texts_;
};

}  // namespace Texts
