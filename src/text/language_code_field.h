#pragma once
// Scene files name a language by its code ("ES"), the form it is saved in, rather than by its number.
#include <string>

#include "platform/core/reflect.h"
#include "text/texts.h"

namespace jp {
template <>
struct Codec<Texts::LanguageCode> {
  static bool Read(const nlohmann::json& j, Texts::LanguageCode& v, LoadContext&, std::string& e) {
    const auto code = j.is_string() ? Texts::ParseLanguageCode(j.get<std::string>()) : std::nullopt;
    if (!code) {
      e = "expected a language code: \"EN\", \"ES\", \"FR\", \"PT\", \"RU\", \"DE\", \"IT\" or \"ID\"";
      return false;
    }
    v = *code;
    return true;
  }
  static void Copy(const Texts::LanguageCode& s, Texts::LanguageCode& d, const CloneContext&) { d = s; }
};
}  // namespace jp
