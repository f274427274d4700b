#include "screen_walk.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "../common/headless_game.h"
#include "app/component_table.h"
#include "claw/claw_lobby.h"
#include "frame/end_screen.h"
#include "frame/game_manager.h"
#include "frame/juego.h"
#include "frame/quit_question.h"
#include "platform/core/input.h"
#include "platform/core/scene_manager.h"
#include "platform/overlay/house_overlay.h"
#include "platform/render/rich_text.h"
#include "platform/render/text_measure.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/install.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace jp::test {
namespace {

constexpr double kFrame = 1.0 / 60;
// Long enough for a panel's opening animation to end.
constexpr int kSettle = 45;

// Values that stretch the counters as far as a keen player would.
constexpr int kTickets = 1234567;
constexpr int kRecord = 123456;

// Holds the engine and the visitor by reference, so both must outlive it. No method stops a walk:
// a failed step leaves its message in error_, later steps still run, and Shot no longer calls the
// visitor.
class Walker {
public:
  Walker(Engine& e, std::string scene, const ScreenVisitor& visit) : e_(e), scene_(std::move(scene)), visit_(visit) {}

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e_.Frame(kFrame);
  }
  GameObject* Find(const std::string& path) {
    GameObject* o = e_.FindPath(path);
    // Only the first failure is kept, as later ones may merely follow from it.
    if (!o && error_.empty()) error_ = scene_ + ": no object " + path;
    return o;
  }
  // Presses a button as a tap would, when it can be pressed.
  void Press(const std::string& path) {
    GameObject* o = Find(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b) {
      if (o && error_.empty()) error_ = scene_ + ": " + path + " is no button";
      return;
    }
    // Goes straight to the component without pointer input, so the walk does not depend on where
    // the button lies on the screen.
    b->Click();
  }
  void SetActive(const std::string& path, bool on) {
    if (GameObject* o = Find(path)) o->SetActive(on);
  }
  // The frames run even after an error; only the visit is dropped, so the visitor never gets a
  // screen that the walk reached by a failed step.
  void Shot(const std::string& screen, int settle = kSettle) {
    Frames(settle);
    if (error_.empty()) visit_(e_, scene_, screen);
  }
  template <class T>
  T* FindComponent() {
    for (auto& r : e_.roots())
      if (!r->hidden())
        if (T* t = r->GetComponentInChildren<T>(true)) return t;
    if (error_.empty()) error_ = scene_ + ": no component of the kind the walk needs";
    return nullptr;
  }
  void SpendAllLives() {
    if (!GameManager::Instance) return;
    // The limit of 100 ends the loop even if the count never reaches zero.
    for (int i = 0; i < 100 && GameManager::Instance->ObtNumVidas() > 0; ++i) GameManager::Instance->QuitarVida();
  }
  const std::string& error() const { return error_; }
  const std::string& scene() const { return scene_; }

private:
  Engine& e_;
  std::string scene_;
  const ScreenVisitor& visit_;
  std::string error_;
};

// The steps build on each other: a panel is closed and given frames to go away before the next one
// opens, or the next shot would show both.
void WalkHome(Walker& w) {
  w.Shot("consent", 60);
  w.Press("Consent/Window/Accept");
  w.Shot("title");
  if (auto* q = w.FindComponent<QuitQuestion>()) q->OnBackButton();
  w.Shot("quit-question");
  w.Press("Menu/Quit/Panel/Stay");
  w.Frames(40);
  w.Press("Menu/Play");
  w.Shot("booths");
  w.Press("Menu/SettingsButton");
  w.Shot("settings");
  w.Press("Menu/Settings/Close");
  w.Frames(50);
  if (GameManager::Instance) GameManager::Instance->MostrarSinTickets(true);
  w.Shot("no-tickets");
  w.Press("Services/Popups/NoTickets/Close");
  w.Frames(50);
  if (GameManager::Instance) {
    GameManager::Instance->tUltimoIntersticial = -1000;
    GameManager::Instance->MostrarIntersticial();
  }
  w.Shot("countdown", 30);
  w.Press("Services/Popups/IntersRewarded/Panel/No");
  w.Frames(60);
  // The offer was just declined with No, so the panel is switched on by hand for its shot and off
  // again afterwards.
  w.SetActive("Services/Popups/IntersRewardedPremio", true);
  w.Shot("reward");
  w.SetActive("Services/Popups/IntersRewardedPremio", false);
  // The lives must be gone before the booth is pressed, so that the press brings up the
  // out-of-lives panel. This comes last because the save has no lives after it.
  w.SpendAllLives();
  w.Press("Menu/Booths/dardos");
  w.Shot("no-lives");
}

void WalkBooth(Walker& w) {
  w.Shot("tutorial");
  w.Press("Hud/Tutorial/Ok");
  w.Shot("play", 60);
  // The booths played in rounds show their banner between two.
  bool rounds = w.scene() == "Dardos" || w.scene() == "Boxing" || w.scene() == "Tarros";
  // The search in the initialiser runs whether or not rounds is true, so a booth without a Juego
  // fails the walk here. A null hudRonda only skips the shot.
  if (auto* j = w.FindComponent<Juego>(); rounds && j && j->hudRonda) {
    j->hudRonda->SetActive(true);
    w.Shot("round");
    j->hudRonda->SetActive(false);
  }
  if (w.scene() == "Tarros") {
    w.SetActive("TarrosHud/Needle", true);
    w.Shot("aim");
    w.SetActive("TarrosHud/Needle", false);
  }
  w.Press("Hud/PauseButton");
  w.Shot("pause");
  w.Press("Hud/Pause/Continue");
  w.Frames(2);
  // Ends the game directly instead of playing it out, after two frames in which the press on
  // Continue can act.
  if (auto* j = w.FindComponent<Juego>()) j->Terminar();
  w.Shot("end-rate");
  // The rating invitation stands on the end screen first; answering it leaves the plain end screen
  // for the next shot.
  w.Press("Hud/EndScreen/Rate/No");
  w.Shot("end");
  w.SpendAllLives();
  w.Frames(30);  // the end screen's presses open after a short delay
  w.Press("Hud/EndScreen/Replay");
  w.Shot("no-lives");
}

void WalkClaw(Walker& w) {
  w.Shot("lobby", 60);
  w.Press("Hud/Lobby/VerPremios");
  w.Shot("shelf");
  w.Press("Hud/Lobby/Premios/Cerrar");
  w.Frames(50);
  w.Press("Hud/Lobby/Jugar");
  w.Shot("claw", 60);
  // Each verdict is switched off before the next goes on, so no shot holds two of them. They are
  // shown by hand because the walk does not play the claw.
  for (const char* verdict : {"Lose", "WinPuntos", "WinPeluche"}) {
    w.SetActive(std::string("Hud/") + verdict, true);
    w.Shot(std::string("verdict-") + verdict);
    w.SetActive(std::string("Hud/") + verdict, false);
  }
}

}  // namespace

// The last entry is a scene file, not a name in the build table; WalkScene tells the two apart by
// the ".scene.json" ending.
std::vector<std::string> WalkedScenes() {
  return {"Splash", "Jollyport", "Dardos",      "Boxing",    "Skeeball", "Disparos",
          "Tarros", "Portero",   "camelRace01", "WachAMole", "Gancho",   "demo.scene.json"};
}

bool WalkScene(const std::string& scene, Texts::LanguageCode language, const RunOptions& options,
               const ScreenVisitor& visit, std::string& error) {
  // Failures set ok and fall through instead of returning, so StopHeadlessServices runs on every
  // path.
  bool ok = true;
  {
    // Declared first in the block, so it is destroyed last, after the services have stopped and
    // the loader is gone.
    Engine engine;
    StartHeadlessServices();
    auto& app = static_cast<ScriptedAppInfo&>(Services::App());
    app.SetCountryCode("ES");  // a European country, so the consent window is asked
    // The language, tickets and records are saved before the modules and the scene load, so the
    // first screen can already show them.
    Prefs::SetString("PP_language", Texts::LanguageName(language));
    SecurePrefs::SetInt("numTickets", kTickets);
    for (const char* booth : {"dardos", "boxeo", "skeeball", "disparo", "tarros", "portero", "camellos", "topos"})
      Prefs::SetInt(std::string("record_") + booth, kRecord);
    SceneLoader loader(JP_SOURCE_ROOT);
    loader.Install(engine);
    if (!loader.LoadBuildTable(error)) {
      ok = false;
    } else {
      // A root given by the caller is kept; only an empty one falls back to the source tree.
      RunOptions o = options;
      if (o.root.empty()) o.root = JP_SOURCE_ROOT;
      SetOptions(o);
      InstallModules(engine, o);
      // Needs the build table loaded above. A negative index is an error only for a table name:
      // "demo.scene.json" is loaded as a file instead, under the name "demo" and with index -1.
      int idx = SceneManager::BuildIndexOf(scene);
      bool file = scene.ends_with(".scene.json");
      if (idx < 0 && !file) {
        error = "no scene " + scene + " in the build table";
        ok = false;
      } else if (file ? !engine.LoadSceneEntry({scene.substr(0, scene.find('.')), scene}, -1, error)
                      : !engine.LoadSceneNow(idx, error)) {
        ok = false;
      } else {
        Walker w(engine, scene, visit);
        if (scene == "Splash") w.Shot("splash", 30);
        else if (file) w.Shot("scene", 30);
        else if (scene == "Jollyport") WalkHome(w);
        else if (scene == "Gancho") WalkClaw(w);
        else WalkBooth(w);
        // The walks return nothing, so a missing object or button shows up only here.
        if (!w.error().empty()) {
          error = w.error();
          ok = false;
        }
      }
    }
    StopHeadlessServices();
  }
  return ok;
}

namespace {

// An object counts as being under itself; a null object is under nothing.
bool IsUnder(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

std::string Describe(const std::string& scene, const std::string& screen, Texts::LanguageCode l) {
  return "scene " + scene + ", screen " + screen + ", language " + Texts::LanguageName(l);
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  // A line break is written as a backslash and an n, so that each finding stays on one line of
  // output.
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

std::string Num(float v) {
  std::ostringstream os;
  os << int(std::lround(v));
  return os.str();
}

// An inactive or hidden object ends the search for its whole subtree, while a disabled component
// is left out alone and the children are still visited.
void Collect(GameObject* o, std::vector<Label*>& labels, std::vector<Button*>& buttons) {
  if (!o->activeInHierarchy() || o->hidden()) return;
  for (auto& c : o->components()) {
    if (!c->enabled()) continue;
    if (auto* l = dynamic_cast<Label*>(c.get())) labels.push_back(l);
    if (auto* b = dynamic_cast<Button*>(c.get())) buttons.push_back(b);
  }
  for (auto& ch : o->children()) Collect(ch.get(), labels, buttons);
}

// Whether a press at the button's centre reaches it (nothing drawn over it takes the press first).
bool Reachable(Button* b, const UIRect& r) {
  Graphic* g = RaycastInterface(r.center());
  // The hit may be a picture or label inside the button, so any graphic at or below the button
  // counts.
  return g && IsUnder(g->gameObject(), b->gameObject());
}

// Where the label's text is drawn on screen (pixels): measured at the size it is drawn at, placed by its
// alignment, cut at its rectangle.
UIRect DrawnTextOnScreen(Label* l, RectTransform* rt) {
  UIRect r = rt->rect();
  float size = l->FittedFontSize(r.size, Canvas::scaleFactor());
  // An unwrapped label is measured with width 0, which sets no limit. The result is then cut to
  // the rectangle, because text that is too large is the fit check's business, not the overlap
  // check's.
  glm::vec2 m = MeasureText(LabelRuns(l->text, l->richText, l->bold, l->color, size), l->wrap ? r.size.x : 0);
  m = glm::min(m, r.size);
  // Alignments count row by row from the top left: 5 gives column 2 and row 1, the right edge at
  // middle height. As y grows upwards, row 0 hangs from the rectangle's maximum y.
  int col = int(l->alignment) % 3, row = int(l->alignment) / 3;
  glm::vec2 lo;
  lo.x = col == 0 ? r.min.x : col == 1 ? r.center().x - m.x / 2 : r.max().x - m.x;
  lo.y = row == 0 ? r.max().y - m.y : row == 1 ? r.center().y - m.y / 2 : r.min.y;
  glm::mat3 toScreen = rt->localToScreen();
  glm::vec2 a = glm::vec2(toScreen * glm::vec3(lo, 1)), b = glm::vec2(toScreen * glm::vec3(lo + m, 1));
  // A negative scale can swap the two corners, so the minimum and the absolute difference keep the
  // size positive.
  return {glm::min(a, b), glm::abs(b - a)};
}

// Drawing order of every active interface object: canvases by sorting order, then depth first.
std::map<const GameObject*, std::pair<int, int>> DrawOrder(Engine& e) {
  std::map<const GameObject*, std::pair<int, int>> out;
  int n = 0;
  std::function<void(const GameObject*, int)> walk = [&](const GameObject* o, int layer) {
    if (!o->activeInHierarchy()) return;
    // A nested canvas replaces the layer for its own subtree only, as layer is passed by value.
    if (auto* c = o->GetComponent<Canvas>()) layer = c->sortingOrder;
    // Pairs compare by layer first and then by number, so {1, 3} is drawn after {0, 90}. A parent
    // takes its number before its children, which are drawn over it.
    out[o] = {layer, n++};
    for (auto& ch : o->children()) walk(ch.get(), layer);
  };
  for (auto& r : e.roots()) walk(r.get(), 0);
  return out;
}

float OverlapArea(const UIRect& a, const UIRect& b, float tolerance) {
  float w = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
  float h = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
  // Both sides must exceed the tolerance: an overlap 1 pixel wide and 100 high gives 0 at 1.5. The
  // test also keeps two negative sides, from boxes apart on both axes, from multiplying into a
  // positive area.
  return w > tolerance && h > tolerance ? w * h : 0;
}

}  // namespace

std::vector<std::string> FitProblems(Engine& engine, const std::string& scene, const std::string& screen,
                                     Texts::LanguageCode language) {
  std::vector<std::string> out;
  // Without the font every text would measure as nothing and pass.
  if (MeasureText(LabelRuns("X", false, false, Color{}, 60), 0).y <= 0) {
    out.push_back(Describe(scene, screen, language) + ": the game's font does not open, no text can be measured");
    return out;
  }
  std::vector<Label*> labels;
  std::vector<Button*> buttons;
  for (auto& r : engine.roots()) Collect(r.get(), labels, buttons);
  for (Label* l : labels) {
    auto* rt = l->gameObject()->GetComponent<RectTransform>();
    if (!rt || !rt->canvas() || l->text.empty()) continue;
    glm::vec2 size = rt->rect().size;
    float smallest = l->SmallestFontSize();
    // In reference units and at the pixels of this screen, where small glyphs round differently.
    if (!l->FitsAt(smallest, size) || !l->FitsAt(smallest, size, Canvas::scaleFactor()))
      out.push_back(Describe(scene, screen, language) + ", label " + l->gameObject()->Path() + ": " + Quoted(l->text) +
                    " does not fit " + Num(size.x) + " x " + Num(size.y) + " at size " + Num(smallest));
  }
  struct Control {
    Button* b;
    UIRect r;
  };
  std::vector<Control> controls;
  for (Button* b : buttons) {
    auto* rt = b->gameObject()->GetComponent<RectTransform>();
    if (!rt || !rt->canvas() || !b->IsInteractable()) continue;
    UIRect r = rt->screenRect();
    if (r.size.x <= 0 || r.size.y <= 0 || !Reachable(b, r)) continue;
    // A tap-anywhere control spreads over the whole screen on purpose; what stands on it is meant to.
    if (r.size.x * r.size.y >= 0.9f * float(Screen::width()) * float(Screen::height())) continue;
    controls.push_back({b, r});
  }
  // A pixel of touching edges is no overlap a finger could feel.
  constexpr float kTolerance = 1.5f;
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (OverlapArea(controls[i].r, controls[j].r, kTolerance) > 0)
        out.push_back(Describe(scene, screen, language) + ": controls " + controls[i].b->gameObject()->Path() + " and " +
                      controls[j].b->gameObject()->Path() + " overlap");
  // A text that runs under a control it does not belong to is hidden by it or hides it - unless one of the
  // two lies under a panel drawn between them (a panel's control over a covered screen).
  auto order = DrawOrder(engine);
  struct Cover {
    const GameObject* o;
    UIRect r;
  };
  std::vector<Cover> covers;
  for (auto& [o, _] : order)
    if (auto* img = o->GetComponent<Image>(); img && img->enabled() && img->color.a >= 0.5f)
      if (auto* rt = o->GetComponent<RectTransform>(); rt && rt->canvas()) covers.push_back({o, rt->screenRect()});
  auto coveredBetween = [&](const GameObject* below, const UIRect& what, const GameObject* above) {
    for (const Cover& c : covers)
      if (order[c.o] > order[below] && order[c.o] < order[above] && !IsUnder(c.o, above) && !IsUnder(below, c.o) &&
          c.r.Contains(what.min) && c.r.Contains(what.max()))
        return true;
    return false;
  };
  for (Label* l : labels) {
    auto* rt = l->gameObject()->GetComponent<RectTransform>();
    if (!rt || !rt->canvas() || l->text.empty()) continue;
    UIRect text = DrawnTextOnScreen(l, rt);
    for (const Control& c : controls) {
      const GameObject *lo = l->gameObject(), *co = c.b->gameObject();
      if (IsUnder(lo, co) || OverlapArea(text, c.r, 3 * kTolerance) <= 0) continue;
      bool labelFirst = order[lo] < order[co];
      if (labelFirst ? coveredBetween(lo, text, co) : coveredBetween(co, c.r, lo)) continue;
      out.push_back(Describe(scene, screen, language) + ", label " + lo->Path() + ": " + Quoted(l->text) +
                    " runs under the control " + co->Path());
    }
  }
  // In play no panel is open: nothing may cover the screen as a panel's dimmer does, which would take the
  // back button (the booth's pause) and every press.
  if (screen == "play")
    if (GameObject* d = TopDimmer())
      out.push_back(Describe(scene, screen, language) + ": " + d->Path() + " covers the screen like an open panel");
  // The advert banner takes every press over its strip at the bottom of the whole screen: no control and
  // no text (counters, the tutorial's words) may lie there while it shows.
  if (Services::IsSetUp() && Services::Ads().IsBannerShown()) {
    const UIRect strip{-glm::vec2(Screen::areaOrigin()),
                       {float(Screen::fullWidth()), std::round(float(Screen::fullHeight()) * BannerShare())}};
    for (const Control& c : controls)
      if (OverlapArea(c.r, strip, kTolerance) > 0)
        out.push_back(Describe(scene, screen, language) + ": the control " + c.b->gameObject()->Path() +
                      " lies under the banner");
    for (Label* l : labels) {
      auto* rt = l->gameObject()->GetComponent<RectTransform>();
      if (!rt || !rt->canvas() || l->text.empty()) continue;
      if (OverlapArea(DrawnTextOnScreen(l, rt), strip, kTolerance) > 0)
        out.push_back(Describe(scene, screen, language) + ", label " + l->gameObject()->Path() + ": " + Quoted(l->text) +
                      " lies under the banner");
    }
  }
  return out;
}

}  // namespace jp::test
