// Analytics: the dependency check on a worker thread at a fixed frame, and events.
#include "platform/services/analytics.h"

#include <future>

#include <nlohmann/json.hpp>

#include "platform/core/debug.h"
#include "test_dir.h"

namespace jp {
namespace {

// Filled in on the worker thread and read on the test's thread without a lock. The reads depend on
// Pump holding the callback back until its frame and waiting for it to finish within that frame.
struct CheckResult {
  std::optional<DependencyStatus> status;
  std::thread::id thread;
};

TEST(ScriptedAnalytics, CheckCompletesOnAWorkerThreadAtItsFrame) {
  // Each status gets a new service, so the frame count starts from zero both times.
  for (DependencyStatus status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    ScriptedAnalytics analytics;
    analytics.SetDependencyStatus(status);
    analytics.SetDeliverAfterFrames(3);
    CheckResult result;
    analytics.CheckDependencies([&](DependencyStatus s) {
      result.status = s;
      result.thread = std::this_thread::get_id();
      // Logging from inside the callback puts the event in from the worker thread; it has to be
      // visible in Events() once the same Pump returns.
      analytics.LogEvent("drained_on_worker");
    });
    analytics.Pump();
    analytics.Pump();
    EXPECT_FALSE(result.status);  // never before its frame, however fast the worker is
    analytics.Pump();
    ASSERT_TRUE(result.status);  // and always within it
    EXPECT_EQ(*result.status, status);
    EXPECT_NE(result.thread, std::this_thread::get_id());
    // The worker must be a different thread from the test's, and also the very one the service
    // reports. The id is still available after the callback has finished.
    EXPECT_EQ(result.thread, analytics.CheckThread());
    EXPECT_EQ(analytics.Events(), (std::vector<AnalyticsEvent>{{"drained_on_worker", {}}}));
  }
}

TEST(ScriptedAnalytics, FreeRunningCheckCompletesWithoutTheFrame) {
  ScriptedAnalytics analytics;
  // A value of -1 removes the wait for a frame, so the callback runs without a Pump.
  analytics.SetDeliverAfterFrames(-1);
  std::promise<DependencyStatus> done;
  analytics.CheckDependencies([&](DependencyStatus s) { done.set_value(s); });
  // The get call blocks until the callback has set the promise, so a check that never completes
  // would hang this test instead of failing it.
  EXPECT_EQ(done.get_future().get(), DependencyStatus::Available);
  analytics.Pump();  // joins the finished worker
  // This check is not pumped, so its callback may run at any time until the service is destroyed.
  // It captures nothing and so depends on no local variable.
  analytics.CheckDependencies([](DependencyStatus) {});  // a second check may follow
}

TEST(ScriptedAnalytics, KeepsEveryEventShape) {
  ScriptedAnalytics analytics;
  analytics.LogEvent("GDPR_Aceptar");
  analytics.LogEvent(AnalyticsService::SelectContentEventName(), "GDPR", "Aceptar");
  analytics.LogEvent("level", {{"booth", "topos"}, {"score", "12"}});
  // All three ways of logging end up in one form, a name with a map of parameters. A name alone
  // gets an empty map, and a single key and value become a map of one entry.
  EXPECT_EQ(analytics.Events(), (std::vector<AnalyticsEvent>{
                                    {"GDPR_Aceptar", {}},
                                    {"select_content", {{"GDPR", "Aceptar"}}},
                                    {"level", {{"booth", "topos"}, {"score", "12"}}},
                                }));
}

TEST(ScriptedAnalytics, DestroyedWhileACheckWaitsForItsFrame) {
  bool called = false;
  {
    ScriptedAnalytics analytics;
    // No frame is pumped, so frame 100 never comes. The destructor has to wake the waiting worker
    // before joining it, or the inner scope would never end.
    analytics.SetDeliverAfterFrames(100);
    analytics.CheckDependencies([&](DependencyStatus) { called = true; });
  }
  EXPECT_FALSE(called);  // dropped and joined, never left running
}

TEST(DesktopAnalytics, EventsGoAsJsonLinesToTheDataDirectory) {
  test::ScratchDir dir;
  // The test does not create the data directory itself; it only names a path inside the scratch
  // directory.
  DesktopAnalytics analytics(dir.path() / "data");
  analytics.SetDeliverAfterFrames(2);
  std::optional<DependencyStatus> status;
  analytics.CheckDependencies([&](DependencyStatus s) { status = s; });
  analytics.Pump();
  analytics.Pump();
  ASSERT_EQ(status, DependencyStatus::Available);
  analytics.LogEvent(AnalyticsService::SelectContentEventName(), "GDPR", "Aceptar");
  analytics.LogEvent("GDPR_Aceptar");
  EXPECT_EQ(analytics.LoggedEvents(), (std::vector<AnalyticsEvent>{{"select_content", {{"GDPR", "Aceptar"}}},
                                                                    {"GDPR_Aceptar", {}}}));
  // The file is read while the service is still alive, so each event must have reached the disk by
  // the time LogEvent returns, not only at destruction.
  std::ifstream in(analytics.File());
  std::vector<nlohmann::json> lines;
  // Each line is parsed alone, and parse throws on a line that is cut short. Comparing parsed
  // values leaves spacing and key order free, while the order of the events still counts.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  EXPECT_EQ(lines, (std::vector<nlohmann::json>{
                       nlohmann::json::parse(R"({"event": "select_content", "parameters": {"GDPR": "Aceptar"}})"),
                       nlohmann::json::parse(R"({"event": "GDPR_Aceptar", "parameters": {}})"),
                   }));
}

TEST(ScriptedAnalytics, WithAFileEveryLaterEventIsAlsoAppendedAsAJsonLine) {
  test::ScratchDir dir;
  ScriptedAnalytics analytics;
  analytics.LogEvent("before_the_file");
  // Setting the file does not write out what was logged earlier: the first event stays in memory
  // only, so the file holds one line and Events() two.
  analytics.SetEventsFile(dir.path() / "analytics.jsonl");
  analytics.LogEvent(AnalyticsService::SelectContentEventName(), "GDPR", "Aceptar");
  std::ifstream in(dir.path() / "analytics.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  EXPECT_EQ(lines, (std::vector<nlohmann::json>{
                       nlohmann::json::parse(R"({"event": "select_content", "parameters": {"GDPR": "Aceptar"}})")}));
  EXPECT_EQ(analytics.Events().size(), 2u) << "memory keeps them all";
}

TEST(DesktopAnalytics, AnUnwritableDataDirectoryFailsTheCheck) {
  test::ScratchDir dir;
  // A regular file stands where the directory should be. This blocks writing whatever rights the
  // user has, even for an administrator, which a read-only directory would not ensure.
  dir.Write("blocked", "a file, not a directory");
  Debug::SetEcho(false);
  DesktopAnalytics analytics(dir.path() / "blocked");
  analytics.SetDeliverAfterFrames(1);
  std::optional<DependencyStatus> status;
  analytics.CheckDependencies([&](DependencyStatus s) { status = s; });
  analytics.Pump();
  ASSERT_TRUE(status);
  EXPECT_NE(*status, DependencyStatus::Available);
  EXPECT_EQ(DependencyStatusName(*status), "UnavailablePermission");
}

}  // namespace
}  // namespace jp
