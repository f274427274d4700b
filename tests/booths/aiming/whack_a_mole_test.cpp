/*
 * Drives the real whack-a-mole scene frame by frame, offscreen, and checks its scores, clock,
 * waves, tickets and whole games. Most tests load the booth, stop its waves, set score, streak and
 * time by hand, then bring up one figure and compare the booth's state after a single event. Some
 * call the hole's handlers directly for exact arithmetic; others send a tap through the input
 * path, which costs a frame of clock. The last test leaves the waves running and plays two games
 * to the end, so score, tickets and record are checked together. The booth pointer belongs to the
 * loaded scene and has to be fetched again after each load.
 */
#include "booths/aiming/whack_a_mole.h"

#include <gtest/gtest.h>

#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"
#include "../../common/fingers.h"

#include <cmath>
#include <optional>
#include <set>

#include "app/component_table.h"
#include "audio/audio_manager.h"
#include "frame/game_manager.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;
using Figure = Ctrl_AgujeroTopo::tipoActivo;

using Finger = jp::test::TapFinger;

// The real booth scene, headless, with the tutorial already seen unless a test says otherwise.
class WhackAMole : public test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(7);
    // Ownership of the module passes to the engine; the fixture keeps a borrowed pointer, used
    // only to hand over the next tap.
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  // The instance pointer is static and outlives a test, so it is cleared here, before the base
  // teardown, and the next test cannot pick up this one's booth.
  void TearDown() override {
    Ctrl_JuegoTopos::Instance = nullptr;
    BoothFixture::TearDown();
  }
  void Enter(bool tutorialSeen = true) {
    LoadBooth(GameManager::topos, tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoTopos::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_EQ(booth->lAgujeros.size(), 10u);  // nine holes and the spare
  }
  // The booth without its waves: the test brings figures up itself.
  void Quiet() {
    // The wave routine stops before the holes are emptied, so it cannot raise a new figure
    // afterwards. The booth itself still updates, so its clock keeps running down in each frame.
    booth->StopAllRoutines();
    for (auto& h : booth->lAgujeros) Free(h.get());
  }
  static void Free(Ctrl_AgujeroTopo* h) {
    // A routine left over from the former figure could otherwise change the flags later, when the
    // hole already holds the next one.
    h->StopAllRoutines();
    h->activo = h->escondiendose = false;
    h->gameObject()->SetActive(false);
  }
  // Indices 0 to 8 are the visible holes, 9 is the spare.
  Ctrl_AgujeroTopo* hole(int i) { return booth->lAgujeros[size_t(i)].get(); }
  // Effects of the audio manager playing one of these clips now.
  int Playing(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    // Counts sources, not clips: the same clip on two sources gives 2, which lets a test see a
    // second whack while the first still sounds. Without an audio manager the result is 0.
    int n = 0;
    if (AudioManager* am = AudioManager::Instance.get())
      for (auto& s : am->EffectSources())
        if (s && std::find(clips.begin(), clips.end(), s->clip) != clips.end()) ++n;
    return n;
  }
  // Where an object is on screen, asked of the modules in the order presses are offered (interface first).
  std::optional<glm::vec2> ScreenPoint(GameObject* o) { return engine.ScreenPointOf(o); }
  // A real press on an object (a hole's collider, a button), as the player's thumb would make it.
  void Press(GameObject* o) {
    auto p = ScreenPoint(o);
    ASSERT_TRUE(p.has_value()) << o->Path();
    // The tap is only queued here; the frame that follows delivers it. So a press also takes 1/60
    // s off the booth's clock, which callers comparing times must allow for.
    finger->next = *p;
    engine.Frame(kFrame);
  }
  void Press(Ctrl_AgujeroTopo* h) { Press(h->gameObject()); }

  Finger* finger = nullptr;
  Ctrl_JuegoTopos* booth = nullptr;
};

// The first three come from a press, the last three from the figure's time running out.
enum class Incident { MoleHit, CatHit, CarrotPressed, CarrotLeft, MoleEscaped, CatLeft };
}  // namespace

// Time follows the booked amount at 0.125 s a point: a cat hit books -3, so -0.375 s, and at a
// streak of 5 it doubles to -6 and -0.75 s. An escaped mole is the exception, costing a flat
// second whatever the streak. Pressing a carrot only breaks the streak; a cat left alone changes
// nothing.
TEST_F(WhackAMole, EveryEventBooksItsAmountStreakAndTime) {
  Enter();
  Quiet();
  struct Case {
    Incident event;
    int streak;
    int points;  // change, from 10
    int streakAfter;
    float time;  // change, from 20 s
  } cases[] = {
      {Incident::MoleHit, 0, +1, 1, +0.125f},       {Incident::MoleHit, 5, +2, 6, +0.25f},
      {Incident::CatHit, 0, -3, 0, -0.375f},        {Incident::CatHit, 5, -6, 0, -0.75f},
      {Incident::CarrotPressed, 0, 0, 0, 0},        {Incident::CarrotPressed, 5, 0, 0, 0},
      {Incident::CarrotLeft, 0, +5, 1, +0.625f},    {Incident::CarrotLeft, 5, +10, 6, +1.25f},
      {Incident::MoleEscaped, 0, 0, 0, -1},         {Incident::MoleEscaped, 5, 0, 0, -1},
      {Incident::CatLeft, 0, 0, 0, 0},              {Incident::CatLeft, 5, 0, 5, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << int(c.event) << ", streak " << c.streak);
    Ctrl_AgujeroTopo* h = hole(4);
    // All cases share this hole, and the figure of the case before is still going down in it.
    Free(h);
    booth->iPuntos = 10;
    booth->aciertosSeguidos = c.streak;
    booth->fTiempoAct = 20;
    bool pressed = c.event == Incident::MoleHit || c.event == Incident::CatHit || c.event == Incident::CarrotPressed;
    Figure t = c.event == Incident::MoleHit || c.event == Incident::MoleEscaped ? Ctrl_AgujeroTopo::topo
             : c.event == Incident::CatHit || c.event == Incident::CatLeft    ? Ctrl_AgujeroTopo::gato
                                                                        : Ctrl_AgujeroTopo::zanahoria;
    h->SetTipo(t);
    if (pressed) {
      h->OnMouseDown();
    } else {
      // Running out the timer and calling Update directly avoids an engine frame, which would also
      // tick the booth's clock and spoil the exact time comparison.
      h->tEsconderse = 0;
      h->Update();
    }
    EXPECT_TRUE(h->escondiendose);
    EXPECT_EQ(booth->iPuntos, 10 + c.points);
    // The score was set by hand, so when nothing is booked the label need not match it.
    if (c.points != 0) {
      EXPECT_EQ(booth->txtPuntos->text, std::to_string(10 + c.points));
    }
    EXPECT_EQ(booth->aciertosSeguidos, c.streakAfter);
    EXPECT_FLOAT_EQ(booth->fTiempoAct, 20 + c.time);
    // Because the hole is reused, these two also show that the effect of the case before has been
    // put out.
    EXPECT_EQ(h->partTopoMareado->activeSelf(), c.event == Incident::MoleHit);
    EXPECT_EQ(h->partGatoMareado->activeSelf(), c.event == Incident::CatHit);
  }
}

TEST_F(WhackAMole, BookingsKeepTheScoreAtZeroOrAboveSetTheLevelAndStopAtTheEnd) {
  Enter();
  Quiet();
  struct Case {
    int points, streak, amount;
    bool running;
    int wantPoints;
    float wantTime;  // from 20 s
    int wantLevel;
  } cases[] = {
      {2, 0, -3, true, 0, 19.625f, 1},   // the amount, not the change of score, sets the time
      {4, 5, -3, true, 0, 19.25f, 1},    // doubled by the streak
      {16, 0, -3, true, 13, 19.625f, 1}, // the level falls with the score
      {14, 0, 1, true, 15, 20.125f, 2},
      {44, 0, 1, true, 45, 20.125f, 4},
      {89, 0, 1, true, 90, 20.125f, 7},
      {10, 0, 5, false, 10, 20, 3},      // after the end nothing is booked
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points " << c.amount);
    booth->iPuntos = c.points;
    booth->aciertosSeguidos = c.streak;
    booth->fTiempoAct = 20;
    // No running case ends at level 3, so a level that was not recomputed shows up; the case after
    // the end expects it untouched.
    booth->fDificultad = 3;
    booth->iniciado = c.running;
    booth->AddPuntos(c.amount, hole(0)->goPartGolpe->transform().position());
    EXPECT_EQ(booth->iPuntos, c.wantPoints);
    EXPECT_FLOAT_EQ(booth->fTiempoAct, c.wantTime);
    EXPECT_EQ(booth->fDificultad, c.wantLevel);
  }
}

TEST_F(WhackAMole, APopUpRisesSilentlyOverTheHitFigure) {
  Enter();
  Quiet();
  Ctrl_AgujeroTopo* h = hole(0);
  h->SetTipo(Ctrl_AgujeroTopo::topo);
  Frames(20);
  Press(h);
  ASSERT_EQ(booth->iPuntos, 1);
  Ctrl_PuntosGanados* pop = nullptr;
  for (auto& c : engine.FindPath("Hud")->children())
    if (c->activeSelf() && c->GetComponent<Ctrl_PuntosGanados>()) pop = c->GetComponent<Ctrl_PuntosGanados>();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->txtPuntos->text, "+ 1");
  EXPECT_FALSE(pop->sonido);
  EXPECT_TRUE(h->goPartGolpe->activeSelf());
  // One hit gives one cry, one whack and one points sound.
  EXPECT_EQ(Playing(booth->lSonidosTopo), 1);
  EXPECT_EQ(Playing(booth->lSonidosGolpe), 1);
  EXPECT_EQ(Playing({booth->audio_puntos}), 1);
}

TEST_F(WhackAMole, TheTimeBarIsCappedAndAnEscapeInTheLastSecondEndsTheBooth) {
  Enter();
  Quiet();
  const float full = booth->fTiempoMax;
  booth->fTiempoAct = full - 0.1f;
  booth->AddPuntos(5, {0, 0, 0});
  // 5 points add 0.625 s to a bar only 0.1 s short of full, so the time overshoots at first; the
  // cap is applied in the next frame, not by the booking.
  EXPECT_GT(booth->fTiempoAct, full);
  Frames(1);
  EXPECT_LE(booth->fTiempoAct, full);
  EXPECT_GT(booth->fTiempoAct, full - 0.1f);
  EXPECT_NEAR(booth->imgBarraTiempo->fillAmount, booth->fTiempoAct / full, 1e-6);

  booth->fTiempoAct = 0.5f;
  hole(2)->SetTipo(Ctrl_AgujeroTopo::topo);
  // Shorter than a frame, so the mole escapes at once. Its one-second cost exceeds the 0.5 s left,
  // and the time must end at exactly 0, not below.
  hole(2)->tEsconderse = 0.01f;
  Frames(2);
  EXPECT_FALSE(booth->iniciado);
  EXPECT_TRUE(booth->terminando);
  EXPECT_EQ(booth->fTiempoAct, 0.0f);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
}

TEST_F(WhackAMole, PressesOnAFigureGoingDownOnlyWhack) {
  Enter();
  Quiet();
  struct Case {
    Figure figure;
    bool byTimeout;
  } cases[] = {{Ctrl_AgujeroTopo::topo, false}, {Ctrl_AgujeroTopo::gato, false}, {Ctrl_AgujeroTopo::zanahoria, false},
               {Ctrl_AgujeroTopo::topo, true},  {Ctrl_AgujeroTopo::zanahoria, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "figure " << c.figure << (c.byTimeout ? " gone down by itself" : " hit"));
    Ctrl_AgujeroTopo* h = hole(1);
    Free(h);
    // Score and streak start above zero so that a wrong loss or reset would be visible.
    booth->iPuntos = 20;
    booth->aciertosSeguidos = 2;
    booth->fTiempoAct = 30;
    h->SetTipo(c.figure);
    Frames(15);
    if (c.byTimeout) h->tEsconderse = 0.001f;
    else Press(h);
    Frames(3);
    ASSERT_TRUE(h->escondiendose);
    // The figure is now about 13 frames, 0.2 s, into its one second of going down, so the second
    // press still finds it there.
    Frames(10);
    // Sounds of the first hit may still be playing, so the counts are taken just before the second
    // press and compared as differences.
    int whacks = Playing(booth->lSonidosGolpe);
    int cries = Playing(booth->lSonidosTopo) + Playing({booth->audio_gato});
    int points = booth->iPuntos, streak = booth->aciertosSeguidos;
    float time = booth->fTiempoAct;
    Press(h);
    EXPECT_EQ(booth->iPuntos, points);
    EXPECT_EQ(booth->aciertosSeguidos, streak);
    // Only the frame run by the press itself is missing from the clock; the press adds and costs
    // nothing.
    EXPECT_NEAR(booth->fTiempoAct, time - kFrame, 1e-4);
    EXPECT_EQ(Playing(booth->lSonidosGolpe), whacks + 1);
    EXPECT_EQ(Playing(booth->lSonidosTopo) + Playing({booth->audio_gato}), cries);
    Frames(90);  // freed one second after it went down
    EXPECT_FALSE(h->activo);
    EXPECT_FALSE(h->gameObject()->activeSelf());
  }
}

TEST_F(WhackAMole, TheDrawReachesEveryVisibleHoleNeverTheSpareAndGivesUpAfterNineBusyDraws) {
  Enter();
  Quiet();
  std::set<int> reached;
  int kinds[3] = {0, 0, 0};
  for (int round = 0; round < 60; ++round) {
    // Each round starts from an empty board, so a draw is never turned away by a busy hole.
    for (int i = 0; i < 10; ++i) Free(hole(i));
    booth->ActivarAgujeroAleatorio();
    for (int i = 0; i < 10; ++i)
      if (hole(i)->activo) {
        reached.insert(i);
        kinds[hole(i)->tipo]++;
      }
  }
  EXPECT_EQ(reached, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_GT(kinds[Ctrl_AgujeroTopo::topo], kinds[Ctrl_AgujeroTopo::gato]);

  // Every visible hole busy: nine draws, then nothing comes up (the spare stays empty).
  for (int i = 0; i < 9; ++i) hole(i)->SetTipo(Ctrl_AgujeroTopo::topo);
  Random::InitState(99);
  booth->ActivarAgujeroAleatorio();
  // This number shows how far the generator has advanced. Reseeding and making nine draws by hand
  // must lead to the same next number; a tenth draw, or one for the kind of figure, would shift
  // it.
  int after = Random::Range(0, 1 << 30);
  Random::InitState(99);
  for (int i = 0; i < 9; ++i) Random::Range(0, 9);
  EXPECT_EQ(after, Random::Range(0, 1 << 30));
  EXPECT_FALSE(hole(9)->activo);
}

TEST_F(WhackAMole, WavesComeFasterAndLargerWithTheLevel) {
  Enter();
  struct Case {
    // The sizes fit 1 + level / 2 in whole numbers: levels 2 and 3 give 2, levels 6 and 7 give 4.
    int level, perWave;
  } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}};
  for (auto& c : cases) {
    for (uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "level " << c.level << " seed " << seed);
      Quiet();
      booth->fDificultad = c.level;
      // Enough time that the booth cannot end during the four seconds or less of measuring.
      booth->fTiempoAct = 45;
      Random::InitState(seed);
      double start = Time::timeAsDouble();
      booth->StartRoutine(booth->LoopPrueba());
      // Figures of one wave come at most 0.15 s apart; the next wave waits at least 0.8 x 0.9^7 s.
      std::vector<double> ups;
      while (Time::timeAsDouble() - start < 4) {
        int before = 0, now = 0;
        for (auto& h : booth->lAgujeros) before += h->activo;
        engine.Frame(kFrame);
        for (auto& h : booth->lAgujeros) now += h->activo;
        for (int k = before; k < now; ++k) ups.push_back(Time::timeAsDouble() - start);
        // A gap of 0.3 s lies between the two limits above (0.8 x 0.9^7 is about 0.38 s), so it
        // marks the wave as complete before the next one can begin.
        if (!ups.empty() && Time::timeAsDouble() - start - ups.back() > 0.3) break;
      }
      ASSERT_FALSE(ups.empty());
      double factor = std::pow(0.9, c.level);
      // The first wait lies between 0.8 and 2.5 s, shortened by a tenth per level: 0.72 to 2.25 s
      // at level 1. One frame is allowed either side because arrivals are only seen frame by
      // frame.
      EXPECT_GE(ups.front(), 0.8 * factor - kFrame);
      EXPECT_LE(ups.front(), 2.5 * factor + kFrame);
      EXPECT_EQ(int(ups.size()), c.perWave);
    }
  }
}

// Each ticket costs one point more than the last: the steps from 1 are 3, 4, 5 and so on, giving
// 1, 4, 8, 13, and the tenth ticket at 64.
TEST_F(WhackAMole, TicketsFollowTheLadderFromOne) {
  Enter();
  struct Case {
    int points, tickets;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {12, 3}, {13, 4}, {64, 10}};
  for (auto& c : cases) {
    booth->iPuntos = c.points;
    EXPECT_EQ(booth->ObtTickets(), c.tickets) << c.points;
    EXPECT_EQ(booth->ObtPuntos(), c.points);
  }
}

namespace {
// Plays one whole game through real presses. The careful player presses a mole once it has been up
// 0.45 s, at most one press every 0.35 s (a human thumb: it misses some at the faster levels), and leaves
// carrots and cats alone; the careless one taps a hole at random every 0.35 s, whatever is in it.
int Play(Engine& engine, Finger* finger, Ctrl_JuegoTopos* booth, bool careful) {
  // Starting at -1 lets the first press come without a wait; in the list below, -1 means no mole
  // is up in that hole.
  double lastPress = -1;
  std::vector<double> upSince(booth->lAgujeros.size(), -1);
  // Gives up after 300 s of game time, so a booth that never ends fails the caller's check instead
  // of hanging the test.
  for (int f = 0; f < 60 * 300 && !booth->terminando; ++f) {
    double now = Time::timeAsDouble();
    Ctrl_AgujeroTopo* target = nullptr;
    for (size_t i = 0; i + 1 < booth->lAgujeros.size(); ++i) {
      Ctrl_AgujeroTopo* h = booth->lAgujeros[i].get();
      // A mole going down is left out, as pressing it scores nothing. Clearing the time also gives
      // the hole's next mole its own 0.45 s of reaction.
      bool moleUp = h->activo && !h->escondiendose && h->goTopo->activeSelf();
      if (!moleUp) upSince[i] = -1;
      else if (upSince[i] < 0) upSince[i] = now;
      // When several moles are ready, the hole with the lowest index is taken.
      if (careful && moleUp && now - upSince[i] >= 0.45 && !target) target = h;
    }
    if (!careful && now - lastPress >= 0.35) target = booth->lAgujeros[size_t(Random::Range(0, 9))].get();
    if (target && now - lastPress >= 0.35) {
      // Where the player sees the hole: the centre of its press area, also while it is free (inactive).
      glm::vec3 c = target->transform().TransformPoint(glm::vec3(0, 0.62f, -0.1f));
      if (Camera* cam = Camera::main()) {
        finger->next = glm::vec2(cam->WorldToScreenPoint(c));
        lastPress = now;
      }
    }
    engine.Frame(kFrame);
  }
  std::printf("%s player: %d points in %.0f s\n", careful ? "careful" : "careless", booth->iPuntos, Time::timeAsDouble());
  return booth->iPuntos;
}
}  // namespace

TEST_F(WhackAMole, ACarefulPlayerBeatsRandomTapsAndIsPaidTheLadderAndTheRecord) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(engine.FindPath("Hud/Tutorial/Text")->GetComponent<Label>()->text.substr(0, 16), "Whack the moles ");
  Press(engine.FindPath("Hud/Tutorial/Ok"));
  Frames(40);
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);

  int careful = Play(engine, finger, booth, true);
  ASSERT_TRUE(booth->terminando);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(careful));
  // The wallet starts empty in this test, so the whole count equals the first game's pay; the
  // second game is compared with the count taken before it.
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(careful, 1, 1));
  EXPECT_EQ(Prefs::GetInt("record_topos", -1), careful);
  EXPECT_GT(careful, 15);

  SceneManager::LoadScene("WachAMole");
  Frames(2);
  // The load replaced the booth, so the old pointer must not be used for the second game.
  booth = Ctrl_JuegoTopos::Instance.get();
  ASSERT_NE(booth, nullptr);
  ASSERT_FALSE(booth->terminando);
  int tickets = GameManager::Instance->ObtNumTickets();
  int careless = Play(engine, finger, booth, false);
  ASSERT_TRUE(booth->terminando);
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), tickets + TicketLadder(careless, 1, 1));
  EXPECT_LT(careless, careful);
  // The record keeps the better game, so the weaker second one must not overwrite it.
  EXPECT_EQ(Prefs::GetInt("record_topos", -1), std::max(careful, careless));
}
