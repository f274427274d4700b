#include "booths/throwing/camel_race.h"

#include <gtest/gtest.h>

#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>

#include "audio/audio_manager.h"
#include "frame/game_manager.h"
#include "frame/score_popup.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "text/current_texts.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/sound/audio_source.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "text/set_text.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

// The player's finger, moved along a path of screen points (pixels), one point a frame: pressed at the
// first, let go at the last (or held there while `hold` is set).
class PathFinger : public Module {
public:
  // Replaces whatever path was still being played and begins again with a press, so callers that
  // must not cut a roll short check busy() first.
  void Play(std::vector<glm::vec2> path, bool release = true) {
    path_.assign(path.begin(), path.end());
    release_ = release;
    started_ = false;
  }
  bool busy() const { return !path_.empty(); }
  void PollInput() override {
    // With no points left nothing is sent, so a path played without release leaves the pointer
    // down at its last point.
    if (path_.empty()) return;
    glm::vec2 p = path_.front();
    path_.pop_front();
    // The press comes before the test for the last point, so a path of one point presses and does
    // not let go. A tap therefore needs the same point twice.
    if (!started_) {
      Input::PointerDown(p);
      started_ = true;
    } else if (path_.empty() && release_) {
      Input::PointerUp(p);
    } else {
      Input::SetPointer(p);
    }
  }

private:
  std::deque<glm::vec2> path_;
  bool release_ = true;
  bool started_ = false;
};

class Camellos : public test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(3);
    finger = engine.AddModule(std::make_unique<PathFinger>());
  }
  void TearDown() override {
    Ctrl_JuegoCamellos::Instance = nullptr;
    BoothFixture::TearDown();
  }
  // Loads the scene without running a frame, for tests that must read its values before the booth
  // changes them at its start.
  void Load(bool tutorialSeen = true) {
    LoadBooth(GameManager::camellos, tutorialSeen);
  }
  void Enter(bool tutorialSeen = true) {
    Load(tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoCamellos::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_EQ(booth->lCamellos.size(), 5u);
    ball = engine.FindPath("Booth/Ball")->GetComponent<Ctrl_PelotaCamellos>();
    ASSERT_NE(ball, nullptr);
  }
  Ctrl_Camello* camel(int i) { return booth->lCamellos[size_t(i)].get(); }
  Rigidbody* body() { return ball->GetComponent<Rigidbody>(); }
  glm::vec2 OnScreen(glm::vec3 world) { return glm::vec2(Camera::main()->WorldToScreenPoint(world)); }
  glm::vec2 BallOnScreen() { return OnScreen(ball->transform().position()); }
  std::vector<Ctrl_AgujeroCamellos*> Holes() {
    std::vector<Ctrl_AgujeroCamellos*> out;
    GameObject* holes = engine.FindPath("Booth/Holes");
    for (int i = 0; i < holes->transform().childCount(); ++i)
      out.push_back(holes->transform().GetChild(i)->gameObject()->GetComponent<Ctrl_AgujeroCamellos>());
    return out;
  }
  // A roll: the finger presses the ball, slides sideways by dx inches over `aim` frames, then pushes up
  // at `speed` inches a second until past the top of the box.
  void Roll(float dxInches, float speed, int aim = 8) {
    float d = Screen::dpi();
    glm::vec2 p = BallOnScreen();
    std::vector<glm::vec2> path{p};
    for (int i = 1; i <= aim; ++i) path.push_back(p + glm::vec2(dxInches * d * float(i) / float(aim), 0));
    glm::vec2 q = path.back();
    // The step is speed * frameDt, so the push has the same pace in inches a second whatever the
    // frame length: at 4 inches a second and 60 frames a second it moves 0.067 inch a frame.
    for (int i = 1; i <= 60; ++i) path.push_back(q + glm::vec2(0, speed * d * float(i * frameDt)));
    finger->Play(path);
  }

  // The ball waits in the pick-up zone, still.
  bool BallReady() { return ball->cogible && !ball->moviendoBola() && glm::length(body()->velocity()) < 0.05f; }
  // A good player: once the ball is back in the trough (rocking or not), waits for the gate to cross the
  // middle of the board, reacts a quarter of a second later and rolls up the middle at a firm pace that
  // varies a little from roll to roll. Returns the rolls made.
  int PlayRace(int maxSeconds) {
    GameObject* bar = engine.FindPath("Booth/Gate/Bar");
    float lastX = bar->transform().localPosition().x;
    double fireAt = -1;
    int rolls = 0, still = 0;
    for (int f = 0; f < int(maxSeconds / frameDt) && !booth->terminando; ++f) {
      float x = bar->transform().localPosition().x;
      bool back = ball->cogible && !ball->moviendoBola() && glm::length(body()->velocity()) < 0.5f;
      still = back && !finger->busy() ? still + 1 : 0;
      if (still * frameDt > 0.1 && fireAt < 0 && (x > 0) != (lastX > 0))
        fireAt = Time::timeAsDouble() + Random::Range(0.19f, 0.31f);
      if (fireAt >= 0 && Time::timeAsDouble() >= fireAt) {
        Roll(-ball->transform().position().x * 0.98f, Random::Range(3.6f, 4.4f));
        ++rolls;
        fireAt = -1;
        still = 0;
      }
      lastX = x;
      engine.Frame(frameDt);
    }
    return rolls;
  }
  void CloseTutorial() {
    GameObject* ok = engine.FindPath("Hud/Tutorial/Ok");
    std::optional<glm::vec2> at;
    for (auto& m : engine.modules())
      if (!at) at = m->ScreenPointOf(ok);
    ASSERT_TRUE(at.has_value());
    finger->Play({*at, *at});
    Frames(40);
  }

  double frameDt = kFrame;  // the bot's frames
  PathFinger* finger = nullptr;
  // Both pointers belong to the loaded scene and are looked up again by each Enter, since some
  // tests load the scene several times.
  Ctrl_JuegoCamellos* booth = nullptr;
  Ctrl_PelotaCamellos* ball = nullptr;
};
}  // namespace


// --------------------------------------------------------------------------------------- the track

TEST_F(Camellos, TheTrackIsScaledByTheScreensAspect) {
  struct Case {
    int w, h;
    float b;
  } cases[] = {{1125, 2436, 0.8f}, {1080, 1920, 0.9744f}, {540, 1170, 0.7995f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_NEAR(Ctrl_JuegoCamellos::ScreenFactor(float(c.w), float(c.h)), c.b, 1e-3f);
    Screen::SetSize(c.w, c.h);
    Load();
    GameObject* meta = engine.FindPath("Booth/Finish");
    float metaX = meta->transform().localPosition().x;
    std::vector<glm::vec3> raw;  // start, finish, speed as the scene gives them
    for (int i = 0; i < 5; ++i) {
      auto* k = engine.FindPath("Booth/Camels/" + std::to_string(i))->GetComponent<Ctrl_Camello>();
      raw.push_back({k->posIni, k->posFin, k->velMov});
    }
    Frames(1);
    booth = Ctrl_JuegoCamellos::Instance.get();
    ASSERT_NE(booth, nullptr);
    // The game area keeps the whole screen's shape to a pixel's rounding, with or without the banner's
    // strip, which the race may meet at its start or not.
    const float b = c.b;
    auto near = [](float v) { return 1e-3f * std::abs(v) + 1e-5f; };
    EXPECT_NEAR(meta->transform().localPosition().x, metaX * b, near(metaX * b));
    for (int i = 0; i < 5; ++i) {
      Ctrl_Camello* k = camel(i);
      EXPECT_NEAR(k->posIni, raw[size_t(i)].x * b, near(raw[size_t(i)].x * b));
      EXPECT_NEAR(k->posFin, raw[size_t(i)].y * c.b * 0.8f, 2e-3f);
      EXPECT_NEAR(k->velMov, raw[size_t(i)].z * b, near(raw[size_t(i)].z * b));
      EXPECT_NEAR(k->transform().localPosition().x, k->posIni, 0.01f);  // at most one frame's walk on
    }
    // The player's camel stands at the finish marker's side of the finish: its nose at the line.
    EXPECT_GT(meta->transform().localPosition().x, camel(0)->posFin);
  }
  Screen::SetSize(540, 1170);
}

TEST_F(Camellos, SixtyPointsBringTheCamelToItsFinishAndMoreAreLost) {
  struct Case {
    std::vector<float> holes;
    // Points stop at 60, the whole track: 50 + 9 + 15 is 74 but counts as 60. Below that the
    // target is a plain fraction of the way, so 59 points leave the camel a sixtieth short.
    float points;
  } cases[] = {{{30, 30}, 60}, {{15, 15, 15, 15}, 60}, {{50, 9, 15}, 60}, {{59}, 59}, {{2.9f, 2.9f}, 5.8f}};
  for (const Case& c : cases) {
    Enter();
    Ctrl_Camello* me = camel(0);
    for (float p : c.holes) me->AddPuntos(p);
    EXPECT_FLOAT_EQ(me->puntosAct, c.points);
    EXPECT_FLOAT_EQ(me->vPosObj.x, me->posIni + c.points / 60 * (me->posFin - me->posIni));
  }
}

TEST_F(Camellos, TheCamelArrivesOnlyStandingOnItsFinishAndItsFootstepsFollowTheWalk) {
  Enter();
  Ctrl_Camello* me = camel(0);
  ASSERT_NE(me->footsteps(), nullptr);
  auto* anim = me->GetComponent<Animator>();
  Frames(1);
  EXPECT_FALSE(me->footsteps()->isPlaying());
  EXPECT_EQ(anim->GetFloat("velocidad"), 0);
  me->AddPuntos(60);
  Frames(2);
  EXPECT_TRUE(me->footsteps()->isPlaying());
  EXPECT_EQ(anim->GetFloat("velocidad"), 2);
  EXPECT_FALSE(me->enMeta) << "the points are in, the camel is still walking";
  EXPECT_FALSE(booth->terminando);
  // The seconds still to walk, distance over speed. Checking half a second before the arrival and
  // again half a second after it shows that the end waits for the camel and not for its points.
  float walk = (me->posFin - me->transform().localPosition().x) / me->velMov;
  Frames(int(walk * 60) - 30);
  EXPECT_FALSE(booth->terminando);
  Frames(60);
  EXPECT_TRUE(me->enMeta);
  EXPECT_TRUE(booth->terminando);
  EXPECT_FLOAT_EQ(me->transform().localPosition().x, me->posFin);
  for (auto& k : booth->lCamellos) EXPECT_FALSE(k->footsteps()->isPlaying());
}

TEST_F(Camellos, ThePlaceCountsComputerCamelsStandingOnTheirFinishAndPaysByTheTable) {
  enum State { Behind, Standing, Walking };  // Walking: all 60 points, still on its way
  struct Case {
    std::vector<State> rivals;
    int place, tickets;
  } cases[] = {
      {{Behind, Behind, Behind, Behind}, 1, 30},       {{Standing, Behind, Standing, Behind}, 3, 15},
      {{Standing, Walking, Behind, Behind}, 2, 20},    {{Walking, Walking, Walking, Walking}, 1, 30},
      {{Standing, Standing, Standing, Behind}, 4, 10}, {{Standing, Standing, Standing, Standing}, 5, 5},
  };
  for (const Case& c : cases) {
    Enter();
    // The log is emptied for each case, so a place written by an earlier race cannot satisfy the
    // search below.
    Debug::Clear();
    for (size_t i = 0; i < c.rivals.size(); ++i) {
      Ctrl_Camello* k = camel(int(i) + 1);
      if (c.rivals[i] == Behind) continue;
      k->AddPuntos(60);
      if (c.rivals[i] == Standing) {
        // Puts the rival on its target at once. A walking rival keeps its place on the track,
        // which is why four of them with 60 points still leave the player first.
        k->transform().SetLocalPosition(k->vPosObj);
      }
    }
    Frames(1);  // the rivals standing on their finish count themselves in
    Ctrl_Camello* me = camel(0);
    me->AddPuntos(60);
    // The player's camel is moved a frame after the rivals. Placed in the same frame, the order of
    // updates could decide who was counted.
    me->transform().SetLocalPosition(me->vPosObj);
    Frames(1);
    ASSERT_TRUE(booth->terminando);
    EXPECT_EQ(booth->ObtPuntos(), c.place);
    EXPECT_EQ(booth->ObtTickets(), c.tickets);
    EXPECT_NE(std::find(Debug::Lines().begin(), Debug::Lines().end(), "Puesto Llegada -> " + std::to_string(c.place)),
              Debug::Lines().end());
  }
}

TEST_F(Camellos, PlacesBeyondFiveGetTwoTickets) {
  Enter();
  // A longer race: the player and seven computer camels, six of them in.
  GameObject* go = GameObject::Create("Race");
  auto* race = go->AddComponent<Ctrl_JuegoCamellos>();
  for (int i = 0; i < 8; ++i) {
    auto* k = GameObject::Create("Camel" + std::to_string(i))->AddComponent<Ctrl_Camello>();
    k->cpu = i > 0;
    // The arrival flags are set by hand and LlegadaMeta is called directly, so this race needs no
    // scene and no walking: six are in, which makes the player seventh.
    k->enMeta = i > 0 && i <= 6;
    race->lCamellos.push_back(k);
  }
  race->LlegadaMeta();
  EXPECT_EQ(race->ObtPuntos(), 7);
  EXPECT_EQ(race->ObtTickets(), 2);
  // A race that has not finished reports place -1, and a place outside the table's first five pays
  // the same 2 tickets.
  EXPECT_EQ(booth->ObtPuntos(), -1) << "the scene's own race has not finished";
  EXPECT_EQ(booth->ObtTickets(), 2);
}

// ----------------------------------------------------------------------------------------- scoring

TEST_F(Camellos, AHoleShowsItsPointsTruncatedAndMovesTheCamelByAllOfThem) {
  Enter();
  Ctrl_AgujeroCamellos* hole = Holes()[0];
  struct Case {
    float puntos;
    const char* shown;
  } cases[] = {{2.9f, "+ 2"}, {3, "+ 3"}, {0.5f, "+ 0"}};
  // The sum of the full values, 2.9, then 5.9, then 6.4. If the camel were moved by the truncated
  // number shown, it would stand at 2 after the first case.
  float total = 0;
  for (const Case& c : cases) {
    hole->puntos = c.puntos;
    booth->PuntosJugador(hole);
    total += c.puntos;
    EXPECT_FLOAT_EQ(camel(0)->puntosAct, total);
    Ctrl_PuntosGanados* shown = nullptr;
    // A pop-up already being destroyed can still hang in the tree, so it is passed over in favour
    // of the one just made.
    for (auto* p : engine.FindPath("Hud")->GetComponentsInChildren<Ctrl_PuntosGanados>())
      if (p->gameObject()->activeSelf() && !p->gameObject()->destroying()) shown = p;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->txtPuntos->text, c.shown);
    Frames(40);  // the pop-up is gone
  }
}

TEST_F(Camellos, AScoredBallComesBackAtThePipeMovingAlongZ) {
  Enter();
  glm::vec3 pipe = booth->goPosTuberia->transform().position();
  ball->Encestar(Holes()[2]);
  EXPECT_TRUE(Holes()[2]->goPart->activeSelf());
  EXPECT_FLOAT_EQ(camel(0)->puntosAct, Holes()[2]->puntos);
  int f = 0;
  // Stops on the very frame the ball is put at the pipe, so the velocity read next is the one it
  // was given there. The limit of 400 frames, about 6.7 s, keeps the loop from running on.
  while (glm::distance(ball->transform().position(), pipe) > 1e-4f && f < 400) {
    engine.Frame(kFrame);
    ++f;
  }
  EXPECT_NEAR(f / 60.0, 3.5, 1.5 / 60);
  EXPECT_EQ(body()->velocity(), glm::vec3(0, 0, 50));
  EXPECT_EQ(body()->angularVelocity(), glm::vec3(0));
  for (int i = 0; i < 300 && !BallReady(); ++i) Frames(1);
  EXPECT_TRUE(BallReady()) << "the ball is back in the pick-up zone, at " << ball->transform().position().x << ", "
                           << ball->transform().position().y << ", " << ball->transform().position().z
                           << (ball->cogible ? "" : ", not grabbable");

  // Once the game is over the ball stays where it fell.
  ball->Encestar(Holes()[0]);
  // Set after the ball has scored but before its 3.5 s are over, so the return is already pending
  // when the game ends. Four seconds later the ball must still not be at the pipe.
  booth->terminando = true;
  Frames(4 * 60);
  EXPECT_GT(glm::distance(ball->transform().position(), pipe), 0.2f);
}

// --------------------------------------------------------------------------------------- the throw

TEST_F(Camellos, PushingTheBallPastTheTopOfItsBoxThrowsItAtOnce) {
  Enter();
  ASSERT_TRUE(BallReady());
  float d = Screen::dpi();
  glm::vec2 p = BallOnScreen();
  std::vector<glm::vec2> path{p};
  for (int i = 1; i <= 40; ++i) path.push_back(p + glm::vec2(0, d * 0.05f * float(i)));  // 3 in/s, never let go
  finger->Play(path, false);
  int f = 0;
  // The first two frames run regardless, because the ball is not held until the press has been
  // handled and the loop would otherwise end before it began.
  while (ball->moviendoBola() || f < 2) {
    engine.Frame(kFrame);
    ASSERT_LT(++f, 40) << "still held";
  }
  // With the pointer still down, the throw cannot have come from a release; passing the top of the
  // box is what caused it.
  EXPECT_TRUE(Input::GetMouseButton()) << "the finger is still down";
  EXPECT_TRUE(body()->useGravity);
  EXPECT_TRUE(ball->lPuntosArrastre().samples().empty());
  Frames(1);
  EXPECT_GT(body()->velocity().z, 1.0f);
}

TEST_F(Camellos, ABallLetGoWithoutASwipeJustDrops) {
  Enter();
  float d = Screen::dpi();
  glm::vec2 p = BallOnScreen();
  std::vector<glm::vec2> path{p};
  for (int i = 1; i <= 10; ++i) path.push_back(p + glm::vec2(0, d * 0.03f * float(i)));
  // The pause before letting go is what separates a drop from a throw: the finger has not moved
  // for 20 frames, so the release carries no push.
  for (int i = 0; i < 20; ++i) path.push_back(path.back());  // rests for a third of a second
  finger->Play(path);
  // Plays the path up to its last point but one. The finger still holds the ball here, and the
  // single frame further down lets it go.
  Frames(int(path.size()) - 1);
  EXPECT_TRUE(ball->moviendoBola());
  float y = ball->transform().position().y;
  EXPECT_GT(y, 0.35f) << "the ball is held up";
  Frames(1);
  EXPECT_FALSE(ball->moviendoBola());
  EXPECT_TRUE(body()->useGravity);
  Frames(1);
  EXPECT_NEAR(body()->velocity().z, 0, 0.1f) << "no push";
  Frames(120);
  EXPECT_TRUE(BallReady()) << "it fell back into the trough";
}

TEST_F(Camellos, ABallKnockedHighOrWideOverTheBoardComesBackToTheTrough) {
  // A ball that leaves the booth is never brought back and the race can never end: however a pocket's
  // edge or the gate sends it flying, it comes back down the board (or scores and comes out of the pipe).
  const struct {
    const char* what;
    int hole;  // launched from just above this hole
    glm::vec3 velocity;
  } cases[] = {
      {"straight up off a front pocket", 1, {0, 16, 2}},
      {"up and over the back", 1, {0.5f, 9, 12}},
      {"high off the top row toward the stand", 8, {0, 12, 8}},
      {"over the left rail", 3, {-9, 7, 1}},
      {"over the right rail near the top", 7, {10, 6, 3}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Enter();
    ASSERT_TRUE(BallReady());
    ball->transform().SetPosition(Holes()[size_t(c.hole)]->transform().position() + glm::vec3(0, 0.6f, 0));
    body()->SetVelocity(c.velocity);
    bool left = false, up = false;
    for (int f = 0; f < 60 * 20 && !BallReady(); ++f) {
      Frames(1);
      GameObject* o = engine.FindPath("Booth/Ball");
      ASSERT_TRUE(o && !o->destroying()) << "the ball fell out of the booth";
      left = left || !ball->cogible;
      up = up || o->transform().position().y > 1.2f;
    }
    EXPECT_TRUE(left && up) << "it flew";
    EXPECT_TRUE(BallReady()) << "back in the pick-up zone, at " << ball->transform().position().x << ", "
                             << ball->transform().position().y << ", " << ball->transform().position().z;
  }
}

// ------------------------------------------------------------------------------- computer camels

TEST_F(Camellos, ComputerCamelsDrawTheirPointsByTheOdds) {
  std::map<float, int> table;
  // Feeding in each number from 0 to 99 once gives the exact odds in percent. The counts add up to
  // 100.
  for (int r = 0; r < 100; ++r) ++table[Ctrl_Camello::ComputerPoints(r)];
  EXPECT_EQ(table, (std::map<float, int>{{0, 36}, {1, 24}, {2, 25}, {5, 10}, {8, 5}}));

  // In the race: the first draw after 1.8 s at the earliest, then one every 0.8 to 2.6 s, by the odds.
  Enter();
  std::map<float, int> seen;
  std::vector<double> gaps;
  // Indexed by camel number; entry 0 belongs to the player and stays unused.
  std::vector<float> last(5, 0);
  std::vector<double> lastAt(5, 0);
  int draws = 0;
  const double frame = 1.0 / 20;  // coarse frames: a draw is seen at most this late
  for (int round = 0; round < 2; ++round) {
    for (int f = 0; f < 60 * 20; ++f) {
      engine.Frame(frame);
      for (int i = 1; i < 5; ++i) {
        float p = camel(i)->puntosAct;
        // A draw of 0 points leaves no trace, so two visible changes may have hidden draws between
        // them. That is why just the shortest gap is checked below and not the longest.
        if (p != last[size_t(i)]) {
          ++seen[p - last[size_t(i)]];
          double at = Time::timeAsDouble();
          // 0 stands for no draw seen yet, so a camel's first draw makes no gap.
          if (lastAt[size_t(i)] > 0) gaps.push_back(at - lastAt[size_t(i)]);
          EXPECT_GE(at, 1.8 - frame);
          lastAt[size_t(i)] = at;
          last[size_t(i)] = p;
          ++draws;
        }
      }
    }
    // Keep every camel short of its finish so each draw shows.
    for (int i = 1; i < 5; ++i) {
      camel(i)->puntosAct = 0;
      last[size_t(i)] = 0;
    }
  }
  ASSERT_GT(draws, 120);
  for (double g : gaps) EXPECT_GE(g, 0.8 - frame);
  // Draws of 0 points cannot be seen, so the shares are taken among the scoring ones: 100 - 36
  // leaves 64, and 8 points should make up 5 of those, about 7.8 percent.
  int scored = seen[1] + seen[2] + seen[5] + seen[8];
  EXPECT_NEAR(seen[8] / double(scored), 5 / 64.0, 0.035);
  EXPECT_NEAR(seen[5] / double(scored), 10 / 64.0, 0.045);
  EXPECT_NEAR(seen[2] / double(scored), 25 / 64.0, 0.06);
  EXPECT_NEAR(seen[1] / double(scored), 24 / 64.0, 0.06);
}

// ------------------------------------------------------------------------------------ whole races

TEST_F(Camellos, APlayedRaceEndsWithThePlaceItsTicketsAndALowerIsBetterRecord) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  CloseTutorial();
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(camel(0)->puntosAct, 0) << "closing the tutorial rolled nothing";

  int rolls = PlayRace(200);
  ASSERT_TRUE(booth->terminando) << camel(0)->puntosAct << " points after " << rolls << " rolls";
  Frames(30);
  int place = booth->ObtPuntos();
  std::printf("bot: place %d after %d rolls\n", place, rolls);
  EXPECT_GE(place, 1);
  EXPECT_LE(place, 5);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(place));
  const int table[] = {0, 30, 20, 15, 10, 5};
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Tickets")->GetComponent<Label>()->text, std::to_string(table[place]));
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), table[place]);
  EXPECT_EQ(Prefs::GetInt("record_camellos", -1), place);
  // The first race had no record to show: a dash, never "0".
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Record")->GetComponent<Label>()->text, "-");

  // Another race: a worse place keeps the record, which reads as a place in the player's language.
  Prefs::SetInt("record_camellos", 3);
  GameManager::Instance->language_ = Texts::ES;
  Enter();
  for (int i = 1; i < 5; ++i) {
    camel(i)->AddPuntos(60);
    camel(i)->transform().SetLocalPosition(camel(i)->vPosObj);
  }
  Frames(1);
  camel(0)->AddPuntos(60);
  camel(0)->transform().SetLocalPosition(camel(0)->vPosObj);
  Frames(3);
  EXPECT_EQ(booth->ObtPuntos(), 5);
  EXPECT_EQ(Prefs::GetInt("record_camellos", -1), 3);
  Frames(2);
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Record")->GetComponent<Label>()->text, "3.º");
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Record/Caption")->GetComponent<Label>()->text, "Mejor puesto");
  GameManager::Instance->language_ = Texts::EN;
}

TEST_F(Camellos, AGoodPlayerWinsSomeRacesEachOverInUnderTwoMinutes) {
  int wins = 0;
  frameDt = 1.0 / 30;  // coarser frames keep ten races quick; the physics still steps every 0.02 s
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    Random::InitState(seed);
    Enter();
    double start = Time::timeAsDouble();
    int rolls = PlayRace(200);
    ASSERT_TRUE(booth->terminando) << "seed " << seed;
    double t = Time::timeAsDouble() - start;
    std::printf("seed %u: place %d after %.0f s, %d rolls\n", seed, booth->ObtPuntos(), t, rolls);
    wins += booth->ObtPuntos() == 1;
    EXPECT_GT(t, 22) << "no race ends before the camel can walk to its finish";
    EXPECT_LT(t, 130);
  }
  std::printf("bot won %d of 10\n", wins);
  EXPECT_GE(wins, 2);
}

TEST_F(Camellos, TheScreenSaysWaitWhileTheBallIsAwayUntilItIsBackInTheTrough) {
  Enter();
  GameObject* sign = engine.FindPath("CamelHud/Wait");
  ASSERT_NE(sign, nullptr);
  EXPECT_FALSE(sign->activeSelf()) << "the ball waits to be taken";
  Roll(0, 4);
  Frames(20);
  EXPECT_TRUE(sign->activeSelf()) << "rolling";
  bool sawBack = false;
  for (int f = 0; f < 60 * 12 && !sawBack; ++f) {
    Frames(1);
    if (ball->cogible) sawBack = true;
    if (!sawBack) ASSERT_TRUE(sign->activeSelf()) << "frame " << f << ": away, and the sign went";
  }
  ASSERT_TRUE(sawBack) << "the ball came back";
  Frames(1);
  EXPECT_FALSE(sign->activeSelf());
  auto* code = sign->GetComponentInChildren<SetText>(true);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->textCode, "camellos_wait");
}

TEST_F(Camellos, AnIdlePlayersRaceWaitsForThePlayersCamel) {
  Enter();
  // Three minutes of nobody playing, in coarse frames.
  for (int f = 0; f < 3 * 60 * 3; ++f) engine.Frame(1.0 / 3);
  // The four computer camels are in and the race still goes on: without points the player's camel
  // stays at the start, and its arrival is what ends the race.
  EXPECT_FALSE(booth->terminando);
  EXPECT_FALSE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  for (int i = 1; i < 5; ++i) {
    EXPECT_TRUE(camel(i)->enMeta) << i;
    EXPECT_FALSE(camel(i)->footsteps()->isPlaying()) << i;
  }
  EXPECT_EQ(camel(0)->puntosAct, 0);
  EXPECT_TRUE(BallReady());
}

// Tuning aid, run by hand: how often a fixed straight drag repeated on a clock wins, by its length, and
// what each roll scores; then the good player of the play test.
TEST_F(Camellos, DISABLED_Survey) {
  frameDt = 1.0 / 30;
  for (float inches : {0.6f, 0.8f, 1.0f, 1.2f, 1.5f, 2.0f}) {
    int wins = 0, races = 20;
    std::map<int, int> points;
    for (uint32_t seed = 1; seed <= uint32_t(races); ++seed) {
      Random::InitState(seed);
      Enter();
      double next = Time::timeAsDouble() + 1;
      float before = camel(0)->puntosAct;
      for (int f = 0; f < int(200 / frameDt) && !booth->terminando; ++f) {
        if (Time::timeAsDouble() >= next && !finger->busy()) {
          points[int(camel(0)->puntosAct - before)]++;
          before = camel(0)->puntosAct;
          glm::vec2 p = BallOnScreen();
          std::vector<glm::vec2> path{p};
          for (int i = 1; i <= 6; ++i) path.push_back(p + glm::vec2(0, inches * Screen::dpi() * float(i) / 6));
          finger->Play(path);
          next += 6.5;
        }
        engine.Frame(frameDt);
      }
      wins += booth->terminando && booth->ObtPuntos() == 1;
    }
    std::printf("fixed %.1f in drag every 6.5 s: won %d of %d; points a roll:", inches, wins, races);
    for (auto [pt, n] : points) std::printf(" %d:%d", pt, n);
    std::printf("\n");
  }
  int wins = 0, second = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Random::InitState(seed);
    Enter();
    PlayRace(200);
    wins += booth->terminando && booth->ObtPuntos() == 1;
    second += booth->terminando && booth->ObtPuntos() == 2;
  }
  std::printf("gate watcher won %d of 20, second %d\n", wins, second);
}
