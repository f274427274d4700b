// Remote configuration: defaults, fetch with cache expiration, activate, completions by frame.
#include "platform/services/remote_config.h"

#include <gtest/gtest.h>

#include "platform/core/debug.h"
#include "test_dir.h"

namespace jp {
namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(RemoteConfig, DefaultsFetchActivateChainOnTheMainLoopFrameByFrame) {
  ScriptedRemoteConfig config;
  // Sets what a later fetch will bring in. These values stay out of GetValue until a fetch has
  // completed and Activate has been called.
  config.SetFetchedValues({{"cross_promo_link_android_2p", "https://example.org/fetched"}});
  std::vector<std::string> steps;
  // The callbacks capture this by reference and the loop below advances it, so each step is
  // stamped with the frame in which it completed.
  int frame = 0;
  config.SetDefaults({{"cross_promo_link_android_2p", "https://example.org/default"}, {"cross_promo_img_ios_2p", "img"}},
                     [&](TaskStatus s) {
                       steps.push_back("defaults " + std::string(TaskStatusName(s)) + " @" + std::to_string(frame));
                       // The fetch starts inside the pump of frame 1 and completes in frame 2. A
                       // request made by a callback therefore waits for the next pump and is not
                       // finished in the same one.
                       config.Fetch(std::chrono::seconds(0), [&](TaskStatus f) {
                         steps.push_back("fetch " + std::string(TaskStatusName(f)) + " @" + std::to_string(frame));
                         config.Activate();
                       });
                     });
  // Defaults can be read at once, before their completion callback has run.
  EXPECT_EQ(config.GetValue("cross_promo_link_android_2p"), "https://example.org/default");
  // Two frames are enough for the chain; the other two would reveal a callback that runs twice.
  for (frame = 1; frame <= 4; ++frame) config.Pump(kFrame);
  EXPECT_EQ(steps, (std::vector<std::string>{"defaults completed @1", "fetch completed @2"}));
  EXPECT_EQ(config.GetValue("cross_promo_link_android_2p"), "https://example.org/fetched");
  EXPECT_EQ(config.GetValue("cross_promo_img_ios_2p"), "img");  // not fetched: default stays
  EXPECT_EQ(config.GetValue("unknown"), std::nullopt);
}

TEST(RemoteConfig, FailedFetchesKeepTheValuesInForce) {
  for (TaskStatus outcome : {TaskStatus::Cancelled, TaskStatus::Faulted}) {
    ScriptedRemoteConfig config;
    config.SetDefaults({{"k", "default"}});
    config.SetFetchOutcome(outcome);
    config.SetFetchedValues({{"k", "never"}});
    std::optional<TaskStatus> got;
    config.Fetch(std::chrono::seconds(0), [&](TaskStatus s) { got = s; });
    // Activate is called although the fetch will not succeed. It must find nothing to bring into
    // force, so the value named never does not replace the default.
    config.Activate();
    config.Pump(kFrame);
    EXPECT_EQ(got, outcome);
    EXPECT_EQ(config.GetValue("k"), "default");
  }
}

TEST(RemoteConfig, CacheExpirationSkipsFreshFetchesAndZeroAlwaysFetches) {
  ScriptedRemoteConfig config;
  config.Fetch(std::chrono::seconds(10));
  // FetchCount rises at the call itself, without a pump, and counts real fetches, not requests
  // answered from the cache.
  EXPECT_EQ(config.FetchCount(), 1);
  for (int i = 0; i < 5 * 60; ++i) config.Pump(kFrame);
  config.Fetch(std::chrono::seconds(10));  // 5 s old: served from the cache
  EXPECT_EQ(config.FetchCount(), 1);
  config.Fetch(std::chrono::seconds(0));
  EXPECT_EQ(config.FetchCount(), 2);
  // The age is measured in pumped time from the latest real fetch. These 660 frames make 11 s,
  // more than the 10 s allowed, so the next call fetches again. After the earlier 300 frames the
  // data was only 5 s old.
  for (int i = 0; i < 11 * 60; ++i) config.Pump(kFrame);
  config.Fetch(std::chrono::seconds(10));
  EXPECT_EQ(config.FetchCount(), 3);
}

TEST(RemoteConfig, CompletionFramesAreSetByTheScript) {
  ScriptedRemoteConfig config;
  // Replaces the default delay of one frame seen in the first test, so the callback must wait for
  // the third pump.
  config.SetCompletionFrames(3);
  bool done = false;
  config.Fetch(std::chrono::seconds(0), [&](TaskStatus) { done = true; });
  config.Pump(kFrame);
  config.Pump(kFrame);
  EXPECT_FALSE(done);
  config.Pump(kFrame);
  EXPECT_TRUE(done);
}

struct FileCase {
  const char* name;
  std::optional<std::string> file;  // contents of remote_config.json, or none
  TaskStatus expected;
};

class DesktopRemoteConfigFile : public ::testing::TestWithParam<FileCase> {};

// Runs one file through the whole sequence: defaults, fetch, then Activate. A failed fetch is
// reported through the callback, and the default must outlast both the fetch and the Activate that
// follows.
TEST_P(DesktopRemoteConfigFile, FetchReadsTheDataDirectory) {
  test::ScratchDir dir;
  // With no contents given, nothing is written, so the fetch meets a directory without the file.
  if (GetParam().file) dir.Write("remote_config.json", *GetParam().file);
  Debug::SetEcho(false);
  DesktopRemoteConfig config(dir.path());
  config.SetDefaults({{"cross_promo_img_android_2p", "default"}});
  std::optional<TaskStatus> got;
  config.Fetch(std::chrono::seconds(0), [&](TaskStatus s) { got = s; });
  config.Pump(kFrame);
  EXPECT_EQ(got, GetParam().expected);
  EXPECT_EQ(config.GetValue("cross_promo_img_android_2p"), "default");  // nothing active before Activate
  config.Activate();
  config.Pump(kFrame);
  EXPECT_EQ(config.GetValue("cross_promo_img_android_2p"),
            GetParam().expected == TaskStatus::Completed ? "https://example.org/pic.png" : "default");
}

// Present also carries a number, so a value that is not a string must not spoil the file.
// WithComments needs a parser that accepts // lines, which standard JSON does not have.
// NotAnObject is valid JSON but an array, and it fails just like broken text. The names become
// part of the test names, where GoogleTest accepts only letters, digits and underscores and wants
// no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Files, DesktopRemoteConfigFile,
    ::testing::Values(
        FileCase{"Present", R"({"cross_promo_img_android_2p": "https://example.org/pic.png", "n": 3})",
                 TaskStatus::Completed},
        FileCase{"WithComments", "// local test values\n{\"cross_promo_img_android_2p\": \"https://example.org/pic.png\"}",
                 TaskStatus::Completed},
        FileCase{"Missing", std::nullopt, TaskStatus::Faulted},
        FileCase{"Malformed", R"({"cross_promo_img_android_2p": )", TaskStatus::Faulted},
        FileCase{"NotAnObject", R"(["a"])", TaskStatus::Faulted}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jp
