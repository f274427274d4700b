// No booth tells its marked pieces (gold balloons and cans, the special skee-ball hole, the cat among the
// moles, the bonus target) from the others by hue alone: each booth is drawn offscreen through the real
// GL path, the picture is seen as a protanope, a deuteranope and a tritanope would see it (full-severity
// colour matrices in linear light), and every marked piece must still stand apart from every unmarked one.
// Each case runs in its own process (ctest), so each draws with a fresh offscreen context.
#include <gtest/gtest.h>
#include <stb_image.h>

#include "../common/headless_game.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "booths/aiming/boxing.h"
#include "booths/aiming/penalty.h"
#include "booths/aiming/tin_can_alley.h"
#include "booths/aiming/whack_a_mole.h"
#include "booths/throwing/balloon.h"
#include "booths/throwing/darts.h"
#include "booths/throwing/skee_ball.h"
#include "platform/core/random.h"
#include "platform/core/run_options.h"
#include "platform/render/camera.h"
#include "platform/render/install.h"
#include "platform/render/renderers.h"
#include "platform/ui/rect_transform.h"

using namespace jp;

namespace {

// Below this difference two patches read as alike (CIE76 colour difference of their means, plus the
// difference in their lightness spread, which a pattern or an outline gives).
constexpr double kMinDifference = 12;

struct Vision {
  const char* name;
  double m[3][3];
};
// Machado, Oliveira and Fernandes (2009), severity 1.
const Vision kVisions[] = {
    {"protanopia", {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia", {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia", {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// CIELAB (D65) of a linear-light colour.
glm::dvec3 Lab(glm::dvec3 lin) {
  double X = 0.4124 * lin.r + 0.3576 * lin.g + 0.1805 * lin.b;
  double Y = 0.2126 * lin.r + 0.7152 * lin.g + 0.0722 * lin.b;
  double Z = 0.0193 * lin.r + 0.1192 * lin.g + 0.9505 * lin.b;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  double fx = f(X / 0.95047), fy = f(Y), fz = f(Z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  glm::dvec3 At(int x, int y) const {  // screen pixels, origin bottom-left
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(h - 1 - y, 0, h - 1);
    const unsigned char* c = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
  }
};

struct Patch {
  glm::dvec3 mean{0};
  double spread = 0;          // standard deviation of L*
};

// A square patch around a screen point, seen through a vision matrix (null: as drawn).
Patch Look(const Picture& pic, glm::vec2 centre, int radius, const Vision* v) {
  std::vector<glm::dvec3> labs;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      glm::dvec3 s = pic.At(int(centre.x) + dx, int(centre.y) + dy);
      glm::dvec3 lin(ToLinear(s.r), ToLinear(s.g), ToLinear(s.b));
      if (v) {
        glm::dvec3 o;
        for (int i = 0; i < 3; ++i) o[i] = std::clamp(v->m[i][0] * lin.r + v->m[i][1] * lin.g + v->m[i][2] * lin.b, 0.0, 1.0);
        lin = o;
      }
      labs.push_back(Lab(lin));
    }
  Patch p;
  for (auto& l : labs) p.mean += l;
  p.mean /= double(labs.size());
  for (auto& l : labs) p.spread += (l.x - p.mean.x) * (l.x - p.mean.x);
  p.spread = std::sqrt(p.spread / double(labs.size()));
  return p;
}

double Difference(const Patch& a, const Patch& b) { return glm::length(a.mean - b.mean) + std::abs(a.spread - b.spread); }

// What a case shows: the marked pieces and the unmarked ones, with the patch radius in pixels.
struct Pieces {
  std::vector<GameObject*> marked, unmarked;
  std::vector<glm::vec2> markedAt, unmarkedAt;  // screen points of pieces that are no objects (bar zones)
  int radius = 10;
};

// The zones of a needle bar, as screen points across its rectangle: the best zone (its centre) is the
// marked one, a point inside each other zone the unmarked ones. Fractions of the bar's width.
void BarZones(GameObject* bar, std::initializer_list<float> others, Pieces& p) {
  bar->SetActive(true);
  UIRect r = bar->GetComponent<RectTransform>()->screenRect();
  const glm::vec2 o(Screen::areaOrigin());  // the game area's pixels in the whole screen's
  auto at = [&](float f) { return o + glm::vec2(r.min.x + f * r.size.x, r.min.y + 0.5f * r.size.y); };
  p.markedAt.push_back(at(0.5f));
  for (float f : others) p.unmarkedAt.push_back(at(f));
  p.radius = std::max(2, int(r.size.y * 0.25f));
}

struct Case {
  const char* name;  // of the test
  const char* scene;
  const char* booth;  // tutorial key
  // Called once the booth runs: arranges the picture and names the pieces (seconds later it is taken).
  std::function<Pieces(Engine&)> arrange;
};

template <class T>
std::vector<T*> All(Engine& e) {
  std::vector<T*> out;
  for (auto& r : e.roots())
    for (T* t : r->GetComponentsInChildren<T>()) out.push_back(t);
  return out;
}

// A patch radius chosen on a game area 1170 pixels high, at the game area's height now (the banner's
// strip makes it smaller).
int Scaled(int pixels) { return std::max(2, int(std::lround(float(pixels) * float(Screen::height()) / 1170))); }

// Where an object is drawn in the screenshot (the whole screen, the banner's strip included).
glm::vec2 OnScreen(GameObject* o) {
  glm::vec3 p = Camera::main()->WorldToScreenPoint(o->transform().position());
  return glm::vec2(p) + glm::vec2(Screen::areaOrigin());
}

const Case kCases[] = {
    {"GoldBalloons", "Dardos", "dardos",
     [](Engine& e) {
       Pieces p;
       p.radius = Scaled(16);
       for (auto* g : All<Ctrl_Globo>(e)) (g->deOro ? p.marked : p.unmarked).push_back(g->gameObject());
       return p;
     }},
    {"SpecialHole", "Skeeball", "skeeball",
     [](Engine& e) {
       Pieces p;
       p.radius = Scaled(12);
       for (auto* d : All<Ctrl_DetectorSkeeBall>(e))
         if (d->mrObjeto) (d->especial ? p.marked : p.unmarked).push_back(d->mrObjeto->gameObject());
       return p;
     }},
    {"CatAmongMoles", "WachAMole", "topos",
     [](Engine&) {
       auto* booth = Ctrl_JuegoTopos::Instance.get();
       booth->StopAllRoutines();
       for (auto& h : booth->lAgujeros) {
         h->StopAllRoutines();
         h->activo = h->escondiendose = false;
         h->gameObject()->SetActive(false);
       }
       // A cat between two moles, up long enough to be seen.
       Pieces p;
       p.radius = Scaled(18);
       for (int i = 0; i < 3; ++i) {
         Ctrl_AgujeroTopo* h = booth->lAgujeros[size_t(3 + i)].get();
         h->SetTipo(i == 1 ? Ctrl_AgujeroTopo::gato : Ctrl_AgujeroTopo::topo);
         h->tEsconderse = 100;
         (i == 1 ? p.marked : p.unmarked).push_back(i == 1 ? h->goGato.get() : h->goTopo.get());
       }
       return p;
     }},
    {"GoldCans", "Tarros", "tarros",
     [](Engine& e) {
       // Turn the camera onto the tower (its place along the shelf is drawn at random).
       auto* booth = Ctrl_JuegoTarros::Instance.get();
       Pieces p;
       for (auto* t : All<Ctrl_Tarro>(e)) (t->gold ? p.marked : p.unmarked).push_back(t->gameObject());
       if (p.marked.empty()) return p;
       Transform& cam = booth->camara->transform();
       float best = 1e9f, bestYaw = 0;
       for (float yaw = -40; yaw <= 40; yaw += 1) {
         cam.SetLocalEulerAngles({0, yaw, 0});
         float dx = std::abs(OnScreen(p.marked[0]).x - float(Screen::fullWidth()) / 2);
         if (dx < best) best = dx, bestYaw = yaw;
       }
       cam.SetLocalEulerAngles({0, bestYaw, 0});
       // The patch: most of a can's face as the camera shows it (the view and the tower's place vary).
       GameObject* can = p.marked[0];
       glm::vec3 side = can->transform().right() * 0.28f * can->transform().lossyScale().x;
       float half = std::abs(OnScreen(can).x - glm::vec2(Camera::main()->WorldToScreenPoint(can->transform().position() + side)).x);
       p.radius = std::max(3, int(half * 0.6f));
       return p;
     }},
    {"BonusTarget", "Portero", "portero",
     [](Engine&) {
       // A bonus target up: it must stand apart from the net around it.
       auto* booth = Ctrl_JuegoPortero::Instance.get();
       Pieces p;
       p.radius = Scaled(14);
       GameObject* t = booth->lGOPuntosExtra[0].get();
       t->SetActive(true);
       p.marked.push_back(t);
       return p;
     }},
    {"PunchScale", "Boxing", "boxeo",
     [](Engine& e) {
       Pieces p;
       BarZones(All<Ctrl_JuegoBoxeo>(e)[0]->marcadorHorizontal.get(), {70 / 800.0f, 190 / 800.0f, 290 / 800.0f}, p);
       return p;
     }},
    {"ShotBar", "Tarros", "tarros",
     [](Engine&) {
       Pieces p;
       GameObject* panel = Ctrl_JuegoTarros::Instance->goBarraHorizontal.get();  // the needle's panel
       panel->SetActive(true);
       BarZones(panel->Find("Bar"), {60 / 512.0f, 140 / 512.0f, 200 / 512.0f}, p);
       return p;
     }},
};

class ColourCues : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ColourCues, MarkedPiecesStandApartInEveryKindOfColourBlindness) {
  const Case& c = GetParam();
  // Named by case, not scene: two cases draw the tin cans and ctest runs them side by side.
  const std::string shot = ::testing::TempDir() + "jp_colour_" + c.name + ".png";
  std::remove(shot.c_str());
  test::StartHeadlessServices();
  Random::InitState(3);  // the same draws (towers, gold balloons, special hole) whatever ran before
  RunOptions o;
  o.headless = true;
  o.root = JP_SOURCE_ROOT;
  o.screenshot = shot;
  o.screenshotAt = 1.5;
  SetOptions(o);
  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  std::string err;
  ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
  loader.Install(engine);
  InstallModules(engine, o);
  SecurePrefs::SetInt(std::string("tuto_") + c.booth, 1);
  ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(c.scene), err)) << err;
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  Pieces pieces = c.arrange(engine);
  for (int i = 0; i < 120 && !ScreenshotDone(); ++i) engine.Frame(1.0 / 60);
  ASSERT_TRUE(ScreenshotDone());
  ASSERT_FALSE(pieces.marked.empty() && pieces.markedAt.empty()) << "nothing marked to look at";

  Picture pic;
  int n = 0;
  unsigned char* data = stbi_load(shot.c_str(), &pic.w, &pic.h, &n, 4);
  ASSERT_NE(data, nullptr) << shot;
  pic.px.assign(data, data + size_t(pic.w) * size_t(pic.h) * 4);
  stbi_image_free(data);

  // The unmarked neighbours of a lone marked piece (the bonus target) are the patches around it.
  std::vector<glm::vec2> others = pieces.unmarkedAt, marks = pieces.markedAt;
  for (GameObject* u : pieces.unmarked) others.push_back(OnScreen(u));
  for (GameObject* m : pieces.marked) marks.push_back(OnScreen(m));
  if (pieces.unmarked.empty())
    for (GameObject* m : pieces.marked)
      for (glm::vec2 d : {glm::vec2(-3, 0), glm::vec2(3, 0), glm::vec2(0, 3), glm::vec2(0, -3)})
        others.push_back(OnScreen(m) + d * float(pieces.radius));

  for (const Vision* v : {static_cast<const Vision*>(nullptr), &kVisions[0], &kVisions[1], &kVisions[2]}) {
    SCOPED_TRACE(v ? v->name : "as drawn");
    double least = 1e9;
    for (glm::vec2 at : marks) {
      ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < pic.w && at.y < pic.h) << "a marked piece is off the screen";
      Patch pm = Look(pic, at, pieces.radius, v);
      for (glm::vec2 u : others) least = std::min(least, Difference(pm, Look(pic, u, pieces.radius, v)));
    }
    std::printf("%s, %s: least difference %.1f\n", c.scene, v ? v->name : "as drawn", least);
    EXPECT_GE(least, kMinDifference);
  }
  test::StopHeadlessServices();
}

INSTANTIATE_TEST_SUITE_P(Booths, ColourCues, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
