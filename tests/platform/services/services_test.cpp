// The access point: setting up providers, the per-frame pump, script commands.
#include "platform/services/services.h"

#include <gtest/gtest.h>

#include "platform/services/desktop_ads.h"
#include "platform/services/scripted_ads.h"
#include "test_dir.h"

namespace jp {
namespace {

class ServicesTest : public ::testing::Test {
protected:
  // The providers are reached through static functions and outlive a test, so each test has to
  // take them down. GoogleTest runs this even after a failed ASSERT, and the last test needs it,
  // since it expects nothing to be set up.
  void TearDown() override { Services::Shutdown(); }
};

TEST_F(ServicesTest, ScriptedRunIsDrivenByCommandsAndTheFramePump) {
  Services::UseScripted();
  ASSERT_TRUE(Services::IsSetUp());
  EXPECT_EQ(Services::HouseAds(), nullptr);
  std::string error;
  // Each command addresses one service, but may set several things in it: here the readiness of
  // one advert kind and the outcome of another.
  ASSERT_TRUE(Services::ApplyScriptCommand(
      nlohmann::json::parse(R"({"ads": {"ready": {"interstitial": false}, "outcome": {"rewarded": "skipped"}}})"),
      error))
      << error;
  ASSERT_TRUE(Services::ApplyScriptCommand(nlohmann::json::parse(R"({"analytics": {"status": "UnavailableOther"}})"),
                                           error))
      << error;
  ASSERT_TRUE(Services::ApplyScriptCommand(
      nlohmann::json::parse(R"({"remoteConfig": {"fetch": "completed", "values": {"k": "v"}}})"), error))
      << error;
  ASSERT_TRUE(Services::ApplyScriptCommand(nlohmann::json::parse(R"({"rating": {"switchedOff": true}})"), error));

  AdService& ads = Services::Ads();
  ads.Initialize();
  EXPECT_FALSE(ads.IsReady(AdKind::Interstitial));
  std::optional<AdOutcome> outcome;
  // Subscribed to Skipped only, so the value is filled in only if the scripted outcome reached the
  // provider.
  ads.Subscribe(AdKind::Rewarded, AdOutcome::Skipped, [&](const AdNotice& n) { outcome = n.outcome; });
  ASSERT_TRUE(ads.Show(AdKind::Rewarded));
  std::optional<DependencyStatus> status;
  Services::Analytics().CheckDependencies([&](DependencyStatus s) { status = s; });
  // Fetch and Activate are called back to back without a frame between them. The single pump below
  // must finish the fetch first and activate afterwards, or k would have no value.
  Services::RemoteConfig().Fetch(std::chrono::seconds(0));
  Services::RemoteConfig().Activate();
  EXPECT_TRUE(Services::Rating().IsPromptSwitchedOff());

  // One call moves all the providers on by a frame. It also waits for the dependency check, whose
  // callback runs on a worker thread, so status can be read afterwards.
  Services::Pump(1.0 / 60.0);
  EXPECT_EQ(outcome, AdOutcome::Skipped);
  EXPECT_EQ(status, DependencyStatus::UnavailableOther);
  EXPECT_EQ(Services::RemoteConfig().GetValue("k"), "v");
}

TEST_F(ServicesTest, BadScriptCommandsAreRefused) {
  Services::UseScripted();
  // All eight are valid JSON, so parse does not throw and the refusal comes from the command
  // check. They cover unknown names, a value of the wrong type, a section without content, two
  // sections in one command, and an array in place of an object.
  for (const char* bad : {R"({"ads": {"ready": {"banner": true}}})", R"({"ads": {"outcome": {"rewarded": "maybe"}}})",
                          R"({"analytics": {"status": "Sleepy"}})", R"({"remoteConfig": {"fetch": 3}})",
                          R"({"rating": {}})", R"({"weather": {}})", R"({"ads": {}, "rating": {}})", R"([])"}) {
    std::string error;
    EXPECT_FALSE(Services::ApplyScriptCommand(nlohmann::json::parse(bad), error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(ServicesTest, DesktopProvidersForAPlayer) {
  test::ScratchDir dir;
  DesktopServicesOptions options;
  options.dataDir = dir.path();
  // Given in lower case; the checks below expect the full English name and a country code in
  // capitals.
  options.language = "es";
  options.country = "es";
  options.webAddresses = {"https://example.org/store"};
  options.headless = true;
  Services::UseDesktop(options);
  ASSERT_NE(Services::HouseAds(), nullptr);
  EXPECT_TRUE(Services::Rating().IsPromptSwitchedOff());
  EXPECT_EQ(Services::App().SystemLanguageName(), "Spanish");
  EXPECT_EQ(Services::App().CountryCode(), "ES");
  std::string error;
  // The same kind of command is accepted in the scripted run. With desktop providers it is refused
  // for the set-up, not for its form.
  EXPECT_FALSE(Services::ApplyScriptCommand(nlohmann::json::parse(R"({"rating": {"switchedOff": false}})"), error));

  // Headless: the dependency check is taken at the second frame.
  std::optional<DependencyStatus> status;
  Services::Analytics().CheckDependencies([&](DependencyStatus s) { status = s; });
  Services::Pump(1.0 / 60.0);
  EXPECT_FALSE(status);
  Services::Pump(1.0 / 60.0);
  EXPECT_EQ(status, DependencyStatus::Available);

  std::optional<TaskStatus> fetched;
  Services::RemoteConfig().Fetch(std::chrono::seconds(0), [&](TaskStatus s) { fetched = s; });
  Services::Pump(1.0 / 60.0);
  EXPECT_EQ(fetched, TaskStatus::Faulted);  // no remote_config.json in the data directory

  Services::Ads().Initialize();
  // 120 frames are 2 s, which is longer than the default load time of an advert.
  for (int i = 0; i < 120; ++i) Services::Pump(1.0 / 60.0);
  ASSERT_TRUE(Services::Ads().Show(AdKind::Interstitial));
  EXPECT_TRUE(Services::HouseAds()->View().visible);
}

TEST_F(ServicesTest, UsingServicesBeforeSetUpIsAProgrammerError) {
  EXPECT_FALSE(Services::IsSetUp());
  // The call runs in a child process, which must end with a message matching this text; the test
  // process itself carries on.
  EXPECT_DEATH(Services::Ads(), "before Services");
}

}  // namespace
}  // namespace jp
