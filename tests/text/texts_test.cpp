/*
 * Checks the reading of the game's text table, from raw CSV to the text shown for a code. The
 * tables are short literals, so no scene or engine is needed. CSVReader turns lines into rows
 * keyed by the header's names, Texts loads a table and answers lookups, and a table that breaks a
 * rule is refused with an error naming the file, line and rule.
 */
#include <gtest/gtest.h>

#include "text/csv_reader.h"
#include "text/texts.h"

TEST(CSVReader, SplitsLinesAndFieldsAndReadsNumbers) {
  EXPECT_TRUE(CSVReader::Read("Code,EN,ES").empty());
  // Neither a blank line nor a line whose first field is empty makes a row.
  EXPECT_TRUE(CSVReader::Read("Code,EN\r\n\r\n,\n").empty());
  // The pairs \r\n and \n\r each count as one line break, as do \n and \r alone, which leaves a,
  // b, c, d and e.
  EXPECT_EQ(CSVReader::SplitLines("a\r\nb\n\rc\nd\re").size(), 5u);

  auto rows = CSVReader::Read("Code,EN\r\nhi,\"Hello, you\"\nslash,a\\b\\\\c\nmore,x,surplus,fields\n"
                              "num,42\nflt,2.5\nsp, spaced \n");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(std::get<std::string>(rows[0].at("EN")), "Hello, you");
  // The field holds a\b\\c once C++ has read the literal; every backslash is dropped, doubled or
  // not.
  EXPECT_EQ(std::get<std::string>(rows[1].at("EN")), "abc");
  EXPECT_EQ(rows[2].size(), 2u);  // surplus fields are dropped
  // std::get throws if the field holds another type, so this also checks that 42 was stored as an
  // int.
  EXPECT_EQ(std::get<int>(rows[3].at("EN")), 42);
  EXPECT_FLOAT_EQ(std::get<float>(rows[4].at("EN")), 2.5f);
  EXPECT_EQ(std::get<std::string>(rows[5].at("EN")), " spaced ");
}

TEST(Texts, LooksUpTextsWithTheirFallbacks) {
  Texts::Texts t;
  std::string err;
  ASSERT_TRUE(t.Load("Code,EN,ES\nplay,Play,Jugar\nempty,,\n", "Textos.csv", err)) << err;
  EXPECT_EQ(t.GetText(Texts::ES, "play"), "Jugar");
  EXPECT_EQ(t.GetText(Texts::EN, "nope"), "nope Key Not Found");
  // A known code without a text gets a different answer from an unknown code, which is repeated in
  // the reply.
  EXPECT_EQ(t.GetText(Texts::EN, "empty"), "NoTextFound");
  EXPECT_EQ(t.GetText(Texts::EN, ""), " Key Not Found");
}

TEST(Texts, RefusesFilesThatBreakTheRulesNamingLineAndRule) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* mention;
  } cases[] = {
      {"Code,EN\n", "Textos.csv:2: the file holds no entry"},
      {"Code,EN\na,A\nb,B\xff\n", "Textos.csv:3: invalid UTF-8 (byte 0xFF starts no character)"},
      {"Code,EN\na,A\0B\n"s, "Textos.csv:2: a NUL byte is not text"},
      {"Code,EN\na,\xc0\xaf\n", "Textos.csv:2: invalid UTF-8 (byte 0xC0"},
      {"Code,EN\na,\xed\xa0\x80\n", "Textos.csv:2: invalid UTF-8 (byte 0xED starts an overlong form or a code"},
      {"Code,EN\na,\xe2\x82", "Textos.csv:2: invalid UTF-8 (byte 0xE2 starts a character cut short)"},
      {"Code,EN\na,\xe2\x82x\n", "Textos.csv:2: invalid UTF-8 (byte 0xE2 starts a character cut short)"},
      {"Code,EN\nplay,7\n", "Textos.csv:2: the EN text of \"play\" must not be a number"},
      {"Code,EN\n12,Play\n", "Textos.csv:2: a code must not be a number"},
      {"Code,EN\na,A\n\na,B\n", "Textos.csv:4: the code \"a\" appears twice"},
      {"Code,EN,ES\na,A\n", "Textos.csv:2: the entry \"a\" has no ES text"},
      {"Code,EN,XX\na,A,B\n", "Textos.csv:1: header field \"XX\" names no language"},
      {"Key,EN\na,A\n", "Textos.csv:1: the header must begin with \"Code\""},
  };
  for (auto& c : cases) {
    Texts::Texts t;
    std::string err;
    EXPECT_FALSE(t.Load(c.text, "Textos.csv", err)) << c.mention;
    EXPECT_NE(err.find(c.mention), std::string::npos) << err;
  }
}

// German, Russian and Indonesian fall back to English here, although the player can choose them in
// the settings.
TEST(Texts, DeviceLanguageChoosesOnlyFiveLanguages) {
  struct Case {
    const char* name;
    Texts::LanguageCode want;
  } cases[] = {{"Spanish", Texts::ES}, {"French", Texts::FR},  {"Portuguese", Texts::PT}, {"Italian", Texts::IT},
               {"German", Texts::EN},  {"Russian", Texts::EN}, {"Indonesian", Texts::EN}, {"Unknown", Texts::EN}};
  for (auto& c : cases) EXPECT_EQ(Texts::LanguageFromEnglishName(c.name), c.want) << c.name;
}
