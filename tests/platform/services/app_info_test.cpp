// Application facts: language and country from the locale, addresses, resources, the clock.
#include "platform/services/app_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/core/debug.h"
#include "test_dir.h"

namespace jp {
namespace {

// The first three fields go in and the last two are expected out. An unset override leaves the
// locale's own value in place.
struct LocaleCase {
  std::optional<std::string> locale, lang, country;
  std::string language, countryCode;
};

TEST(DesktopAppInfo, LanguageAndCountryFromTheLocaleWithOverrides) {
  // Language and country are settled separately: "en_US.UTF-8" with only "RU" gives Russian but
  // keeps US. An override may be a code in either case or an English name. The encoding and the
  // "@euro" suffix are ignored, a language code that isn't known gives "Unknown" while its country
  // still counts, and "C" means English with no country.
  const std::vector<LocaleCase> cases = {
      {"es_ES.UTF-8", {}, {}, "Spanish", "ES"},
      {"pt_BR", {}, {}, "Portuguese", "BR"},
      {"fr_CA.UTF-8@euro", {}, {}, "French", "CA"},
      {"de", {}, {}, "German", ""},
      {"C", {}, {}, "English", ""},
      {"", {}, {}, "English", ""},
      {"xx_YY.UTF-8", {}, {}, "Unknown", "YY"},
      {"en_US.UTF-8", "it", "at", "Italian", "AT"},
      {"en_US.UTF-8", "RU", {}, "Russian", "US"},
      {"en_US.UTF-8", "Indonesian", {}, "Indonesian", "US"},
  };
  for (const LocaleCase& c : cases) {
    DesktopAppOptions options;
    options.locale = c.locale;
    options.language = c.lang;
    options.country = c.country;
    DesktopAppInfo app(options);
    EXPECT_EQ(app.SystemLanguageName(), c.language) << c.locale.value_or("-");
    EXPECT_EQ(app.CountryCode(), c.countryCode) << c.locale.value_or("-");
  }
}

TEST(DesktopAppInfo, OpensOnlyAddressesFromTheSettings) {
  std::vector<std::string> opened;
  DesktopAppOptions options;
  // Recording the address in place of opening it keeps a browser from starting and shows exactly
  // what got through.
  options.openUrl = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  DesktopAppInfo app(options);
  app.SetAllowedAddresses({"https://example.org/store", "https://example.org/privacy"});
  Debug::SetEcho(false);
  EXPECT_TRUE(app.OpenWebAddress("https://example.org/privacy"));
  // The whole address has to match: an allowed one with a query added is refused, and never
  // reaches the opener.
  EXPECT_FALSE(app.OpenWebAddress("https://example.org/privacy?x=1"));
  EXPECT_FALSE(app.OpenWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(app.OpenWebAddress(""));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy"}));
}

#ifdef __linux__
// The browser a link starts writes its complaints to the game's log, never to the player's terminal; the
// address reaches the opener as one argument, unread by a shell.
TEST(DesktopAppInfo, TheOpenersOutputGoesToTheLog) {
  test::ScratchDir dir;
  const auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  dir.Write("bin/xdg-open", "#!/bin/sh\necho \"opener out: $1 ($#)\"\necho \"opener err\" >&2\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The scratch directory goes first so that this xdg-open is found before an installed one; the
  // old path stays behind it for everything else.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  const auto log = dir.path() / "jollyport.log";
  ASSERT_TRUE(Debug::SetLogFile(log.string()));
  DesktopAppInfo app{DesktopAppOptions{}};
  // The space and the semicolon would split this address if a shell read it. The "(1)" expected in
  // the log shows that it arrived as a single argument.
  app.SetAllowedAddresses({"https://example.org/a b;echo x"});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(app.OpenWebAddress("https://example.org/a b;echo x"));
  std::string text;
  // The opener's output may arrive after the call has returned, so the log is read again every 10
  // ms, for about 2 seconds at most. The error line is written last, so once it is there the
  // output line should be too.
  for (int i = 0; i < 200 && text.find("opener err") == std::string::npos; ++i) {
    usleep(10000);
    std::ifstream in(log);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
  Debug::SetLogFile("");
  // The path is shared by the whole process, so it is put back before the results are checked.
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_NE(text.find("opener out: https://example.org/a b;echo x (1)"), std::string::npos) << text;
  EXPECT_NE(text.find("opener err"), std::string::npos) << text;
  EXPECT_EQ(out.find("opener"), std::string::npos) << out;
  EXPECT_EQ(err.find("opener"), std::string::npos) << err;
}
#endif

TEST(DesktopAppInfo, ReadsTextResourcesByNameFromTheAssets) {
  test::ScratchDir dir;
  dir.Write("Textos.csv", "KEY,EN,ES\nhola,hello,hola\n");
  dir.Write("notes.txt", "plain");
  DesktopAppOptions options;
  // Appending an empty part leaves the directory path ending in a separator.
  options.assetsDir = dir.path() / "";
  DesktopAppInfo app(options);
  EXPECT_EQ(app.ReadTextResource("Textos"), "KEY,EN,ES\nhola,hello,hola\n");
  EXPECT_EQ(app.ReadTextResource("Textos.csv"), "KEY,EN,ES\nhola,hello,hola\n");
  EXPECT_EQ(app.ReadTextResource("notes"), "plain");
  // Names that climb out of the assets, are absolute or hold a backslash get the same plain
  // nullopt as a missing resource.
  for (const char* bad : {"missing", "", "../Textos", "/etc/passwd", "a\\b"})
    EXPECT_EQ(app.ReadTextResource(bad), std::nullopt) << bad;
}

TEST(DesktopAppInfo, VersionComesFromTheBuild) {
  DesktopAppInfo app({});
  EXPECT_FALSE(app.Version().empty());
  EXPECT_EQ(app.Version(), ScriptedAppInfo().Version());
}

TEST(DesktopAppInfo, WallClockIsUtcShiftedByTheOffset) {
  DesktopAppInfo app({});
  app.SetWallClockOffset(std::chrono::hours(48));
  // The two clocks are read at slightly different moments, so the shift is checked to within an
  // hour of 48 rather than exactly.
  const auto shift = app.UtcNow() - std::chrono::system_clock::now();
  EXPECT_GT(shift, std::chrono::hours(47));
  EXPECT_LT(shift, std::chrono::hours(49));
}

TEST(ScriptedAppInfo, ClockMovesOnlyWithTheFrames) {
  const auto start = std::chrono::system_clock::from_time_t(1700000000);
  ScriptedAppInfo app(start);
  EXPECT_EQ(app.UtcNow(), start);
  // 600 frames of 1/60 second make 10 seconds. The sum of such fractions is not exact, hence the
  // rounding before comparing.
  for (int i = 0; i < 600; ++i) app.Pump(1.0 / 60.0);
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(app.UtcNow() - start), std::chrono::seconds(10));
  // The offset adds to the time already pumped instead of replacing it: 10 - 300 = -290 seconds
  // from the start.
  app.SetWallClockOffset(std::chrono::seconds(-300));
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(app.UtcNow() - start), std::chrono::seconds(-290));
}

TEST(ScriptedAppInfo, EverythingElseIsSetByTheScript) {
  ScriptedAppInfo app;
  app.SetSystemLanguageName("Spanish");
  app.SetCountryCode("CZ");
  app.SetTextResource("Textos", "KEY,EN\n");
  app.SetAllowedAddresses({"https://example.org/dev"});
  EXPECT_EQ(app.SystemLanguageName(), "Spanish");
  EXPECT_EQ(app.CountryCode(), "CZ");
  EXPECT_EQ(app.ReadTextResource("Textos"), "KEY,EN\n");
  EXPECT_EQ(app.ReadTextResource("Other"), std::nullopt);
  Debug::SetEcho(false);
  // A refused address returns false and leaves no trace in Opened(), which lists just the allowed
  // one afterwards.
  EXPECT_FALSE(app.OpenWebAddress("https://evil.example/"));
  EXPECT_TRUE(app.OpenWebAddress("https://example.org/dev"));
  EXPECT_EQ(app.Opened(), (std::vector<std::string>{"https://example.org/dev"}));
}

TEST(LanguageNames, CoverTheGameLanguagesByCode) {
  for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
           {"EN", "English"}, {"ES", "Spanish"}, {"FR", "French"}, {"PT", "Portuguese"},
           {"RU", "Russian"}, {"DE", "German"}, {"IT", "Italian"}, {"ID", "Indonesian"}})
    EXPECT_EQ(LanguageEnglishName(code), name);
  // An unknown code gives nullopt here; the "Unknown" seen for the locale "xx_YY.UTF-8" comes from
  // SystemLanguageName.
  EXPECT_EQ(LanguageEnglishName("zz"), std::nullopt);
}

}  // namespace
}  // namespace jp
