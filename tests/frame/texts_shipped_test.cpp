/*
 * Checks the shipped text table, assets/Textos.csv, against what draws words from it: the scene
 * files and the house overlay. Each test loads its own table and stops there if the load fails.
 * The overlay test has to register the booth cards before it asks for the overlay's keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "frame/booth_table.h"
#include "platform/overlay/house_overlay.h"
#include "text/texts.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
std::string ReadFile(const fs::path& p) {
  // Binary mode keeps line endings as stored; a file that cannot be opened comes back as an empty
  // string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void CollectCodes(const json& j, std::set<std::string>& codes) {
  if (j.is_object()) {
    // The is_string test keeps get from throwing on a null or numeric textCode.
    if (j.value("type", "") == "SetText" && j.contains("textCode") && j["textCode"].is_string())
      codes.insert(j["textCode"].get<std::string>());
    // Descends into a matched SetText object too, so codes nested at any depth are found; the set
    // folds repeats.
    for (auto& [_, v] : j.items()) CollectCodes(v, codes);
  } else if (j.is_array()) {
    for (auto& v : j) CollectCodes(v, codes);
  }
}
}  // namespace

TEST(ShippedTexts, TheFileKeepsTheRulesAndHoldsEveryLanguage) {
  Texts::Texts t;
  std::string err;
  ASSERT_TRUE(t.Load(ReadFile(fs::path(JP_SOURCE_ROOT) / "assets/Textos.csv"), "assets/Textos.csv", err)) << err;
  for (int l = 0; l < Texts::kLanguageCount; ++l) EXPECT_TRUE(t.HasLanguage(Texts::LanguageCode(l))) << l;
}

TEST(ShippedTexts, EveryCodeAShippedSceneNamesHasATextInEveryLanguage) {
  Texts::Texts t;
  std::string err;
  ASSERT_TRUE(t.Load(ReadFile(fs::path(JP_SOURCE_ROOT) / "assets/Textos.csv"), "assets/Textos.csv", err)) << err;
  std::set<std::string> codes;
  for (auto& e : fs::recursive_directory_iterator(fs::path(JP_SOURCE_ROOT) / "scenes")) {
    if (e.path().extension() != ".json") continue;
    // The last two flags make malformed JSON throw and let comments through.
    CollectCodes(json::parse(ReadFile(e.path()), nullptr, true, true), codes);
  }
  // With no codes the loop below would pass without checking anything.
  EXPECT_FALSE(codes.empty());
  auto all = t.Codes();
  for (auto& c : codes) {
    if (c.empty()) continue;
    EXPECT_EQ(all[c], Texts::kLanguageCount) << "text code \"" << c << "\" lacks a language";
    for (int l = 0; l < Texts::kLanguageCount; ++l)
      EXPECT_NE(t.GetText(Texts::LanguageCode(l), c), "NoTextFound") << c << " in " << Texts::LanguageName(Texts::LanguageCode(l));
  }
}

TEST(ShippedTexts, TheHouseOverlayHasItsWordsInEveryLanguage) {
  Texts::Texts t;
  std::string err;
  ASSERT_TRUE(t.Load(ReadFile(fs::path(JP_SOURCE_ROOT) / "assets/Textos.csv"), "assets/Textos.csv", err)) << err;
  auto all = t.Codes();
  jp::SetAdvertCards(BoothAdvertCards());  // the words of the booths' cards, as the program gives them
  for (const std::string& key : jp::OverlayTextKeys())
    EXPECT_EQ(all["ov_" + key], Texts::kLanguageCount) << "ov_" << key;
  // A translation that dropped the {file} placeholder would give npos here; only the French text
  // is checked for it.
  EXPECT_NE(t.GetText(Texts::FR, "ov_notice_text").find("{file}"), std::string::npos);
}
