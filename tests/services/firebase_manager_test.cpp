// The analytics front: events held until the dependency check succeeds, the two sending modes, a failed
// check, remote configuration, and the completion racing the main loop on a worker thread.
#include "services/firebase_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../common/headless_game.h"
#include "services/web_addresses.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

class Front : public ::testing::Test {
protected:
  void SetUp() override {
    test::StartHeadlessServices();
    test::InstallHeadlessBackends(engine, loader);
  }
  void TearDown() override {
    // Instance is static and outlives the fixture, so it is cleared here to keep the next test
    // from meeting the front of this one.
    FirebaseManager::Instance = nullptr;
    test::StopHeadlessServices();
  }
  // A front on an object of its own; it wakes now and starts its check on the next frame.
  FirebaseManager* Make(bool selectContent = true) {
    auto* fm = GameObject::Create("Services")->AddComponent<FirebaseManager>();
    // AddComponent has already woken the front when the mode is set. That works because the mode
    // is read when an event is sent, not at waking.
    fm->USE_SELECT_CONTENT_EVENTS = selectContent;
    return fm;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Asks Services on each call instead of keeping a reference, because some tests call UseScripted
  // midway and must then reach the new object. The cast holds only while the scripted services are
  // installed.
  static ScriptedAnalytics& analytics() { return static_cast<ScriptedAnalytics&>(Services::Analytics()); }
  static ScriptedRemoteConfig& config() { return static_cast<ScriptedRemoteConfig&>(Services::RemoteConfig()); }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& e : analytics().Events()) out.push_back(e.name);
    return out;
  }
  // Matches a whole line, not a part of one. The failed check logs its message with and without
  // the ERROR prefix, and a substring search would find both in the first.
  static bool Logged(const std::string& line) {
    const auto& l = Debug::Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  static int Count(const std::string& line) {
    const auto& l = Debug::Lines();
    return int(std::count(l.begin(), l.end(), line));
  }

  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
};

// One consent event in the two modes: with select_content the pair becomes a parameter, without it
// name and value are joined by an underscore into the event's own name.
const AnalyticsEvent kConsentSelect{"select_content", {{"GDPR", "Aceptar"}}};
const AnalyticsEvent kConsentJoined{"GDPR_Aceptar", {}};
}  // namespace

TEST_F(Front, EventsRaisedBeforeReadinessGoOutOnceInOrderAndLaterOnesAtOnce) {
  FirebaseManager* fm = Make();
  EXPECT_EQ(FirebaseManager::Instance.get(), fm);
  fm->FirebaseEvent("GDPR", "Aceptar");
  fm->FirebaseEvent("opened_shelf");  // a name-only event
  fm->FirebaseEvent("level", "topos");
  // No frame has run yet, so the check has not started and all three events must be held.
  EXPECT_TRUE(analytics().Events().empty());
  EXPECT_FALSE(fm->IsFireBaseReady());
  EXPECT_EQ(Count("FIREBASE EVENT: NO ENVIADO (FIREBASE NO INICIALIZADO)"), 3);
  EXPECT_EQ(Count("FIREBASE: Guardando evento para enviar después"), 3);
  EXPECT_TRUE(Logged("Enviando Evento Firebase: 'GDPR, Aceptar'"));
  EXPECT_TRUE(Logged("Enviando Evento Firebase: 'opened_shelf'"));

  Frames(2);  // start, then the check's completion (on the worker) during the next frame's pump
  ASSERT_TRUE(fm->IsFireBaseReady());
  EXPECT_NE(analytics().CheckThread(), std::this_thread::get_id());
  EXPECT_TRUE(Logged("Firebase correctly initialized: Available"));
  // The order is that of the calls. "opened_shelf" keeps its own name even in select_content mode,
  // since it has no value to pass as a parameter.
  const std::vector<AnalyticsEvent> drained = {kConsentSelect, {"opened_shelf", {}}, {"select_content", {{"level", "topos"}}}};
  EXPECT_EQ(analytics().Events(), drained);
  EXPECT_EQ(Count("FIREBASE EVENT: ENVIADO"), 3);

  Frames(30);  // the queue was emptied: nothing goes out twice
  EXPECT_EQ(analytics().Events(), drained);
  fm->FirebaseEvent("GDPR", "Aceptar");  // sent at once, not queued
  EXPECT_EQ(analytics().Events().size(), 4u);
  EXPECT_EQ(analytics().Events().back(), kConsentSelect);
  // Still the three from before readiness: a fourth would mean that the late event went through
  // the queue.
  EXPECT_EQ(Count("FIREBASE: Guardando evento para enviar después"), 3);
}

TEST_F(Front, BothSendingModesForQueuedAndImmediateEvents) {
  struct Case {
    bool selectContent;
    AnalyticsEvent expected;
  } cases[] = {{true, kConsentSelect}, {false, kConsentJoined}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selectContent);
    // Gives each mode its own recorded events; otherwise the second comparison would also find the
    // two events of the first.
    Services::UseScripted();
    FirebaseManager* fm = Make(c.selectContent);
    fm->FirebaseEvent("GDPR", "Aceptar");  // queued
    Frames(2);
    fm->FirebaseEvent("GDPR", "Aceptar");  // immediate
    EXPECT_EQ(analytics().Events(), (std::vector<AnalyticsEvent>{c.expected, c.expected}));
    // The front has to be gone before the next round, because a later one neither replaces a
    // living front nor runs a check. The extra frame lets the destruction take effect.
    Destroy(fm->gameObject());
    Frames(1);
  }
}

TEST_F(Front, AQueuedEventGoesOutInTheModeOfWhenItIsSent) {
  FirebaseManager* fm = Make(true);
  fm->FirebaseEvent("GDPR", "Aceptar");
  // Queued with the switch on and sent with it off: the joined name shows that the form of an
  // event is chosen at sending, not at queueing.
  fm->USE_SELECT_CONTENT_EVENTS = false;
  Frames(2);
  EXPECT_EQ(analytics().Events(), (std::vector<AnalyticsEvent>{kConsentJoined}));
}

TEST_F(Front, TheOneParameterEventIsDroppedBeforeReadinessAndSentAfter) {
  FirebaseManager* fm = Make();
  fm->FirebaseEvent("booth_end", "booth", "topos");
  Frames(2);
  // The front is ready by now and the early event is still absent, so it was dropped rather than
  // held. This three-argument form bypasses the queue.
  EXPECT_TRUE(analytics().Events().empty());
  fm->FirebaseEvent("booth_end", "booth", "topos");
  EXPECT_EQ(analytics().Events(), (std::vector<AnalyticsEvent>{{"booth_end", {{"booth", "topos"}}}}));
}

TEST_F(Front, AFailedCheckSendsNothingEverAndSetsNoRemoteConfiguration) {
  // Set before the front is made, so that the check it starts on its first frame already finds
  // this status.
  analytics().SetDependencyStatus(DependencyStatus::UnavailableMissing);
  FirebaseManager* fm = Make();
  fm->FirebaseEvent("GDPR", "Aceptar");
  Frames(5);
  fm->FirebaseEvent("opened_shelf");
  fm->FirebaseEvent("booth_end", "booth", "topos");
  // One second of frames after the failure, so that a late retry or a late emptying of the queue
  // would show up in the event list.
  Frames(60);
  EXPECT_FALSE(fm->IsFireBaseReady());
  EXPECT_TRUE(analytics().Events().empty());
  EXPECT_TRUE(Logged("ERROR: Could not resolve all Firebase dependencies: UnavailableMissing"));
  EXPECT_TRUE(Logged("Could not resolve all Firebase dependencies: UnavailableMissing"));
  EXPECT_FALSE(Logged("Firebase correctly initialized: Available"));
  EXPECT_EQ(config().FetchCount(), 0);
  // Not even a default is present, since the defaults are handed over only after a successful
  // check.
  EXPECT_FALSE(config().GetValue("cross_promo_img_android_2p"));
}

TEST_F(Front, RemoteConfigurationSetsTheDefaultsThenFetchesThenActivatesOnce) {
  struct Case {
    TaskStatus fetch;
    const char* line;
    bool activated;
  } cases[] = {{TaskStatus::Completed, "Fetch completed successfully!", true},
               {TaskStatus::Cancelled, "Fetch canceled.", false},
               {TaskStatus::Faulted, "Fetch encountered an error.", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Services::UseScripted();
    Debug::Clear();
    config().SetFetchOutcome(c.fetch);
    // The fetched link differs from its default, which makes activation visible: after Completed
    // the value changes, after Cancelled or Faulted the default stays.
    config().SetFetchedValues({{"cross_promo_link_ios_2p", "https://apps.apple.com/app/id1"}});
    FirebaseManager* fm = Make();
    Frames(2);  // ready: the defaults are handed over this frame
    ASSERT_TRUE(fm->IsFireBaseReady());
    EXPECT_EQ(config().GetValue("cross_promo_img_android_2p"), web_addresses::CrossPromoImage());
    EXPECT_EQ(config().GetValue("cross_promo_img_ios_2p"), web_addresses::CrossPromoImage());
    EXPECT_EQ(config().GetValue("cross_promo_link_android_2p"), web_addresses::CrossPromoAndroidStore());
    EXPECT_EQ(config().GetValue("cross_promo_link_ios_2p"), web_addresses::CrossPromoIosStore());
    EXPECT_EQ(config().FetchCount(), 0);
    Frames(1);  // the defaults are set: the fetch starts
    EXPECT_EQ(config().FetchCount(), 1);
    Frames(3);  // the fetch ends, then the activation
    EXPECT_EQ(Count(c.line), 1);
    EXPECT_EQ(config().GetValue("cross_promo_link_ios_2p"),
              c.activated ? "https://apps.apple.com/app/id1" : web_addresses::CrossPromoIosStore());
    Frames(120);
    EXPECT_EQ(config().FetchCount(), 1) << "nothing retries or fetches again";
    Destroy(fm->gameObject());
    Frames(1);
  }
}

TEST_F(Front, TheFirstFrontStaysAndALaterCopyNeitherReplacesItNorChecksAgain) {
  FirebaseManager* first = Make();
  FirebaseManager* copy = Make();
  EXPECT_EQ(FirebaseManager::Instance.get(), first);
  Frames(3);
  // Both fronts have had three frames, yet the line appears once: the copy ran no check of its
  // own.
  EXPECT_EQ(Count("Firebase correctly initialized: Available"), 1);
  EXPECT_FALSE(copy->IsFireBaseReady());
  Destroy(first->gameObject());
  Frames(1);
  // The surviving copy is not promoted when the first front goes. Instance reads as null until a
  // front made afterwards takes the place.
  EXPECT_EQ(FirebaseManager::Instance.get(), nullptr);
  FirebaseManager* next = Make();
  EXPECT_EQ(FirebaseManager::Instance.get(), next);
}

TEST_F(Front, EventsRaisedWhileTheCompletionArrivesOnTheWorkerAreEachSentOnce) {
  // The outcome depends on thread timing, so the race is run twelve times, with even rounds in
  // select_content mode and odd rounds in the joined mode.
  constexpr int kRounds = 12, kEvents = 600;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    Services::UseScripted();
    Debug::Clear();
    analytics().SetDeliverAfterFrames(-1);  // the completion runs as soon as the worker has checked
    FirebaseManager* fm = Make(round % 2 == 0);
    Frames(1);  // starts the check
    // The worker may finish at any point of this loop, so some events can be queued and others
    // sent directly. Every third one has only a name: e0 and e3 do, while e1 and e2 carry the
    // value "v".
    for (int i = 0; i < kEvents; ++i) {
      if (i % 3 == 0)
        fm->FirebaseEvent("e" + std::to_string(i));
      else
        fm->FirebaseEvent("e" + std::to_string(i), "v");
    }
    // Waits without running frames, since the completion needs none in this setup. The limit of
    // 500 short sleeps turns a lost completion into a failure instead of a hang.
    for (int i = 0; i < 500 && !fm->IsFireBaseReady(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fm->IsFireBaseReady());
    Frames(1);  // joins the worker
    std::vector<AnalyticsEvent> events = analytics().Events();
    // Stops here on a lost or doubled event, before the loop indexes the list. The loop then
    // compares by position, so an event sent directly may not overtake one still in the queue.
    ASSERT_EQ(events.size(), size_t(kEvents));
    for (int i = 0; i < kEvents; ++i) {
      const std::string name = "e" + std::to_string(i);
      // For i = 1 an even round expects select_content with e1 set to v, and an odd round expects
      // e1_v; for i = 0 both expect the bare name e0.
      AnalyticsEvent expected = i % 3 == 0        ? AnalyticsEvent{name, {}}
                                : round % 2 == 0  ? AnalyticsEvent{"select_content", {{name, "v"}}}
                                                  : AnalyticsEvent{name + "_v", {}};
      ASSERT_EQ(events[size_t(i)], expected) << i;
    }
    Destroy(fm->gameObject());
    Frames(1);
  }
}
