// Relaxed play, reduced motion and captions in the real scenes, headless: clocks, moving targets, tickets,
// sparkles and pulses, the barker's calls with the sound off.
#include "frame/accessibility.h"

#include <gtest/gtest.h>

#include "../common/booth_scene.h"

#include <cmath>
#include <functional>

#include "audio/audio_manager.h"
#include "booths/aiming/boxing.h"
#include "booths/aiming/penalty.h"
#include "booths/aiming/shooting_gallery.h"
#include "booths/aiming/tin_can_alley.h"
#include "booths/aiming/whack_a_mole.h"
#include "platform/anim/animator.h"
#include "platform/core/motion.h"
#include "platform/core/random.h"
#include "platform/core/run_options.h"
#include "platform/render/renderers.h"
#include "platform/ui/widgets.h"
#include "text/set_text.h"

using namespace jp;

namespace {

class Access : public test::BoothScene {
public:
  void SetUp() override {
    BoothScene::SetUp();
    Random::InitState(11);
  }
  void TearDown() override {
    SetOptions(RunOptions{});
    BoothScene::TearDown();
  }
  // Enters a booth (tutorial seen) with relaxed play on or off, and lets it start.
  void Enter(const char* scene, const char* booth, bool relaxed) {
    Prefs::SetInt(Accessibility::kRelaxedKey, relaxed ? 1 : 0);
    BoothScene::Enter(scene, booth);
  }
  // Seconds the punch machine gives to charge: its first press starts the clock, whose bar then empties.
  float ChargeSeconds() {
    auto* b = Find<Ctrl_JuegoBoxeo>();
    b->Click();
    int frames = 0;
    while (b->phase() == Ctrl_JuegoBoxeo::Phase::Charging && frames < 60 * 30) Frames(1), ++frames;
    return float(frames) / 60.0f - 1.6f;  // the needle comes 1.6 s after the bar is empty
  }
  // How far an object moves along its local x in one frame (taken where it does not turn round).
  float Step(GameObject* o) {
    float best = 0;
    for (int i = 0; i < 3; ++i) {
      float x0 = o->transform().localPosition().x;
      Frames(1);
      best = std::max(best, std::abs(o->transform().localPosition().x - x0));
    }
    return best;
  }
};

}  // namespace

TEST_F(Access, BoothsWithAClockGetHalfAsMuchTimeAgain) {
  struct Case {
    const char* scene;
    const char* booth;
    std::function<float(Access&)> clock;  // the full clock, seconds
  } cases[] = {
      {"WachAMole", "topos", [](Access& t) { return t.Find<Ctrl_JuegoTopos>()->fTiempoMax; }},
      {"Portero", "portero", [](Access& t) { return t.Find<Ctrl_JuegoPortero>()->tTotal; }},
      {"Disparos", "disparo", [](Access& t) { return float(t.Find<Ctrl_JuegoDisparos>()->tMax); }},
      {"Boxing", "boxeo", [](Access& t) { return t.ChargeSeconds(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Enter(c.scene, c.booth, false);
    const float normal = c.clock(*this);
    Enter(c.scene, c.booth, true);
    const float relaxed = c.clock(*this);
    EXPECT_GT(normal, 0);
    EXPECT_NEAR(relaxed, normal * 1.5f, 0.51f);
  }
}

TEST_F(Access, MovingTargetsGoAThirdSlower) {
  struct Case {
    const char* scene;
    const char* booth;
    std::function<GameObject*(Access&)> target;  // set moving, returned
  } cases[] = {
      {"Portero", "portero",
       [](Access& t) {
         auto* k = t.Find<Ctrl_Portero>();
         k->mover = true;
         k->StopAllRoutines();  // no random turns while measuring
         return k->gameObject();
       }},
      {"Disparos", "disparo", [](Access& t) { return t.Find<Ctrl_DianaDisparos>()->gameObject(); }},
      {"Boxing", "boxeo",
       [](Access& t) {
         auto* b = t.Find<Ctrl_JuegoBoxeo>();
         b->moviendoAguja = true;
         return b->goAguja.get();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    float steps[2];
    for (int relaxed = 0; relaxed < 2; ++relaxed) {
      Enter(c.scene, c.booth, relaxed == 1);
      GameObject* o = c.target(*this);
      ASSERT_NE(o, nullptr);
      steps[relaxed] = Step(o);
    }
    EXPECT_GT(steps[0], 0) << "the target moves";
    EXPECT_NEAR(steps[1] / steps[0], 2.0f / 3.0f, 0.01f);
  }
}

TEST_F(Access, MolesStayUpLongerAndMoveSlowerWhileTicketsKeepTheirLadder) {
  int tickets[2];
  for (int relaxed = 0; relaxed < 2; ++relaxed) {
    SCOPED_TRACE(relaxed ? "relaxed" : "normal");
    Enter("WachAMole", "topos", relaxed == 1);
    auto* booth = Find<Ctrl_JuegoTopos>();
    ASSERT_NE(booth, nullptr);
    booth->StopAllRoutines();
    Ctrl_AgujeroTopo* hole = booth->lAgujeros[0].get();
    hole->StopAllRoutines();
    hole->activo = hole->escondiendose = false;
    float shortest = 1e9f, longest = 0;
    for (int i = 0; i < 40; ++i) {
      hole->SetTipo(Ctrl_AgujeroTopo::topo);
      shortest = std::min(shortest, hole->tEsconderse);
      longest = std::max(longest, hole->tEsconderse);
    }
    const float k = relaxed ? 1.5f : 1.0f;
    EXPECT_GE(shortest, 0.75f * k - 1e-4f);
    EXPECT_LE(longest, 2.5f * k + 1e-4f);
    EXPECT_GT(longest, 2.0f * k) << "the whole range is stretched, not shifted";
    EXPECT_FLOAT_EQ(hole->GetComponent<Animator>()->speed, relaxed ? 2.0f / 3.0f : 1.0f);
    booth->iPuntos = 40;
    tickets[relaxed] = booth->ObtTickets();
  }
  EXPECT_EQ(tickets[0], tickets[1]);
}

TEST_F(Access, TheCommandLineTurnsItOnWithoutSavingIt) {
  Enter("Portero", "portero", false);
  const float normal = Find<Ctrl_JuegoPortero>()->tTotal;
  RunOptions o;
  o.relaxed = true;
  SetOptions(o);
  EXPECT_TRUE(Accessibility::Relaxed());
  EXPECT_FLOAT_EQ(Accessibility::ClockFactor(), 1.5f);
  Enter("Portero", "portero", false);  // the saved choice is off; the run's choice wins
  EXPECT_FLOAT_EQ(Find<Ctrl_JuegoPortero>()->tTotal, normal * 1.5f);
  EXPECT_EQ(Prefs::GetInt(Accessibility::kRelaxedKey, -1), 0) << "the saved choice stays as it was";
}

TEST_F(Access, ReducedMotionStopsSparklesFlashesAndDecorativeLoopsButNotHitBursts) {
  Prefs::SetInt(Accessibility::kReducedMotionKey, 1);
  SecurePrefs::SetInt(GameManager::sNumTickets, 50);  // enough for the claw: its button glows
  std::string err;
  ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf("Jollyport"), err)) << err;
  Frames(2);
  EXPECT_TRUE(Motion::Reduced()) << "the saved choice is applied when the game starts";

  // The claw button's glow: a looping sparkle and a decorative pulse, both still.
  GameObject* glow = nullptr;
  for (auto& r : engine.roots())
    for (auto* pb : r->GetComponentsInChildren<ParticleBurst>(true))
      if (pb->loop && pb->gameObject()->GetComponent<Animator>()) glow = pb->gameObject();
  ASSERT_NE(glow, nullptr);
  engine.FindPath("Menu")->GetComponent<Animator>()->SetTrigger("insta-juegos");  // the list with the claw
  Frames(20);
  ASSERT_TRUE(glow->activeInHierarchy()) << glow->Path();
  glm::vec3 p;
  Color c;
  float d;
  auto* sparkle = glow->GetComponent<ParticleBurst>();
  int drawn = 0;
  for (int i = 0; i < sparkle->count; ++i) drawn += sparkle->Particle(i, p, c, d);
  EXPECT_EQ(drawn, 0);
  const glm::vec3 still = glow->transform().localScale();
  Frames(20);
  EXPECT_EQ(glow->transform().localScale(), still) << "the pulse holds its first pose";

  // A one-shot burst (a hit) still shows; a flash does not.
  ParticleBurst* hit = sparkle;
  hit->loop = false;
  hit->Play();
  Frames(1);
  drawn = 0;
  for (int i = 0; i < hit->count; ++i) drawn += hit->Particle(i, p, c, d);
  EXPECT_GT(drawn, 0);
  hit->flash = true;
  drawn = 0;
  for (int i = 0; i < hit->count; ++i) drawn += hit->Particle(i, p, c, d);
  EXPECT_EQ(drawn, 0);

  Accessibility::SetReducedMotion(false);
  Frames(20);
  EXPECT_NE(glow->transform().localScale(), still) << "the pulse moves again";
}

TEST_F(Access, WithTheSoundOffTheBarkersCallsShowAsCaptions) {
  struct Case {
    const char* scene;
    const char* booth;  // tutorial key, or null for the home scene
    int frames;         // until the call: at once in a booth, two seconds after the home scene opens
    const char* prefix;
  } cases[] = {{"WachAMole", "topos", 3, "caption_barker_"}, {"Jollyport", nullptr, 130, "caption_greeting_"}};
  for (const Case& c : cases)
    for (bool soundOn : {false, true}) {
      SCOPED_TRACE(std::string(c.scene) + (soundOn ? ", sound on" : ", sound off"));
      Prefs::SetInt(GameManager::PP_audioOnOff, soundOn ? 1 : 0);
      if (c.booth) SecurePrefs::SetInt(std::string("tuto_") + c.booth, 1);
      std::string err;
      ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(c.scene), err)) << err;
      if (AudioManager::Instance) AudioManager::Instance->SetVolume(soundOn);
      Frames(c.frames);
      GameObject* strip = engine.FindPath("Services/Captions/Strip");
      ASSERT_NE(strip, nullptr);
      EXPECT_EQ(strip->activeInHierarchy(), !soundOn);
      if (soundOn) continue;
      auto* text = strip->GetComponentInChildren<SetText>();
      EXPECT_TRUE(text->textCode.starts_with(c.prefix)) << text->textCode;
      EXPECT_TRUE(strip->GetComponentInChildren<Label>()->text.starts_with("Barker: ")) << "the words, in English";
      Frames(int(3.6 * 60));
      EXPECT_FALSE(strip->activeInHierarchy()) << "gone after a few seconds";
    }
}
