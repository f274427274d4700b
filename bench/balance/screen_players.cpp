// The screen-only players, one per booth: a first-timer who has read the tutorial and plays from what the
// screen shows (bench/player/screen_view.h), with a person's hand (bench/player/human.h): reaction times,
// scattered aim, natural flicks, uneven frames. What it learns comes only from its own earlier throws in the
// same game: where a throw was seen to end up against where it was meant to go.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "../player/human.h"
#include "../player/screen_view.h"
#include "bot.h"

using namespace jp;
using player::Gesture;
using player::ScreenView;
using player::Sighting;
using player::Track;

namespace balance {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

class ScreenBot : public Bot {
public:
  void Seed(unsigned seed) override {
    Bot::Seed(seed);
    human_.Seed(seed * 7919u + 17u);
  }
  double FrameSeconds() override { return human_.FrameSeconds(); }
  void Step(Kit& kit) final {
    ScreenView view(kit.engine);
    Play(kit, view);
  }

protected:
  virtual void Play(Kit& kit, ScreenView& view) = 0;
  player::Human human_;
};

// What a thrower has learnt of its own flicks: how much longer than its first feeling to flick, and how far
// to turn the flick, corrected by a share of each miss it saw.
struct FlickSense {
  float lengthScale = 1, turn = 0;

  // The flick meant to send a throw from `from` to `target`, both on screen: baseInches is how long the
  // player first feels a flick to the middle of the screen should be.
  Gesture Plan(player::Human& h, glm::vec2 from, glm::vec2 target, float baseInches, double seconds, float dpi,
               float screenHeight) {
    glm::vec2 d = target - from;
    float dist = std::max(1.0f, glm::length(d));
    glm::vec2 dir = d / dist;
    glm::vec2 turned(std::cos(turn) * dir.x - std::sin(turn) * dir.y, std::sin(turn) * dir.x + std::cos(turn) * dir.y);
    float inches = std::clamp(baseInches * lengthScale * dist / (0.5f * screenHeight), 0.4f, 3.2f);
    return h.Flick(from, turned * inches * dpi, seconds, dpi);
  }
  // The throw meant for target was seen to get as far as `reached`.
  void Learn(glm::vec2 from, glm::vec2 target, glm::vec2 reached) {
    glm::vec2 d = target - from, l = reached - from;
    float dist = glm::length(d);
    if (dist < 1) return;
    glm::vec2 dir = d / dist;
    float along = glm::dot(l, dir);
    if (along < 0.1f * dist) lengthScale *= 1.5f;
    else lengthScale *= std::clamp(std::pow(dist / along, 0.7f), 0.6f, 1.6f);
    lengthScale = std::clamp(lengthScale, 0.15f, 4.0f);
    if (glm::length(l) > 1) turn = std::clamp(turn - 0.7f * std::atan2(Cross(dir, l), glm::dot(dir, l)), -0.5f, 0.5f);
  }
};

// Follows the thing just thrown: the sighting of `name` under `parent` that was not there before the throw
// (a clone), or else the thrown object itself; keeps the farthest point up the screen it reached.
class ThrowWatch {
public:
  // near: how close to the hand (pixels) a new sighting must be to be the throw, 0 for anywhere. Where
  // earlier throws still fly or lie about, one coming back into view is not the ball just thrown: that
  // one leaves the hand.
  // at: where the hand was, when self is not drawn yet.
  void Before(const ScreenView& view, const char* parent, const char* name, GameObject* self, float near = 0,
              std::optional<glm::vec2> at = {}) {
    parent_ = parent, name_ = name, self_ = self;
    known_.clear();
    for (auto& s : Candidates(view)) known_.insert(s.object);
    if (self) known_.insert(self);
    hand_ = self ? view.Where(self) : std::nullopt;
    if (!hand_) hand_ = at;
    near_ = near;
    object_ = nullptr;
    top_.reset();
    gone_ = false;
  }
  // Called every frame after the release, for `seconds` of game time; false once it is over.
  bool Watch(const ScreenView& view, double since, double seconds) {
    if (!object_)
      for (auto& s : Candidates(view)) {
        if (known_.count(s.object)) continue;
        if (near_ > 0 && hand_ && glm::distance(s.at, *hand_) > near_) known_.insert(s.object);
        else object_ = s.object;
      }
    if (!object_ && since > 0.1) object_ = self_;
    if (object_) {
      bool still = false;
      for (auto& s : Candidates(view)) still = still || s.object == object_;
      if (!still && object_ != self_) object_ = nullptr, gone_ = true;
    }
    if (object_ && !gone_)
      if (auto p = view.Where(object_); p && (!top_ || p->y > top_->y)) top_ = *p;
    return since < seconds;
  }
  std::optional<glm::vec2> Top() const { return top_; }

private:
  // What might be the thrown thing: objects of its name where it hangs and at the top of the scene.
  std::vector<Sighting> Candidates(const ScreenView& view) const {
    auto out = view.DrawnUnder(parent_, name_);
    if (*parent_)
      for (auto& s : view.DrawnUnder("", name_)) out.push_back(s);
    return out;
  }
  const char *parent_ = "", *name_ = "";
  GameObject *self_ = nullptr, *object_ = nullptr;
  std::set<GameObject*> known_;
  std::optional<glm::vec2> hand_;
  float near_ = 0;
  std::optional<glm::vec2> top_;
  bool gone_ = false;
};

// A thrower that waits for the object in hand to be back and still, picks a target on screen, flicks
// at it and learns from where the throw got to. Darts, skee-ball, camel race, tin cans and the penalty
// differ only in what they look at.
class Thrower : public ScreenBot {
protected:
  struct Setup {
    const char* parent;   // where the object in hand (and its thrown clones) hang
    const char* name;     // its name
    float baseInches;     // first feeling of a flick's length to the middle of the screen
    float minSeconds, maxSeconds;  // a flick's duration
    double watchSeconds;  // how long a throw is followed
    float pickInches = 0; // a new sighting this close to the hand is the throw (0: any new sighting)
  };
  virtual Setup Config() const = 0;
  // Where to throw now, on screen; none to wait.
  virtual std::optional<glm::vec2> Target(Kit& kit, ScreenView& view, glm::vec2 hand) = 0;
  // The object in hand, when the screen shows it ready.
  virtual GameObject* InHand(Kit&, ScreenView& view) {
    for (auto& s : view.DrawnUnder(Config().parent, Config().name))
      if (auto c = view.Centre(s.object); c && (!rest_ || glm::distance(*c, *rest_) < 0.25f * view.Dpi())) return s.object;
    return nullptr;
  }
  // Waits before the next throw once ready (looks, aims), beyond the reaction time.
  virtual double Think() { return human_.Uniform(0.3f, 0.9f); }
  // What leaves the hand when `hand` is thrown.
  virtual GameObject* Thrown(Kit&, GameObject* hand) { return hand; }
  // From seeing `hand` ready to the throw: a reaction and a moment's thought.
  virtual double Lag(GameObject*) { return human_.Reaction() + Think(); }

  void Play(Kit& kit, ScreenView& view) override {
    const Setup c = Config();
    double now = kit.Now();
    if (watching_) {
      if (watch_.Watch(view, now - thrownAt_, c.watchSeconds)) return;
      watching_ = false;
      if (auto top = watch_.Top()) sense_.Learn(from_, aim_, *top);
    }
    GameObject* hand = InHand(kit, view);
    auto at = hand ? view.Centre(hand) : std::nullopt;
    if (!at) {
      readySince_ = -1;
      return;
    }
    // Still: seen in the same place for a moment.
    handTrack_.See(now, *at);
    if (glm::length(handTrack_.Velocity()) > 0.3f * view.Dpi()) {
      readySince_ = -1;
      return;
    }
    if (!rest_) rest_ = *at;
    if (readySince_ < 0) readySince_ = now + Lag(hand);
    if (now < readySince_ || kit.Busy()) return;
    auto target = Target(kit, view, *at);
    if (!target) return;
    aim_ = *target;
    from_ = human_.Aim(*at, 0, 0, view.Dpi());
    double seconds = human_.Uniform(c.minSeconds, c.maxSeconds);
    watch_.Before(view, c.parent, c.name, Thrown(kit, hand), c.pickInches * view.Dpi(), *at);
    kit.gesture->Play(sense_.Plan(human_, from_, aim_, c.baseInches, seconds, view.Dpi(), view.Size().y));
    thrownAt_ = now + seconds;
    watching_ = true;
    readySince_ = -1;
    handTrack_.Clear();
  }

  FlickSense sense_;
  ThrowWatch watch_;
  Track handTrack_;
  std::optional<glm::vec2> rest_;
  glm::vec2 from_{0}, aim_{0};
  double thrownAt_ = 0, readySince_ = -1;
  bool watching_ = false;
};

// Darts: flicks the dart at a whole gold balloon (the starred ones), any whole balloon when none is left.
class ScreenDarts : public Thrower {
  Setup Config() const override { return {"Booth", "Dart", 1.6f, 0.1f, 0.2f, 1.3}; }
  std::optional<glm::vec2> Target(Kit&, ScreenView& view, glm::vec2 hand) override {
    std::vector<glm::vec2> gold, any;
    for (auto& s : view.DrawnUnder("Booth/Balloons")) {
      auto body = view.WhereBody(s.object);
      if (!body) continue;
      (view.Wears(s.object, "gold") ? gold : any).push_back(*body);
    }
    auto& pool = gold.empty() ? any : gold;
    if (pool.empty()) return std::nullopt;
    glm::vec2 t = pool[size_t(human_.Uniform(0, float(pool.size()) - 0.001f))];
    return human_.Aim(t, glm::distance(t, hand), 0, view.Dpi());
  }
};

// Skee-ball: swipes from the ball in hand at the lit hole.
class ScreenSkee : public Thrower {
  Setup Config() const override { return {"Booth", "Ball", 1.5f, 0.12f, 0.22f, 1.8}; }
  std::optional<glm::vec2> Target(Kit&, ScreenView& view, glm::vec2 hand) override {
    for (auto& s : view.DrawnUnder("Effects"))
      if (std::strncmp(s.object->name().c_str(), "Special", 7) == 0)
        return human_.Aim(s.at, glm::distance(s.at, hand), 0, view.Dpi());
    return std::nullopt;
  }
};

// Camel race: once the ball lies still back in the trough, pushes it up the board at a hole, mostly the
// middle ones, now and then the best at the top. A roll meant for a hole behind the sliding gate waits
// until the gate, as the eye follows it, will be out of the ball's way when the ball gets there; how long
// a roll takes to reach the gate it learns from watching its own rolls.
class ScreenCamel : public Thrower {
  Setup Config() const override { return {"Booth", "Ball", 2.0f, 0.15f, 0.3f, 3.0}; }
  GameObject* InHand(Kit& kit, ScreenView& view) override {
    GameObject* ball = kit.engine.FindPath("Booth/Ball");
    auto p = ball ? view.Where(ball) : std::nullopt;
    // Back in the trough at the bottom of the board, below every hole.
    float lowest = 1e9f;
    for (auto& s : view.DrawnUnder("Booth/Holes")) lowest = std::min(lowest, s.at.y);
    if (!p || p->y > lowest - 0.6f * view.Dpi()) return nullptr;
    rest_ = view.Centre(ball);
    return ball;
  }
  std::optional<glm::vec2> Target(Kit& kit, ScreenView& view, glm::vec2 hand) override {
    if (!meant_) {
      std::vector<std::pair<int, glm::vec2>> holes;
      for (auto& s : view.DrawnUnder("Booth/Holes")) {
        auto v = view.Number(s.object->Path() + "/Label");
        if (v) holes.push_back({*v, s.at});
      }
      if (holes.empty()) return std::nullopt;
      std::sort(holes.begin(), holes.end(), [](auto& a, auto& b) { return a.first > b.first; });
      // The best hole one time in four, otherwise one of the middle column.
      glm::vec2 t = holes.front().second;
      if (!human_.Chance(0.25f)) {
        std::vector<glm::vec2> middle;
        for (auto& h : holes)
          if (std::abs(h.second.x - hand.x) < 0.4f * view.Dpi()) middle.push_back(h.second);
        if (!middle.empty()) t = middle[size_t(human_.Uniform(0, float(middle.size()) - 0.001f))];
      }
      meant_ = t;
      waitingSince_ = kit.Now();
    }
    glm::vec2 t = *meant_;
    auto gate = view.Where("Booth/Gate/Bar");
    // Behind the gate: where the roll crosses the gate's line, against where the gate will be by then. A
    // person gives up waiting after a full swing or two.
    if (gate && t.y > gate->y && t.y > hand.y && kit.Now() - waitingSince_ < 6) {
      float across = hand.x + (t.x - hand.x) * (gate->y - hand.y) / (t.y - hand.y);
      float then = gate->x + gateTrack_.Velocity().x * reach_;
      // Clear: the bar's half width and the ball's, as they look on screen, about half an inch.
      if (gateTrack_.Seen().size() < 8 || std::abs(then - across) < 0.45f * view.Dpi()) return std::nullopt;
    }
    meant_.reset();
    return human_.Aim(t, glm::distance(t, hand), 0, view.Dpi());
  }
  void Play(Kit& kit, ScreenView& view) override {
    double now = kit.Now();
    auto gate = view.Where("Booth/Gate/Bar");
    if (gate) gateTrack_.See(now, *gate);
    // The last roll, followed up to the gate's line.
    if (rolledAt_ >= 0 && gate) {
      auto b = view.Where("Booth/Ball");
      if (b && b->y >= gate->y) {
        reach_ = std::clamp(0.5f * reach_ + 0.5f * float(now - rolledAt_), 0.3f, 1.5f);
        rolledAt_ = -1;
      } else if (!b || now - rolledAt_ > 2) {
        rolledAt_ = -1;
      }
    }
    bool before = watching_;
    Thrower::Play(kit, view);
    if (!before && watching_) rolledAt_ = now;
  }
  std::optional<glm::vec2> meant_;
  Track gateTrack_;
  float reach_ = 0.7f;  // seconds from starting a roll to the ball at the gate
  double waitingSince_ = 0, rolledAt_ = -1;
};

// Tin cans: throws from the ball at a standing gold can (a plain one once the gold are down), turning the
// view to the tower first when it stands off to one side.
class ScreenCans : public Thrower {
  Setup Config() const override { return {"Cam", "Ball", 2.0f, 0.15f, 0.3f, 2.0, 1.0f}; }
  std::optional<glm::vec2> Target(Kit& kit, ScreenView& view, glm::vec2 hand) override {
    auto towers = view.DrawnUnder("Towers");
    if (towers.empty()) {
      // Out of view: an arrow on screen shows which way to turn.
      float side = view.Where("TarrosHud/ArrowRight") ? 1.0f : view.Where("TarrosHud/ArrowLeft") ? -1.0f : 0.0f;
      if (side != 0) Turn(kit, view, side * human_.Uniform(0.8f, 1.2f) * view.Dpi());
      return std::nullopt;
    }
    GameObject* tower = towers.back().object;
    glm::vec2 base = towers.back().at;
    if (tower != tower_) first_.clear(), tower_ = tower;
    std::optional<glm::vec2> gold, plain;
    for (auto& ch : tower->children()) {
      auto p = view.Where(ch.get());
      if (!p) continue;
      auto [it, fresh] = first_.emplace(ch.get(), *p - base);
      // Standing: still where it was first seen on its tower (the view may have turned since).
      if (glm::distance(it->second, *p - base) > 0.12f * view.Dpi()) continue;
      auto& slot = view.Wears(ch.get(), "gold") ? gold : plain;
      if (!slot || p->y < slot->y) slot = *p;
    }
    // Nothing seen standing (the tower came down, or it was hard to tell): at the tower, then.
    auto t = gold ? gold : plain ? plain : std::optional<glm::vec2>(base);
    // Off to one side: a drag on the tent above turns the view, as far again as the tower is off centre.
    float w = view.Size().x;
    // Two turns that did not bring it in: the player throws at it where it is.
    if ((t->x < 0.15f * w || t->x > 0.85f * w) && turns_ < 2) {
      ++turns_;
      Turn(kit, view, (t->x - 0.5f * w) * turnPerPixel_);
      return std::nullopt;
    }
    turns_ = 0;
    return human_.Aim(*t, glm::distance(*t, hand), 0, view.Dpi());
  }
  int turns_ = 0;
  // A sideways drag of dx pixels on the tent above, which turns the view.
  void Turn(Kit& kit, ScreenView& view, float dx) {
    glm::vec2 from(human_.Uniform(0.4f, 0.6f) * view.Size().x, human_.Uniform(0.76f, 0.82f) * view.Size().y);
    Gesture g;
    g.times = {0, 0.15, 0.3, 0.35};
    g.points = {from, from + glm::vec2(dx * 0.5f, 0), from + glm::vec2(dx, 0), from + glm::vec2(dx, 0)};
    kit.gesture->Play(g);
  }
  std::map<GameObject*, glm::vec2> first_;
  GameObject* tower_ = nullptr;
  float turnPerPixel_ = 0.3f;
};

// Penalty: kicks at a bonus target the keeper is not near, or else at the side of the goal away from
// where the keeper is heading. It has watched the ball roll back to the spot and kicks as it stops there,
// timed as a person times an arrival it has seen coming rather than after a reaction to it (a press on
// the spot while the ball still rolls is held for it); a kick let go too soon, the ball seen still on the
// spot, teaches it to wait a little longer.
class ScreenKick : public Thrower {
  Setup Config() const override { return {"", "Ball", 1.2f, 0.15f, 0.25f, 0.9, 1.0f}; }
  GameObject* InHand(Kit& kit, ScreenView& view) override {
    // The ball on the spot (kicked balls are clones beside it at the top of the scene), or the one
    // rolling back to it.
    for (const char* path : {"Ball", "ReturningBall"}) {
      GameObject* ball = kit.engine.FindPath(path);
      auto p = ball ? view.Where(ball) : std::nullopt;
      if (p && (!rest_ || glm::distance(*view.Centre(ball), *rest_) <= 0.2f * view.Dpi())) return ball;
    }
    return nullptr;
  }
  std::optional<glm::vec2> Target(Kit&, ScreenView& view, glm::vec2 hand) override {
    auto keeper = view.Where("Goal/Rail/Keeper");
    auto l = view.Where("Goal/PostL"), r = view.Where("Goal/PostR"), bar = view.Where("Goal/Bar");
    if (!keeper || !l || !r || !bar) return std::nullopt;
    float there = keeper->x + keeperTrack_.Velocity().x * 0.8f;
    float width = r->x - l->x;
    glm::vec2 aim(there > 0.5f * (l->x + r->x) ? l->x + 0.2f * width : r->x - 0.2f * width,
                  keeper->y + 0.45f * (bar->y - keeper->y));
    for (auto& s : view.DrawnUnder("Goal/Targets"))
      if (std::abs(s.at.x - there) > 0.3f * width) aim = s.at;
    return human_.Aim(aim, glm::distance(aim, hand), 0, view.Dpi());
  }
  // The ball that flies is the one on the spot, even when the kick began on the one rolling back.
  GameObject* Thrown(Kit& kit, GameObject*) override { return kit.engine.FindPath("Ball"); }
  double Lag(GameObject* hand) override {
    // The ball it watched come back: no reaction to wait for, only the timing's own scatter.
    if (hand && hand->name() == "ReturningBall") return std::max(0.0f, wait_ + human_.Normal(0.05f));
    // The clock runs: it has watched the keeper while the ball was away and kicks as soon as it is
    // back (it waited 0.2 to 0.6 s more, as if it only then looked up).
    return human_.Reaction() + human_.Uniform(0.05f, 0.25f);
  }
  void Play(Kit& kit, ScreenView& view) override {
    double now = kit.Now();
    if (auto k = view.Where("Goal/Rail/Keeper")) keeperTrack_.See(now, *k);
    if (watching_ && now - thrownAt_ > 0.15 && now - thrownAt_ < 0.3 && rest_) {
      GameObject* ball = kit.engine.FindPath("Ball");
      auto c = ball && view.Where(ball) ? view.Centre(ball) : std::nullopt;
      if (c && glm::distance(*c, *rest_) < 0.1f * view.Dpi()) {
        watching_ = false;  // it did not go: nothing to learn from, wait longer next time
        wait_ = std::min(wait_ + 0.1f, 0.4f);
      }
    }
    Thrower::Play(kit, view);
  }
  Track keeperTrack_;
  float wait_ = 0.05f;
};

// Whack-a-mole: presses a mole once it has risen out of its hole, a reaction time after seeing it, one
// press at a time at a thumb's pace; leaves carrots and cats alone.
class ScreenMoles : public ScreenBot {
  void Play(Kit& kit, ScreenView& view) override {
    double now = kit.Now();
    GameObject* target = nullptr;
    glm::vec2 at(0);
    for (auto& hole : view.DrawnUnder("Holes")) {
      GameObject* mole = kit.engine.FindPath(hole.object->Path() + "/Popup/Figures/Topo");
      auto p = mole ? view.WhereBody(mole) : std::nullopt;
      bool up = p && p->y > hole.at.y + 0.12f * view.Dpi();
      auto it = seen_.find(hole.object);
      if (!up) {
        if (it != seen_.end()) seen_.erase(it);
        continue;
      }
      if (it == seen_.end()) it = seen_.emplace(hole.object, now + human_.Reaction()).first;
      if (now >= it->second && (!target || it->second < seen_[target])) target = hole.object, at = *p;
    }
    if (!target || kit.Busy() || now < next_) return;
    glm::vec2 p = human_.Aim(at, glm::distance(at, last_), 0, view.Dpi());
    Gesture tap;
    tap.times = {0, human_.Uniform(0.05f, 0.1f)};
    tap.points = {p, p};
    kit.gesture->Play(tap);
    // The thumb needs longer for a longer reach.
    next_ = now + 0.25 + 0.12 * std::log2(1 + glm::distance(at, last_) / (0.4 * view.Dpi()));
    last_ = at;
    seen_.erase(target);
  }
  std::map<GameObject*, double> seen_;
  glm::vec2 last_{0};
  double next_ = 0;
};

// Boxing: presses the button as fast as a thumb goes while the charge lasts, then watches the needle sweep
// and presses when it will cross the middle of the scale, timing a little early or late; where its stops
// land tells it how much earlier to press the next time.
class ScreenPunch : public ScreenBot {
  void Play(Kit& kit, ScreenView& view) override {
    double now = kit.Now();
    auto button = view.Centre(kit.engine.FindPath("BoxHud/PunchButton"));
    auto needle = view.Where("BoxHud/Scale/Needle"), scale = view.Where("BoxHud/Scale");
    // Where the needle stopped against the middle, along its way, tells how early or late the press was.
    if (stopAt_ >= 0 && needle && scale && now > stopAt_ + 0.3) {
      float off = (needle->x - scale->x) * stopWay_;
      if (std::abs(off) < reach_) late_ = std::clamp(late_ + 0.6f * off / pace_, -0.25f, 0.25f);
      // The scale stays the same from round to round; the needle's pace does not.
      stopAt_ = -1, pace_ = 0;
      needleTrack_.Clear();
    }
    if (!button || kit.Busy()) return;
    if (needle && scale && stopAt_ < 0) {
      needleTrack_.See(now, *needle);
      float dx = scale->x - needle->x;
      reach_ = std::max(reach_, std::abs(dx));
      if (pressAt_ < 0) {
        // The needle's pace as the eye judges it: over a sweep since it last turned, never across a turn
        // (just after one, the last moments would make it look slow); kept once judged.
        auto& seen = needleTrack_.Seen();
        size_t i = seen.size() - 1;
        float way = seen.size() > 1 ? seen[i].second.x - seen[i - 1].second.x : 0;
        while (i > 0 && (seen[i].second.x - seen[i - 1].second.x) * way >= 0) --i;
        turned_ = turned_ || i > 0;
        double span = seen.back().first - seen[i].first;
        if (span > 0.2) pace_ = std::abs(seen.back().second.x - seen[i].second.x) / float(span);
        // Sure of its pace and of where the scale's ends are, the player times the press for the next
        // crossing of the middle it can still meet, a sweep or two ahead when the needle is fast.
        if (pace_ > 1 && way != 0 && turned_) {
          bool toward = dx * way > 0;
          double t = (toward ? std::abs(dx) : 2 * reach_ - std::abs(dx)) / pace_;
          while (t - late_ < 0.3) t += 2 * reach_ / pace_;
          pressAt_ = now + t - late_ + human_.Normal(0.035f + 0.00003f * pace_ / view.Dpi() * 100);
          pressWay_ = (toward ? 1 : -1) * (way > 0 ? 1 : -1);
          // Each later crossing comes the other way.
          for (double c = (toward ? std::abs(dx) : 2 * reach_ - std::abs(dx)) / pace_; c + 1e-6 < t; c += 2 * reach_ / pace_)
            pressWay_ = -pressWay_;
        }
      } else if (now >= pressAt_) {
        Tap(kit, human_.Aim(*button, 0, 0, view.Dpi()));
        pressAt_ = -1;
        stopAt_ = now, stopWay_ = pressWay_;
        next_ = now + 2;
      }
      return;
    }
    if (needle) {
      arrowMoved_ = false, arrowStill_ = -1;
      return;
    }
    needleTrack_.Clear();
    pressAt_ = -1;
    // Charging: as fast as a thumb goes until the gauge's arrow, which rose with the presses, no longer
    // moves at all (the clock has run out and presses do nothing); then the hand rests until the needle.
    auto arrow = view.Where("BoxHud/Gauge/Arrow");
    if (!arrow) return;
    if (lastArrow_ && std::abs(arrow->y - lastArrow_->y) > 0.01f) arrowMoved_ = true, arrowStill_ = -1;
    else if (arrowMoved_ && arrowStill_ < 0) arrowStill_ = now;
    lastArrow_ = *arrow;
    bool spent = arrowStill_ >= 0 && now - arrowStill_ > human_.Reaction();
    if (!spent && now >= next_) {
      Tap(kit, human_.Aim(*button, 0, 0, view.Dpi()));
      next_ = now + std::max(0.1, 0.155 + double(human_.Normal(0.025f)));
    }
  }
  void Tap(Kit& kit, glm::vec2 p) {
    Gesture tap;
    tap.times = {0, human_.Uniform(0.04f, 0.07f)};
    tap.points = {p, p};
    kit.gesture->Play(tap);
  }
  Track needleTrack_;
  float pace_ = 0, reach_ = 0;  // the needle's speed and the scale's half-width as seen, pixels
  bool turned_ = false;         // seen at an end of the scale: where the ends are is known
  float late_ = 0;              // how much earlier than the crossing to press, learnt from its own stops
  float pressWay_ = 0, stopWay_ = 0;  // +1 when the needle is to be met moving right
  double next_ = 0, pressAt_ = -1, stopAt_ = -1;
  std::optional<glm::vec2> lastArrow_;
  bool arrowMoved_ = false;
  double arrowStill_ = -1;
};

// Shooting gallery: holds a finger on the gallery and steers the view until the crosshair sits a little
// ahead of the moving target, as the eye sees it, then lets go to shoot. How far the view turns for a
// finger's travel it learns from watching the target slide while it drags.
class ScreenRifle : public ScreenBot {
  void Play(Kit& kit, ScreenView& view) override {
    double now = kit.Now(), dt = std::max(1e-3, now - lastNow_);
    lastNow_ = now;
    auto cross = view.Where("GalleryHud/Crosshair");
    std::optional<glm::vec2> target;
    for (auto& s : view.DrawnUnder("Gallery/Rail"))
      if (std::strncmp(s.object->name().c_str(), "Diana", 5) == 0) target = s.at;
    if (shotAt_ >= 0) WatchShot(kit, view, cross, target);
    if (!cross || !target) {
      if (kit.hold.holding()) kit.hold.release = true;
      targetTrack_.Clear();
      return;
    }
    if (!kit.hold.holding()) {
      if (kit.Busy()) return;
      targetTrack_.See(now, *target);
      if (now < next_ || targetTrack_.Seen().size() < 10) return;
      speed_ = targetTrack_.Velocity();
      finger_ = glm::vec2(0.5f, 0.4f) * view.Size() + glm::vec2(human_.Normal(20), human_.Normal(20));
      kit.hold.at = finger_;
      lastError_.reset();
      started_ = now;
      lead_ = std::max(0.0f, learnt_ + human_.Normal(0.02f));
      return;
    }
    // What the eye sees now: how far the aim point is off the crosshair, and what the last move did to it.
    glm::vec2 goal = *target + speed_ * lead_;
    glm::vec2 error = goal - *cross;
    if (lastError_ && glm::length(lastMove_) > 2) {
      glm::vec2 seen = (*lastError_ + speed_ * float(dt)) - error;
      float ratio = glm::dot(seen, lastMove_) / glm::dot(lastMove_, lastMove_);
      if (ratio > 0.2f && ratio < 20) ratio_ = 0.8f * ratio_ + 0.2f * ratio;
    }
    lastError_ = error;
    float tolerance = 0.05f * view.Dpi();
    if (glm::length(error) < tolerance || now - started_ > 1.6) {
      if (++steady_ >= 2 || now - started_ > 1.6) {
        kit.hold.release = true;
        shotAt_ = now;
        shotSpeed_ = speed_;
        pelletSeen_ = false;
        scoreBefore_ = view.Text("GalleryHud/Score/Points");
        steady_ = 0;
        next_ = now + human_.Uniform(0.25f, 0.5f);
        targetTrack_.Clear();
      }
      lastMove_ = glm::vec2(0);
      return;
    }
    steady_ = 0;
    // Half the way each glance, no faster than a hand moves.
    // The target's own slide is followed as well, or the crosshair would trail it.
    glm::vec2 move = (0.45f * error + speed_ * float(dt)) / ratio_;
    float most = 6 * view.Dpi() * float(dt);
    if (glm::length(move) > most) move *= most / glm::length(move);
    move += glm::vec2(human_.Normal(0.3f), human_.Normal(0.3f));
    finger_ += move;
    lastMove_ = move;
    kit.hold.at = finger_;
  }
  // After a shot: the pellet flies straight ahead, out from under the crosshair. Where the target stands
  // when it is gone tells a miss's timing: a target past the crosshair wants a longer lead, one short of it
  // a shorter one.
  void WatchShot(Kit& kit, ScreenView& view, std::optional<glm::vec2> cross, std::optional<glm::vec2> target) {
    // The pellet in flight shows under the crosshair (one that hit may stay on a target elsewhere).
    bool flying = false;
    if (cross)
      for (auto& p : view.DrawnUnder("", "Pellet")) flying = flying || glm::distance(p.at, *cross) < 0.03f * view.Dpi();
    pelletSeen_ = pelletSeen_ || flying;
    // Where the target stood as the pellet went out of sight; the score may show a hit a little later.
    if (cross && target && (!pelletSeen_ || flying)) {
      shotTrack_.See(kit.Now(), *target);
      offset_ = *target - *cross;
    }
    bool hit = view.Text("GalleryHud/Score/Points") != scoreBefore_;
    if (!hit && kit.Now() - shotAt_ < 0.8) return;
    float v2 = glm::dot(shotSpeed_, shotSpeed_);
    // A hit tells how long a shot takes to get there; a miss at a target still sliding the same way, on
    // which side of it the shot went.
    if (hit) learnt_ = std::clamp(0.5f * learnt_ + 0.5f * float(kit.Now() - shotAt_), 0.0f, 0.8f);
    else if (pelletSeen_ && v2 > 1 && glm::dot(shotTrack_.Velocity(), shotSpeed_) > 0)
      learnt_ = std::clamp(learnt_ + std::clamp(0.6f * glm::dot(offset_, shotSpeed_) / v2, -0.1f, 0.1f), 0.0f, 0.8f);
    shotTrack_.Clear();
    shotAt_ = -1;
  }

  Track targetTrack_;
  glm::vec2 speed_{0}, shotSpeed_{0}, finger_{0}, lastMove_{0}, offset_{0};
  std::string scoreBefore_;
  double shotAt_ = -1;
  bool pelletSeen_ = false;
  float learnt_ = 0.14f;
  Track shotTrack_;
  std::optional<glm::vec2> lastError_;
  float ratio_ = 2, lead_ = 0.14f;
  double next_ = 0, started_ = 0, lastNow_ = 0;
  int steady_ = 0;
};

// The fixed gesture: every 6.5 s, wherever the ball shows, one straight drag of 1 in up over 0.2 s.
class FixedCamel : public Bot {
public:
  void Step(Kit& kit) override {
    if (kit.Busy() || kit.Now() < next_) return;
    ScreenView view(kit.engine);
    auto p = view.Where("Booth/Ball");
    if (!p) return;
    Gesture g;
    for (int i = 0; i <= 12; ++i) {
      g.times.push_back(0.2 * i / 12);
      g.points.push_back(*p + glm::vec2(0, view.Dpi() * float(i) / 12));
    }
    kit.gesture->Play(g);
    next_ = kit.Now() + 6.5;
  }

private:
  double next_ = 1;
};

template <class T>
std::unique_ptr<Bot> Make() {
  return std::make_unique<T>();
}

}  // namespace

std::unique_ptr<Bot> (*ScreenPlayerFor(const char* scene))() {
  static const std::pair<const char*, std::unique_ptr<Bot> (*)()> players[] = {
      {"Dardos", Make<ScreenDarts>},    {"Boxing", Make<ScreenPunch>},   {"Skeeball", Make<ScreenSkee>},
      {"Disparos", Make<ScreenRifle>},  {"Tarros", Make<ScreenCans>},    {"Portero", Make<ScreenKick>},
      {"camelRace01", Make<ScreenCamel>}, {"WachAMole", Make<ScreenMoles>},
  };
  for (auto& [name, make] : players)
    if (!std::strcmp(name, scene)) return make;
  return nullptr;
}

std::unique_ptr<Bot> FixedCamelDrag() { return std::make_unique<FixedCamel>(); }

}  // namespace balance
