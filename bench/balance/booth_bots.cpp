// The decent players, one per booth, and the table that names them. A decent player is a first-timer who
// has read the tutorial: human reaction times, a thumb's pace, and an aim that is good but not exact.
// A new booth adds its bot here and one line to the table at the bottom.
#include <algorithm>
#include <cmath>

#include "../../tests/common/dart_aim.h"
#include "bot.h"
#include "booths/aiming/boxing.h"
#include "booths/aiming/penalty.h"
#include "booths/aiming/shooting_gallery.h"
#include "booths/aiming/tin_can_alley.h"
#include "booths/aiming/whack_a_mole.h"
#include "booths/throwing/balloon.h"
#include "booths/throwing/camel_race.h"
#include "booths/throwing/dart.h"
#include "booths/throwing/darts.h"
#include "booths/throwing/skee_ball.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

using namespace jp;

namespace balance {
namespace {

float SignedDegrees(float a) { return a > 180 ? a - 360 : a; }

// Whack-a-mole: presses a mole once it has been up for a reaction time, one press at a time at a thumb's
// pace; leaves carrots and cats alone.
class MolePlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoTopos*>(kit.booth);
    double now = kit.Now();
    if (upSince_.size() != booth->lAgujeros.size()) upSince_.assign(booth->lAgujeros.size(), -1);
    Ctrl_AgujeroTopo* target = nullptr;
    for (size_t i = 0; i < booth->lAgujeros.size(); ++i) {
      Ctrl_AgujeroTopo* h = booth->lAgujeros[i].get();
      bool moleUp = h && h->gameObject()->activeInHierarchy() && !h->escondiendose && h->goTopo->activeSelf();
      if (!moleUp) upSince_[i] = -1;
      else if (upSince_[i] < 0) upSince_[i] = now + std::max(0.3f, 0.45f + N(0.08f));
      if (moleUp && now >= upSince_[i] && !target) target = h;
    }
    if (!target || kit.Busy() || now - last_ < 0.35) return;
    // The centre of the figure's press area, where the thumb comes down.
    glm::vec3 c = target->transform().TransformPoint(glm::vec3(0, 0.62f, -0.1f));
    kit.Tap(kit.OnScreen(c) + glm::vec2(N(12), N(12)));
    last_ = now;
  }

private:
  std::vector<double> upSince_;
  double last_ = -1;
};

// Boxing: presses about six times a second while charging, then stops the needle as it nears the centre,
// a little early or late.
class PunchPlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoBoxeo*>(kit.booth);
    GameObject* button = kit.engine.FindPath("BoxHud/PunchButton");
    auto at = button ? kit.ScreenPointOf(button) : std::nullopt;
    if (!at || kit.Busy()) return;
    double now = kit.Now();
    using Phase = Ctrl_JuegoBoxeo::Phase;
    if (booth->phase() == Phase::Waiting || booth->phase() == Phase::Charging) {
      if (now >= next_) {
        kit.Tap(*at + glm::vec2(N(15), N(15)));
        next_ = now + std::max(0.11f, 0.16f + N(0.03f));
      }
      return;
    }
    if (booth->phase() != Phase::Needle) return;
    // Seen on screen: where the needle is and which way it goes; the press lands a reaction after the
    // decision, so the player decides when the needle will be at the centre a moment later.
    float x = booth->goAguja->transform().localPosition().x;
    float v = booth->velXAguja * booth->dirAguja;
    if (std::abs(x + v * (lead_ + 0.05f)) < 25) {
      kit.Tap(*at);
      lead_ = std::max(0.0f, 0.05f + N(0.05f));
    }
  }

private:
  double next_ = 0;
  float lead_ = 0.05f;
};

// Shooting gallery: a drag on the aiming surface that turns the rifle onto where the target will be, then
// the release; about two shots a second, aimed at the rings with an unsteady hand.
class RiflePlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoDisparos*>(kit.booth);
    if (kit.Busy() || kit.Now() < next_ || !booth->camara) return;
    Ctrl_DianaDisparos* d = nullptr;
    for (auto* t : kit.All<Ctrl_DianaDisparos>())
      if (t->activa) d = t;
    if (!d) return;
    float x = d->transform().localPosition().x;
    if (x < booth->posXMin + 0.3f || x > booth->posXMax - 0.3f) return;
    float mass = booth->pfDisparo->GetComponent<Rigidbody>()->mass;
    float pelletSpeed = 4000 * Time::fixedDeltaTime() / mass;
    Transform& cam = booth->camara->transform();
    Transform* rail = d->transform().parent();
    glm::vec3 p = d->transform().localPosition();
    // The stroke: press, two steps of turning, release; the pellet then flies.
    float lead = 4.0f / 60 + glm::length(rail->TransformPoint(p) - cam.position()) / pelletSpeed;
    float tx = p.x + d->velX * d->fDir * lead;
    if (tx > booth->posXMax) tx = 2 * booth->posXMax - tx;
    if (tx < booth->posXMin) tx = 2 * booth->posXMin - tx;
    glm::vec3 target = rail->TransformPoint({tx + N(0.14f), p.y + 0.45f + N(0.14f), p.z});
    glm::vec3 dir = target - cam.position();
    float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    float pitch = -glm::degrees(std::atan2(dir.y, std::hypot(dir.x, dir.z)));
    glm::vec3 a = cam.localEulerAngles();
    float k = 30.0f / Screen::dpi();
    glm::vec2 turn((yaw - SignedDegrees(a.y)) / k, -(pitch - SignedDegrees(a.x)) / k);
    glm::vec2 start(Screen::width() * 0.5f, Screen::height() * 0.45f);
    kit.Drag(start, start + turn * 3.0f / 2.0f, 3);
    next_ = kit.Now() + U(0.45f, 0.7f);
  }

private:
  double next_ = 0;
};

// Tin cans: turns to the tower with a drag on the tent when it is off to one side, then throws at a
// standing gold can (any standing can once those are down) with a drag from the ball, aimed from the
// throw it has learnt, with some scatter at the target.
class CanPlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoTarros*>(kit.booth);
    waited_ = booth->pfBola->activeSelf() ? waited_ + 1 : 0;
    if (waited_ < 24 || kit.Busy() || booth->ControlPhase() != Ctrl_JuegoTarros::Phase::Buttons ||
        !booth->CurrentTower())
      return;
    Ctrl_Tarro* aim = nullptr;
    for (auto* c : booth->CurrentTower()->GetComponentsInChildren<Ctrl_Tarro>())
      if (!c->KnockedOver() && (!aim || (c->gold && !aim->gold) ||
                                 (c->gold == aim->gold && c->transform().position().y < aim->transform().position().y)))
        aim = c;
    if (!aim) return;
    Camera* cam = booth->camara.get();
    glm::vec3 t = aim->transform().position(), c = cam->transform().position();
    float want = glm::degrees(std::atan2(t.x - c.x, t.z - c.z));
    float yaw = SignedDegrees(cam->transform().localEulerAngles().y);
    glm::vec2 s = kit.OnScreen(t);
    waited_ = 0;
    if (s.x < Screen::width() * 0.15f || s.x > Screen::width() * 0.85f) {
      if (auto from = TentPoint(kit)) {
        float dx = (want - yaw) * Screen::dpi() / 30;
        kit.Drag(*from, *from + glm::vec2(dx * 8 / 7, 0), 8);
      }
      return;
    }
    ThrowAt(kit, booth, t + glm::vec3(N(0.12f), N(0.1f), 0));
  }

private:
  std::optional<glm::vec2> TentPoint(Kit& kit) {
    Camera* cam = Camera::main();
    for (float fy : {0.75f, 0.8f, 0.7f, 0.85f})
      for (float fx : {0.5f, 0.3f, 0.7f}) {
        glm::vec2 p(fx * Screen::width(), fy * Screen::height());
        Ray r = cam->ScreenPointToRay(p);
        RaycastHit hit;
        if (Physics::Raycast(r.origin, r.direction, hit) && hit.collider &&
            hit.collider->gameObject()->GetComponent<Ctrl_SuperficiePulsar>())
          return p;
      }
    (void)kit;
    return std::nullopt;
  }
  // The drag that sends the ball to target under gravity: the throw's force over one step, then a flight.
  void ThrowAt(Kit& kit, Ctrl_JuegoTarros* booth, glm::vec3 target) {
    Camera* cam = booth->camara.get();
    glm::vec3 p0 = booth->pfBola->transform().position();
    float m = booth->pfBola->GetComponent<Rigidbody>()->mass;
    glm::vec3 fwd = cam->transform().forward();
    float dt = Time::fixedDeltaTime(), g = -Physics::gravity().y;
    float vz = 1500 * dt / m * fwd.z;
    float t = (target.z - p0.z) / vz;
    float vx = (target.x - p0.x) / t, vy = (target.y - p0.y + 0.5f * g * t * t) / t;
    glm::vec2 inches((vx * m / dt - 1500 * fwd.x) / 400, (vy * m / dt - 1500 * fwd.y) / 400);
    glm::vec2 from = kit.OnScreen(p0);
    kit.Drag(from, from + inches * Screen::dpi(), 6);
  }

  int waited_ = 0;
};

// Penalty: a moment after the ball is back, kicks at a bonus target the keeper will not be in front of,
// otherwise at the side of the goal away from where the keeper is heading, by a drag towards where that
// shows on screen.
class KickPlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoPortero*>(kit.booth);
    // The keeper as seen: where he is and which way he is sliding.
    float keeper = booth->portero ? booth->portero->transform().position().x : 0;
    float v = (keeper - lastKeeper_) / float(Time::deltaTime() > 0 ? Time::deltaTime() : 1.0f / 60);
    lastKeeper_ = keeper;
    waited_ = booth->pfBola->activeSelf() ? waited_ + 1 : 0;
    if (waited_ < wait_ || kit.Busy()) return;
    // Where he will be when the ball gets there, the drag and some 0.6 s of flight later, back off the
    // posts he turns at.
    float there = keeper + v * 0.8f;
    if (there > 0.9f) there = 1.8f - there;
    if (there < -0.9f) there = -1.8f - there;
    glm::vec3 aim(there > 0 ? -1.1f : 1.1f, 0.6f, 7.0f);
    for (auto& t : booth->lGOPuntosExtra)
      if (t && t->activeSelf() && std::abs(t->transform().position().x - there) > 0.8f) aim = t->transform().position();
    aim += glm::vec3(N(0.3f), N(0.2f), 0);
    glm::vec2 from = kit.OnScreen(booth->pfBola->transform().position());
    glm::vec2 dir = glm::normalize(kit.OnScreen(aim) - from);
    kit.Drag(from, from + dir * U(0.9f, 1.1f) * Screen::dpi(), 12);
    waited_ = 0;
    wait_ = I(20, 40);
  }

private:
  int waited_ = 0, wait_ = 24;
  float lastKeeper_ = 0;
};

// Darts: a flick from the dart in hand at a whole gold balloon, its length and bend learnt from where
// earlier darts stuck (the throw's own law stepped as the physics steps it), aimed with some scatter.
class DartPlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoDardos*>(kit.booth);
    waited_ = booth->pfDardo->activeSelf() ? waited_ + 1 : 0;
    if (waited_ < wait_ || kit.Busy()) return;
    Ctrl_Globo* aim = nullptr;
    for (auto& g : booth->lGlobos)
      if (g && g->deOro && !g->burst()) aim = g.get();
    if (!aim) return;
    glm::vec3 t = aim->transform().position() + glm::vec3(N(2.0f), N(2.0f), 0);
    glm::vec2 from = kit.OnScreen(booth->pfDardo->transform().position());
    glm::vec3 rest = booth->pfDardo->transform().position();
    glm::vec2 v = jp::test::DartFlickTo(booth, t, glm::normalize(glm::vec2(t.x - rest.x, 3.0f)));
    kit.Drag(from, from + v * Screen::dpi(), 10);
    waited_ = 0;
    wait_ = I(18, 40);
  }

private:
  int waited_ = 0, wait_ = 24;
};

// Skee-ball: a swipe from the ball in hand at the lit hole, from the swipe it has learnt for each hole, a
// little long or short, left or right.
class SkeePlayer : public Bot {
public:
  void Step(Kit& kit) override {
    auto* booth = static_cast<Ctrl_JuegoSkeeBall*>(kit.booth);
    waited_ = booth->listoDisparar && booth->pfBola->activeSelf() ? waited_ + 1 : 0;
    if (waited_ < wait_ || kit.Busy()) return;
    int aim = 0;
    for (size_t i = 0; i < booth->lDetectores.size() && i < std::size(kSwipes); ++i)
      if (booth->lDetectores[i]->especial) aim = int(i);
    glm::vec2 v = kSwipes[aim] * glm::vec2(1, 1 + N(0.04f)) + glm::vec2(N(0.025f), 0);
    glm::vec2 from = kit.OnScreen(booth->pfBola->transform().position());
    kit.Drag(from, from + v * Screen::dpi(), 12);
    waited_ = 0;
    wait_ = I(20, 40);
  }

private:
  // The swipe (inches over 0.2 s) that rolls into each hole, in the order of the booth's list.
  static constexpr glm::vec2 kSwipes[] = {{0, 1.4f}, {0, 1.05f}, {0, 1.12f}, {-0.14f, 1.95f},
                                          {0.14f, 1.95f}, {0, 0.88f}, {0, 0.75f}};
  int waited_ = 0, wait_ = 24;
};

// Camel race: once the ball is back in the pick-up zone, watches the gate sliding across the board and,
// a reaction after it crosses the middle, slides the ball behind the lane it chooses (mostly the centre,
// where the best holes are) and pushes it up the board at a pace that varies from roll to roll.
class CamelPlayer : public Bot {
public:
  void Step(Kit& kit) override {
    (void)kit.booth;
    if (!path_.empty()) {
      // One point of the finger's path a frame; the last one lets go.
      if (path_.size() == 1) kit.hold.release = true;
      else kit.hold.at = path_.front();
      path_.erase(path_.begin());
      return;
    }
    auto balls = kit.All<Ctrl_PelotaCamellos>();
    if (balls.empty()) return;
    Ctrl_PelotaCamellos* ball = balls[0];
    auto* rb = ball->GetComponent<Rigidbody>();
    // Back in the pick-up zone and slow enough to take.
    bool ready = ball->cogible && !ball->moviendoBola() && glm::length(rb->velocity()) < 0.5f;
    still_ = ready && !kit.Busy() ? still_ + 1 : 0;
    GameObject* gate = kit.engine.FindPath("Booth/Gate/Bar");
    float gateX = gate ? gate->transform().localPosition().x : 0;
    bool crossed = !gate || (gateX > 0) != (lastGate_ > 0);
    if (gateX != lastGate_) gateDir_ = gateX > lastGate_ ? 1 : -1;
    lastGate_ = gateX;
    // Half the time it does not wait for the gate.
    if (still_ >= wait_ && (crossed || patient_ == 0) && fireAt_ < 0) {
      fireAt_ = kit.Now() + std::max(0.15f, 0.25f + N(0.06f));
      patient_ = I(0, 4) == 0;
    }
    if (fireAt_ < 0 || kit.Now() < fireAt_) return;
    fireAt_ = -1;
    if (!ready) return;  // the moment has passed: the next crossing
    // The centre column holds the 3, the 9 and the 15; now and then the outer lane the gate moves away
    // from.
    float lane = I(0, 10) < 6 ? 0.0f : -0.66f * float(gateDir_);
    float dx = lane + N(0.12f) - ball->transform().position().x;
    float speed = U(3.5f, 5.0f), d = Screen::dpi();
    glm::vec2 p = kit.OnScreen(ball->transform().position());
    // A sideways slide over 8 frames, then the push up past the top of the drag box.
    path_ = {p};
    for (int i = 1; i <= 8; ++i) path_.push_back(p + glm::vec2(dx * d * float(i) / 8, 0));
    glm::vec2 q = path_.back();
    for (int i = 1; i <= 60; ++i) path_.push_back(q + glm::vec2(0, speed * d * float(i) / 60));
    path_.push_back(path_.back());
    still_ = 0;
    wait_ = I(40, 100);
  }

private:
  std::vector<glm::vec2> path_;
  int still_ = 0, wait_ = 6;
  float lastGate_ = 0;
  int gateDir_ = 1, patient_ = 1;
  double fireAt_ = -1;
};

template <class T>
std::unique_ptr<Bot> Make() {
  return std::make_unique<T>();
}

}  // namespace

const std::vector<BoothPlan>& BoothPlans() {
  static const std::vector<BoothPlan> plans = {
      {"Dardos", Make<DartPlayer>, ScreenPlayerFor("Dardos")},
      {"Boxing", Make<PunchPlayer>, ScreenPlayerFor("Boxing")},
      {"Skeeball", Make<SkeePlayer>, ScreenPlayerFor("Skeeball")},
      {"Disparos", Make<RiflePlayer>, ScreenPlayerFor("Disparos")},
      {"Tarros", Make<CanPlayer>, ScreenPlayerFor("Tarros")},
      {"Portero", Make<KickPlayer>, ScreenPlayerFor("Portero")},
      {"camelRace01", Make<CamelPlayer>, ScreenPlayerFor("camelRace01")},
      {"WachAMole", Make<MolePlayer>, ScreenPlayerFor("WachAMole")},
  };
  return plans;
}

}  // namespace balance
