#include "booths/aiming/shooting_gallery.h"

#include <gtest/gtest.h>

#include "../../common/booth_fixture.h"
#include "../../common/headless_game.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/component_table.h"
#include "audio/audio_manager.h"
#include "frame/game_manager.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/services/scripted_ads.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

namespace {
constexpr double kFrame = 1.0 / 60;

// The player's one finger: goes down, moves and lifts at the frames the test says.
class Finger : public Module {
public:
  std::optional<glm::vec2> down, move;
  bool up = false;
  void PollInput() override {
    if (up) Input::PointerUp(Input::mousePosition());
    up = false;
    if (down) Input::PointerDown(*down);
    if (move) Input::SetPointer(*move);
    down.reset();
    move.reset();
  }
};

// The real booth scene, headless, with the tutorial already seen unless a test says otherwise.
class ShootingGallery : public test::BoothFixture {
protected:
  void SetUp() override {
    StartBooth(11);
    finger = engine.AddModule(std::make_unique<Finger>());
  }
  void TearDown() override {
    Ctrl_JuegoDisparos::Instance = nullptr;
    BoothFixture::TearDown();
  }
  void Enter(bool tutorialSeen = true) {
    LoadBooth(GameManager::disparo, tutorialSeen);
    Frames(2);
    booth = Ctrl_JuegoDisparos::Instance.get();
    ASSERT_NE(booth, nullptr);
    ASSERT_EQ(booth->lPFDiana.size(), 2u);
  }
  // Live targets (clones), and shots in flight.
  std::vector<Ctrl_DianaDisparos*> Targets() {
    std::vector<Ctrl_DianaDisparos*> out;
    for (Component* c : engine.allComponents())
      if (auto* d = dynamic_cast<Ctrl_DianaDisparos*>(c); d && d->gameObject()->activeInHierarchy()) out.push_back(d);
    return out;
  }
  Ctrl_DianaDisparos* LiveTarget() {
    for (auto* d : Targets())
      if (d->activa) return d;
    return nullptr;
  }
  int Shots() {
    int n = 0;
    for (Component* c : engine.allComponents())
      if (auto* b = dynamic_cast<Ctrl_BalaDianas*>(c); b && b->gameObject()->activeInHierarchy() && !b->destroying()) ++n;
    return n;
  }
  // Effects of the audio manager playing this clip now.
  int Playing(const std::shared_ptr<AudioClip>& clip) {
    int n = 0;
    if (AudioManager* am = AudioManager::Instance.get())
      for (auto& src : am->EffectSources())
        if (src && src->clip == clip) ++n;
    return n;
  }
  // A point of the aiming surface on screen, away from the interface.
  static glm::vec2 Surface() { return {Screen::width() * 0.5f, Screen::height() * 0.45f}; }
  // Turns the camera so its forward points at a world point, as the drag would leave it.
  void AimAt(const glm::vec3& p) {
    glm::vec3 d = p - booth->camara->transform().position();
    float yaw = glm::degrees(std::atan2(d.x, d.z));
    float pitch = -glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z)));
    booth->camara->transform().SetLocalEulerAngles({pitch, yaw, 0});
  }
  // The rail position of the target's ring piece of that many points (its nearest point to the centre).
  static GameObject* Piece(Ctrl_DianaDisparos* d, int points) {
    for (auto& c : d->gameObject()->Find("Pieces")->children())
      if (auto* t = c->GetComponent<Ctrl_TrozoDiana>(); t && t->iPuntos == points) return c.get();
    return nullptr;
  }
  // A world point on the face of a target, `up` metres above its centre.
  static glm::vec3 FacePoint(Ctrl_DianaDisparos* d, float up) { return d->transform().TransformPoint({0, up, 0}); }

  Finger* finger = nullptr;
  Ctrl_JuegoDisparos* booth = nullptr;
};
}  // namespace

TEST_F(ShootingGallery, ReleasesFireOnlyAfterADragThatBeganWithAPressAndAimingStaysWithinItsLimits) {
  Enter();
  // A release with no drag fires nothing.
  finger->down = Surface();
  Frames(1);
  booth->pulsado = false;
  finger->up = true;
  Frames(1);
  EXPECT_EQ(Shots(), 0);

  // The handler called while the pointer is only held starts nothing.
  finger->down = Surface();
  Frames(1);
  booth->pulsado = false;
  Frames(1);
  booth->EmpezarDisparoArrastrar();
  EXPECT_FALSE(booth->pulsado);
  finger->up = true;
  Frames(1);
  EXPECT_EQ(Shots(), 0);

  // A press and release without moving fires once, straight ahead.
  glm::vec3 ahead = booth->camara->transform().forward();
  finger->down = Surface();
  Frames(1);
  EXPECT_TRUE(booth->pulsado);
  finger->up = true;
  Frames(1);
  EXPECT_FALSE(booth->pulsado);
  EXPECT_EQ(Shots(), 1);
  Frames(3);
  for (Component* c : engine.allComponents())
    if (auto* b = dynamic_cast<Ctrl_BalaDianas*>(c); b && b->gameObject()->activeInHierarchy()) {
      EXPECT_GT(glm::dot(glm::normalize(b->GetComponent<Rigidbody>()->velocity()), ahead), 0.999f);
    }

  // Drags, however far, turn within the booth's limits, which keep the view on the gallery yet reach both
  // ends of the rail. (The short drags aim clear of the target and of the next press: a pellet still in
  // flight under it would take that press.)
  float k = 30.0f / Screen::dpi();
  const float yaw = booth->rotYMax, pitch = booth->rotXMax;
  Transform* rail = booth->lPFDiana[0]->transform().parent();
  for (float x : {booth->posXMin, booth->posXMax}) {
    glm::vec3 d = rail->TransformPoint({x, 0, 0}) - booth->camara->transform().position();
    EXPECT_LT(glm::degrees(std::atan2(std::abs(d.x), d.z)), yaw) << "the rail's end at " << x << " can be aimed at";
  }
  struct Case {
    glm::vec2 by;  // pixels
    float tilt, turn;
  } cases[] = {{{0.75f * yaw / k, 0}, 0, 0.75f * yaw}, {{0, 0.9f * pitch / k}, -0.9f * pitch, 0},
               {{4800, 0}, 0, yaw},                 {{-4800, 0}, 0, -yaw},
               {{0, 4800}, -pitch, 0},              {{0, -4800}, pitch, 0},
               {{-4800, 4800}, -pitch, -yaw}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag by " << c.by.x << ", " << c.by.y);
    booth->camara->transform().SetLocalEulerAngles({0, 0, 0});
    finger->down = Surface();
    Frames(1);
    // In two steps of up to a screen's length each, so the second starts at the limit.
    finger->move = Surface() + c.by * 0.5f;
    Frames(1);
    finger->move = Surface() + c.by;
    Frames(1);
    glm::vec3 a = booth->camara->transform().localEulerAngles();
    float tilt = a.x > 180 ? a.x - 360 : a.x, turn = a.y > 180 ? a.y - 360 : a.y;
    EXPECT_NEAR(tilt, c.tilt, 1e-3);
    EXPECT_NEAR(turn, c.turn, 1e-3);
    EXPECT_NEAR(a.z, 0, 1e-3);
    finger->up = true;
    Frames(1);
  }
}

TEST_F(ShootingGallery, RealShotsScoreTheRingTheyHitAddCappedTimeAndBringAFasterTarget) {
  Enter();
  booth->tMax = 20;  // the cases are written for a 20 s clock (the scene's is shorter)
  struct Case {
    float up;  // metres above the face's centre on the red target
    int points;
    float timeBefore, bonus;  // seconds
  } cases[] = {{0.0f, 5, 18.5f, 3}, {0.0f, 5, 10.0f, 3}, {0.25f, 3, 10.0f, 1},
               {0.25f, 3, 19.5f, 1}, {0.46f, 1, 10.0f, 0}, {0.8f, 0, 10.0f, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.up << " m up");
    Frames(100);  // the last target's fall is over and it is gone
    for (auto* d : Targets()) Destroy(d->gameObject());
    Frames(1);
    // A standing red target in the middle of the rail.
    Ctrl_DianaDisparos* red = booth->lPFDiana[0].get();
    ASSERT_EQ(red->gameObject()->name(), "DianaRoja");
    GameObject* go = Instantiate(red->gameObject(), red->gameObject()->parent());
    go->SetActive(true);
    auto* d = go->GetComponent<Ctrl_DianaDisparos>();
    d->fDir = 0;
    Frames(2);
    booth->iPuntos = 10;
    booth->tRestante = c.timeBefore;
    float speed = booth->velDianasAct;
    AimAt(FacePoint(d, c.up));
    booth->Disparar();
    EXPECT_GE(Playing(booth->audio_disparo), 1);
    EXPECT_TRUE(booth->goPartDisparo->activeSelf());
    double t0 = Time::timeAsDouble();
    for (int f = 0; f < 60 && d->activa; ++f) Frames(1);
    float elapsed = float(Time::timeAsDouble() - t0);
    EXPECT_EQ(booth->iPuntos, 10 + c.points);
    EXPECT_EQ(booth->txtPuntos->text, c.points ? std::to_string(10 + c.points) : "0");
    EXPECT_EQ(d->activa, c.points == 0);
    if (c.points) {
      EXPECT_EQ(d->fDir, 0);
      // The bonus lands in the hit frame's physics step, before that frame's clock tick.
      EXPECT_NEAR(booth->tRestante, std::min(c.timeBefore - elapsed + float(kFrame) + c.bonus, 20.0f) - float(kFrame), 1e-3);
      EXPECT_FLOAT_EQ(booth->velDianasAct, speed + 0.3f);
      auto* next = LiveTarget();
      ASSERT_NE(next, nullptr);
      EXPECT_FLOAT_EQ(next->velX, speed);
      // The pop-up over the hit target; the hit heard.
      std::string popped;
      for (auto& ch : engine.FindPath("Hud")->children())
        if (auto* pop = ch->GetComponent<Ctrl_PuntosGanados>(); pop && ch->activeSelf()) popped = pop->txtPuntos->text;
      EXPECT_EQ(popped, "+ " + std::to_string(c.points));
      EXPECT_EQ(Playing(booth->audio_impacto), 1);
      booth->txtPuntos->SetText("0");
    } else {
      EXPECT_NEAR(booth->tRestante, c.timeBefore - elapsed, 1e-3);
      Destroy(go);
    }
  }
}

TEST_F(ShootingGallery, AShotCountsOnlyItsFirstContactAndOnlyOnALiveTarget) {
  Enter();
  Ctrl_DianaDisparos* d = LiveTarget();
  ASSERT_NE(d, nullptr);
  GameObject* wall = engine.FindPath("Gallery/BackWall");
  enum Touch { Wall, Bull, BullOfFallen };
  struct Case {
    std::vector<Touch> touches;
    int points;
  } cases[] = {{{Bull}, 5}, {{Bull, Bull}, 5}, {{Wall, Bull}, 0}, {{BullOfFallen}, 0}, {{BullOfFallen, Bull}, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.touches.size() << " touches, first " << int(c.touches[0]));
    Ctrl_DianaDisparos* live = LiveTarget();
    ASSERT_NE(live, nullptr);
    GameObject* fallenGo = Instantiate(live->gameObject(), live->gameObject()->parent());
    auto* fallen = fallenGo->GetComponent<Ctrl_DianaDisparos>();
    fallen->activa = false;
    GameObject* shot = Instantiate(booth->pfDisparo.get());
    shot->SetActive(true);
    auto* b = shot->GetComponent<Ctrl_BalaDianas>();
    booth->iPuntos = 0;
    for (Touch t : c.touches) {
      Collision hit;
      hit.gameObject = t == Wall ? wall : Piece(t == Bull ? live : fallen, 5);
      ASSERT_NE(hit.gameObject, nullptr);
      b->OnCollisionEnter(hit);
      // Spent: it holds still where it struck and meets nothing more.
      EXPECT_TRUE(shot->GetComponent<Rigidbody>()->isKinematic);
      EXPECT_FALSE(shot->GetComponent<SphereCollider>()->enabled());
      EXPECT_TRUE(b->goPart->activeSelf());
      EXPECT_FALSE(shot->GetComponent<MeshRenderer>()->enabled());
    }
    EXPECT_EQ(booth->iPuntos, c.points);
    EXPECT_EQ(live->activa, c.points == 0);
    Destroy(fallenGo);
    Destroy(shot);
    Frames(1);
  }
}

TEST_F(ShootingGallery, TargetsComeFasterEachTimeAndSlideToAndFroWithinTheRail) {
  Enter();
  for (auto* d : Targets()) Destroy(d->gameObject());
  Frames(1);
  booth->velDianasAct = 3;
  int left = 0, right = 0;
  for (int i = 0; i < 12; ++i) {
    booth->CrearDiana();
    auto targets = Targets();
    Ctrl_DianaDisparos* d = nullptr;
    for (auto* t : targets)
      if (!d || t->sequence() > d->sequence()) d = t;
    EXPECT_FLOAT_EQ(d->velX, 3 + 0.3f * float(i));
    EXPECT_GE(d->transform().localPosition().x, booth->posXMin);
    EXPECT_LE(d->transform().localPosition().x, booth->posXMax);
    EXPECT_EQ(d->transform().localPosition().y, booth->lPFDiana[0]->transform().localPosition().y);
    (d->fDir > 0 ? right : left)++;
    if (i < 11) Destroy(d->gameObject());
    Frames(1);
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // The last one, at 6.3 m/s, over six seconds: turns at both ends and never strays beyond a frame's travel.
  Ctrl_DianaDisparos* d = Targets().back();
  booth->tRestante = 20;
  bool turnedLeft = false, turnedRight = false;
  float was = d->fDir;
  for (int f = 0; f < 360; ++f) {
    Frames(1);
    float x = d->transform().localPosition().x;
    EXPECT_GE(x, booth->posXMin - 6.3f * kFrame - 1e-3);
    EXPECT_LE(x, booth->posXMax + 6.3f * kFrame + 1e-3);
    if (d->fDir != was) (d->fDir < 0 ? turnedLeft : turnedRight) = true;
    was = d->fDir;
  }
  EXPECT_TRUE(turnedLeft);
  EXPECT_TRUE(turnedRight);
}

TEST_F(ShootingGallery, TheClockStopsAtZeroEndsTheBoothOnceAndThenNothingFiresOrTurns) {
  Enter();
  booth->tRestante = 0.04f;
  Frames(3);
  EXPECT_EQ(booth->tRestante, 0.0f);
  EXPECT_FALSE(booth->iniciado);
  EXPECT_TRUE(booth->terminando);
  EXPECT_EQ(booth->barraTiempo->fillAmount, 0.0f);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  Frames(30);
  EXPECT_EQ(booth->tRestante, 0.0f);
  EXPECT_EQ(Prefs::GetInt("partidas_jugadas", 0), 1);  // one end of game

  booth->pulsado = true;
  booth->vPosAnt = glm::vec3(Surface(), 0);
  glm::vec3 before = booth->camara->transform().localEulerAngles();
  Input::SetPointer(Surface() + glm::vec2(200, 100));
  booth->Update();
  EXPECT_EQ(booth->camara->transform().localEulerAngles(), before);
  booth->Disparar();
  EXPECT_EQ(Shots(), 0);
}

TEST_F(ShootingGallery, TicketsFollowTheLadderFromThree) {
  Enter();
  struct Case {
    int points, tickets;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {7, 1}, {8, 2}, {13, 2}, {14, 3}, {21, 4}, {29, 5}, {38, 6}, {48, 7}, {59, 8}};
  for (auto& c : cases) {
    booth->iPuntos = c.points;
    EXPECT_EQ(booth->ObtTickets(), c.tickets) << c.points;
    EXPECT_EQ(booth->ObtPuntos(), c.points);
  }
}

namespace {
// One aimed shot of the bot: press on the aiming surface, one drag step that turns the camera onto where
// the target will be when the pellet gets there, release. `up` is the aim above the face's centre.
bool AimAndShoot(Engine& engine, Finger* finger, Ctrl_JuegoDisparos* booth, Ctrl_DianaDisparos* d, float up,
                 float pelletSpeed) {
  glm::vec2 start{Screen::width() * 0.5f, Screen::height() * 0.45f};
  finger->down = start;
  engine.Frame(kFrame);
  if (!booth->pulsado) return false;
  Transform& cam = booth->camara->transform();
  glm::vec3 p = d->transform().localPosition();
  Transform* rail = d->transform().parent();
  // Lead: the release frame, the frame the force is applied, then the flight; turning at the rail's ends.
  float lead = float(2 * kFrame) + glm::length(rail->TransformPoint(p) - cam.position()) / pelletSpeed;
  float x = p.x + d->velX * d->fDir * lead;
  if (x > booth->posXMax) x = 2 * booth->posXMax - x;
  if (x < booth->posXMin) x = 2 * booth->posXMin - x;
  glm::vec3 target = rail->TransformPoint({x, p.y + up, p.z});
  glm::vec3 dir = target - cam.position();
  float yaw = glm::degrees(std::atan2(dir.x, dir.z));
  float pitch = -glm::degrees(std::atan2(dir.y, std::hypot(dir.x, dir.z)));
  glm::vec3 a = cam.localEulerAngles();
  float tilt = a.x > 180 ? a.x - 360 : a.x, turn = a.y > 180 ? a.y - 360 : a.y;
  float k = 30.0f / Screen::dpi();
  finger->move = start + glm::vec2((yaw - turn) / k, -(pitch - tilt) / k);
  engine.Frame(kFrame);
  finger->up = true;
  engine.Frame(kFrame);
  return true;
}

// A fair player: one shot every half second at a target inside the rail, mostly at the outer rings
// (a sharper aim would keep the clock full for minutes), now and then at the middle.
int Play(Engine& engine, Finger* finger, Ctrl_JuegoDisparos* booth, int& hits) {
  float mass = booth->pfDisparo->GetComponent<Rigidbody>()->mass;
  float pelletSpeed = 4000 * Time::fixedDeltaTime() / mass;
  const float aims[] = {0.0f, 0.47f, 0.47f, 0.25f, 0.47f, 0.47f, 0.47f, 0.9f};
  int shot = 0;
  double last = -1;
  hits = 0;
  for (int f = 0; f < 60 * 200 && !booth->terminando; ++f) {
    Ctrl_DianaDisparos* d = nullptr;
    for (Component* c : engine.allComponents())
      if (auto* t = dynamic_cast<Ctrl_DianaDisparos*>(c); t && t->activa && t->gameObject()->activeInHierarchy()) d = t;
    double now = Time::timeAsDouble();
    float x = d ? d->transform().localPosition().x : 0;
    bool inside = d && x > booth->posXMin + 0.3f && x < booth->posXMax - 0.3f;
    if (inside && now - last >= 0.5) {
      int before = booth->iPuntos;
      AimAndShoot(engine, finger, booth, d, aims[shot++ % 8], pelletSpeed);
      last = now;
      for (int w = 0; w < 30 && d && d->activa && !booth->terminando; ++w) engine.Frame(kFrame);
      if (booth->iPuntos > before) ++hits;
      continue;
    }
    engine.Frame(kFrame);
  }
  std::printf("bot: %d points, %d hits of %d shots in %.0f s\n", booth->iPuntos, hits, shot, Time::timeAsDouble());
  return booth->iPuntos;
}
}  // namespace

TEST_F(ShootingGallery, ABotAimingWithRealDragsPlaysToTheEndAndIsPaidTheLadderAndTheRecord) {
  Enter(false);
  ASSERT_TRUE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(engine.FindPath("Hud/Tutorial/Text")->GetComponent<Label>()->text.substr(0, 20), "Drag to aim the rifl");
  // The tutorial's button, pressed where it is on screen.
  std::optional<glm::vec2> ok = engine.ScreenPointOf(engine.FindPath("Hud/Tutorial/Ok"));
  ASSERT_TRUE(ok.has_value());
  finger->down = *ok;
  Frames(1);
  finger->up = true;
  Frames(40);
  ASSERT_FALSE(engine.FindPath("Hud/Tutorial")->activeInHierarchy());
  ASSERT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(Shots(), 0);  // closing the tutorial is not a shot

  int hits = 0;
  int points = Play(engine, finger, booth, hits);
  ASSERT_TRUE(booth->terminando);
  EXPECT_GT(hits, 25);
  EXPECT_GT(points, 40);
  EXPECT_TRUE(engine.FindPath("Hud/EndScreen")->activeInHierarchy());
  EXPECT_EQ(engine.FindPath("Hud/EndScreen/Points")->GetComponent<Label>()->text, std::to_string(points));
  EXPECT_EQ(GameManager::Instance->ObtNumTickets(), TicketLadder(points, 3, 1));
  EXPECT_EQ(Prefs::GetInt("record_disparo", -1), points);
  EXPECT_EQ(booth->txtPuntos->text, std::to_string(points));
}
