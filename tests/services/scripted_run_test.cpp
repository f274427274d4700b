// Whole headless runs of the program: the consent accepted once in Spanish and reported, the next start
// without the window, a player outside the list settled at once, and the language kept across a restart.
#include <gtest/gtest.h>

#include <fstream>

#include "../common/scratch_dir.h"
#include "app/app.h"
#include "platform/core/debug.h"

using namespace jp;

namespace {

// Runs the program once inside the test process and returns its report. Besides what the callers
// check, each run must parse its arguments, end with 0 and log no line containing ERROR. The
// checks are EXPECTs because gtest's ASSERT macros need a function that returns void.
nlohmann::json RunGame(std::vector<std::string> args) {
  Debug::SetEcho(false);
  Launch L;
  std::string err, printed;
  bool exitNow = false;
  args.insert(args.begin(), "--headless");
  EXPECT_TRUE(ParseCommandLine(args, L, err, exitNow, printed)) << err;
  // Set after parsing, so the source tree is the root whatever the arguments say.
  L.options.root = JP_SOURCE_ROOT;
  nlohmann::json report;
  EXPECT_EQ(jp::Run(L, &report), 0);
  for (auto& line : report["log"]) EXPECT_EQ(line.get<std::string>().find("ERROR"), std::string::npos) << line;
  return report;
}

std::string Fixture(const char* name) { return std::string(JP_SOURCE_ROOT) + "/tests/services/fixture/" + name; }

// Reads one JSON value per line. A file that cannot be opened gives an empty list, while a
// malformed line makes the parser throw.
std::vector<nlohmann::json> EventsFile(const std::filesystem::path& dir) {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir / "analytics.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

const nlohmann::json kAccepted = nlohmann::json::parse(R"({"event": "select_content", "parameters": {"GDPR": "Aceptar"}})");

}  // namespace

TEST(ScriptedRun, ASpanishPlayerAcceptsTheConsentOnceAndTheNextStartShowsNoWindow) {
  test::ScratchDir dir;
  // Both runs get this one directory, so the second starts from what the first has saved.
  const std::string data = dir.path().string();
  nlohmann::json first = RunGame({"--country", "ES", "--lang", "es", "--data-dir", data, "--frames", "300",
                                  "--script", Fixture("accept_consent.script.json")});
  EXPECT_EQ(first["scene"], "Jollyport");
  EXPECT_EQ(first["objects"]["Consent/Window/Accept/Caption"]["text"], "Aceptar");
  EXPECT_EQ(first["objects"]["Consent/Window/Text"]["text"].get<std::string>().rfind("Nos tomamos muy en serio", 0), 0u);
  EXPECT_EQ(first["objects"]["Consent/Window"]["active"], false);
  EXPECT_EQ(first["saved"]["plain"]["GDPR_SHOWN"], 1);
  EXPECT_EQ(first["analytics"], nlohmann::json::array({kAccepted}));
  EXPECT_EQ(EventsFile(dir.path()), std::vector<nlohmann::json>{kAccepted});

  // This run has no script and so no tap: a closed window at its end cannot be the result of
  // accepting it.
  nlohmann::json second = RunGame({"--country", "ES", "--lang", "es", "--data-dir", data, "--frames", "200"});
  EXPECT_EQ(second["scene"], "Jollyport");
  EXPECT_EQ(second["objects"]["Consent/Window"]["active"], false);
  EXPECT_EQ(second["objects"]["Consent/Window/Accept/Caption"]["text"], "") << "the window was never set up";
  // The report lists the events of its own run, while the file keeps those of earlier ones: hence
  // an empty array here beside one event in the file.
  EXPECT_EQ(second["analytics"], nlohmann::json::array());
  EXPECT_EQ(EventsFile(dir.path()), std::vector<nlohmann::json>{kAccepted});
}

TEST(ScriptedRun, APlayerOutsideTheListNeverSeesTheWindowAndIsSettledAtOnce) {
  test::ScratchDir dir;
  // The splash hands over to the home scene at 2.6 s; stop right after it has woken.
  nlohmann::json r = RunGame({"--country", "US", "--data-dir", dir.path().string(), "--frames", "170"});
  EXPECT_EQ(r["scene"], "Jollyport");
  EXPECT_EQ(r["objects"]["Consent/Window"]["active"], false);
  // The empty caption tells a window never set up from one shown and closed: in the accepting run
  // the window also ends inactive, but its caption reads "Aceptar".
  EXPECT_EQ(r["objects"]["Consent/Window/Accept/Caption"]["text"], "");
  EXPECT_EQ(r["saved"]["plain"]["GDPR_SHOWN"], 1);
  EXPECT_EQ(r["analytics"], nlohmann::json::array());
}

TEST(ScriptedRun, TheLanguageChosenInTheSettingsIsTheLanguageOfTheNextStart) {
  test::ScratchDir dir;
  const std::string data = dir.path().string();
  // Neither run passes --lang, so Spanish can reach the second start only through the data
  // directory.
  nlohmann::json first = RunGame({"--data-dir", data, "--frames", "330", "--script", Fixture("choose_spanish.script.json")});
  EXPECT_EQ(first["saved"]["plain"]["PP_language"], "ES");
  EXPECT_EQ(first["objects"]["Menu/Settings"]["active"], false);
  nlohmann::json second = RunGame({"--data-dir", data, "--frames", "200"});
  // Looks at texts on the home scene rather than the saved value, which covers both reading the
  // setting and applying it.
  EXPECT_EQ(second["objects"]["Menu/Title/Subtitle"]["text"], "Juegos de feria");
  EXPECT_EQ(second["objects"]["Menu/Play/Caption"]["text"], "Jugar");
}
