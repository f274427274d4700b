#include "platform/overlay/house_overlay.h"

#include <map>

#include <algorithm>
#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/overlay/install.h"
#include "platform/services/desktop_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

namespace jp {
namespace {

const Color kInk = Color::Hex(0x3b2414);
const Color kWhite = Color::Hex(0xffffff);

// A rectangle of reference units (origin bottom-left) in screen pixels.
UIRect Px(float scale, float x, float y, float w, float h) { return {{x * scale, y * scale}, {w * scale, h * scale}}; }

UIRect Inset(UIRect r, float dx, float dy) { return {r.min + glm::vec2(dx, dy), r.size - glm::vec2(2 * dx, 2 * dy)}; }

// glm takes columns: the first two scale the unit square, the third moves it to r.min. With min
// (40, 100) and size (140, 140), the unit point (0.5, 0.5) lands on (110, 170).
glm::mat3 UnitToScreen(const UIRect& r) {
  return glm::mat3(glm::vec3(r.size.x, 0, 0), glm::vec3(0, r.size.y, 0), glm::vec3(r.min, 1));
}

// An item of the kind filling r in colour.
OverlayItem Item(OverlayItem::Kind kind, const UIRect& r, Color color) {
  OverlayItem it;
  it.kind = kind;
  it.toScreen = UnitToScreen(r);
  it.sizePixels = r.size;
  it.color = color;
  return it;
}

OverlayItem Picture(const UIRect& r, std::shared_ptr<Sprite> sprite, Color color) {
  OverlayItem it = Item(OverlayItem::Kind::Picture, r, color);
  it.sprite = std::move(sprite);
  return it;
}

OverlayItem Text(const UIRect& r, std::string text, float fontReference, float scale, Color color, bool bold,
                 Label::Alignment alignment = Label::Alignment::MiddleCenter) {
  OverlayItem it = Item(OverlayItem::Kind::Text, r, color);
  it.text = std::move(text);
  it.fontPixels = fontReference * scale;
  it.alignment = int(alignment);
  it.bold = bold;
  return it;
}

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

namespace {
std::map<std::string, std::string, std::less<>>& Words() {
  static std::map<std::string, std::string, std::less<>> w = [] {
    std::map<std::string, std::string, std::less<>> m = {
        {"play_now", "Play now!"},
        {"badge", "A Jollyport house advert"},
        {"caption", "Advert"},
        {"caption_reward", "Watch to the end for your reward"},
        {"caption_earned", "Reward earned!"},
        {"banner", "Jollyport \u2014 more booths inside!"},
        {"notice_title", "Sorry!"},
        {"notice_text", "Your saved game could not be read and was set aside as {file}. A fresh one was started."},
        {"notice_restored",
         "Your saved game was damaged and set aside as {file}. Your last good save was brought back."},
        {"notice_readonly", "Your progress cannot be saved right now ({file} cannot be written). The game keeps trying."},
        {"notice_unsaved", "This session cannot be saved ({file} is out of reach). You can still play."},
        {"notice_copy_running",
         "Another copy of Jollyport is using {file}. This one cannot save: close the other one."},
        {"notice_value_restored", "Part of your save was damaged and was brought back from {file}."},
        {"notice_value_damaged", "Part of your save was damaged ({file}) and starts again from zero."},
    };
    return m;
  }();
  return w;
}

std::vector<AdvertCard>& Cards() {
  static std::vector<AdvertCard> cards;
  return cards;
}

// % keeps the sign of the dividend, so the second step lifts negatives into range: with 3 cards,
// -1 stays -1, then becomes 2. No cards would mean dividing by zero, so callers rule that out
// first.
int CardIndex(int card) {
  const int n = int(Cards().size());
  return ((card % n) + n) % n;
}
}  // namespace

void SetAdvertCards(std::vector<AdvertCard> cards) {
  // The old cards' words go first: when five cards give way to three, name_3 and name_4 would
  // otherwise stay in the table and in OverlayTextKeys().
  for (size_t i = 0; i < Cards().size(); ++i) {
    Words().erase("name_" + std::to_string(i));
    Words().erase("tag_" + std::to_string(i));
  }
  Cards() = std::move(cards);
  // Writes the English words over any translation, so translated names and taglines must be set
  // after this call.
  for (size_t i = 0; i < Cards().size(); ++i) {
    Words()["name_" + std::to_string(i)] = Cards()[i].name;
    Words()["tag_" + std::to_string(i)] = Cards()[i].tagline;
  }
}

int AdvertCardCount() { return int(Cards().size()); }

// An unknown key is dropped, so name_0 can be set only once SetAdvertCards() has given a card.
void SetOverlayText(std::string_view key, std::string text) {
  auto it = Words().find(key);
  if (it != Words().end()) it->second = std::move(text);
}

// A known key gives a reference into the table. An unknown one gives a single shared string that
// the next unknown lookup overwrites, so copy it if it must last.
const std::string& OverlayText(std::string_view key) {
  static std::string unknown;
  auto it = Words().find(key);
  if (it != Words().end()) return it->second;
  unknown = std::string(key);
  return unknown;
}

std::vector<std::string> OverlayTextKeys() {
  std::vector<std::string> keys;
  for (auto& [k, _] : Words()) keys.push_back(k);
  return keys;
}

const AdvertCard& AdvertCardOf(int card) {
  // Before the game gives its cards, an advert still has its frame, countdown and close button.
  static const AdvertCard blank{"", "", "", Color::Hex(0x4a1f7a), Color::Hex(0xffd23f)};
  return Cards().empty() ? blank : Cards()[size_t(CardIndex(card))];
}

float BannerShare() { return 170.0f / 2436.0f; }

glm::vec2 GameToWholeScreen(glm::vec2 gamePixels) { return gamePixels + glm::vec2(Screen::areaOrigin()); }

OverlayLayout OverlayLayout::ForScreen() {
  OverlayLayout l;
  // The overlay lies on the whole screen, the banner's strip included, in the canvas's reference units.
  const glm::vec2 full(float(std::max(1, Screen::fullWidth())), float(std::max(1, Screen::fullHeight())));
  const float s = std::sqrt(full.x / Canvas::kReferenceWidth * full.y / Canvas::kReferenceHeight);
  const glm::vec2 ref = full / s;
  const float W = ref.x, H = ref.y, cx = W / 2;
  l.scale = s;
  l.screen = Px(s, 0, 0, W, H);

  const float cardW = 960, cardH = 1640, cardBottom = H / 2 - 860;
  const float cardTop = cardBottom + cardH;
  l.card = Px(s, cx - cardW / 2, cardBottom, cardW, cardH);
  l.ribbon = Px(s, cx - 540, cardTop - 170, 1080, 250);
  l.art = Px(s, cx - 410, cardTop - 1010, 820, 820);
  l.tagline = Px(s, cx - 420, cardTop - 1210, 840, 190);
  l.playButton = Px(s, cx - 320, cardBottom + 120, 640, 180);
  l.badge = Px(s, cx - 450, std::max(0.0f, cardBottom - 150), 900, 110);

  l.closeButton = Px(s, W - 40 - 140, H - 40 - 140, 140, 140);
  l.countdown = Px(s, 40, H - 40 - 140, 140, 140);
  l.countdownText = Px(s, 200, H - 40 - 140, W - 200 - 200, 140);

  // Exactly the strip the game area leaves free while the banner shows.
  l.banner = {{0, 0}, {full.x, std::round(full.y * BannerShare())}};
  // Below the awning's scallops at the top of the strip.
  l.bannerIcon = Px(s, 30, 10, 130, 130);
  l.bannerText = Px(s, 180, 8, W - 180 - 30, 134);

  const float nW = 940, nH = 760, nBottom = H / 2 - nH / 2;
  l.noticeCard = Px(s, cx - nW / 2, nBottom, nW, nH);
  l.noticeTitle = Px(s, cx - 420, nBottom + nH - 60 - 110, 840, 110);
  l.noticeText = Px(s, cx - 430, nBottom + 230, 860, 340);
  l.noticeOk = Px(s, cx - 220, nBottom + 70, 440, 124);
  return l;
}

HouseOverlay::HouseOverlay(std::string spritesDir) : spritesDir_(std::move(spritesDir)) {}
HouseOverlay::~HouseOverlay() = default;

bool HouseOverlay::AdvertShowing() const {
  DesktopAds* ads = Services::HouseAds();
  return ads && ads->View().visible;
}

bool HouseOverlay::BannerShowing() const {
  // Whichever provider serves the adverts (the scripted one of a headless run too): its banner is drawn.
  return Services::IsSetUp() && Services::Ads().IsBannerShown();
}

HouseOverlay::Target HouseOverlay::TargetAt(glm::vec2 screen) const {
  const OverlayLayout l = OverlayLayout::ForScreen();
  if (AdvertShowing()) {
    // A finger is bigger than the drawn cross: the close button answers a little around it.
    if (Inset(l.closeButton, -30 * l.scale, -30 * l.scale).Contains(screen)) return Target::Close;
    if (l.playButton.Contains(screen)) return Target::Play;
    return Target::None;
  }
  if (noticeShowing() && l.noticeOk.Contains(screen)) return Target::NoticeOk;
  return Target::None;
}

bool HouseOverlay::HandlePress(glm::vec2 screen) {
  if (AdvertShowing() || noticeShowing()) {
    armed_ = TargetAt(GameToWholeScreen(screen));
    return true;
  }
  if (!BannerShowing()) return false;
  // The banner covers the bottom of the screen as a phone's would. Beside the game area it narrows the
  // 3D view still shows, and is pressed as drawn; only what lies past the whole screen is nobody's.
  const float left = float(Screen::sceneArea().x - Screen::areaOrigin().x), right = left + float(Screen::fullWidth());
  const bool outsideGame = screen.x < left || screen.y < 0 || screen.x >= right || screen.y >= float(Screen::height());
  return outsideGame || OverlayLayout::ForScreen().banner.Contains(GameToWholeScreen(screen));
}

bool HouseOverlay::HandleBack() {
  if (noticeShowing()) {
    noticeName_.clear();
    return true;
  }
  if (!AdvertShowing()) return false;
  if (DesktopAds* ads = Services::HouseAds()) ads->PressClose();
  return true;
}

void HouseOverlay::CheckRelease() {
  if (armed_ == Target::None) return;
  const bool advertTarget = armed_ == Target::Close || armed_ == Target::Play;
  if ((advertTarget && !AdvertShowing()) || (armed_ == Target::NoticeOk && !noticeShowing())) {
    armed_ = Target::None;
    return;
  }
  if (Input::GetMouseButtonUp()) {
    const Target t = std::exchange(armed_, Target::None);
    if (TargetAt(GameToWholeScreen(Input::mousePosition())) != t) return;
    if (t == Target::NoticeOk) {
      noticeName_.clear();
    } else if (DesktopAds* ads = Services::HouseAds()) {
      // Back to the game: the provider decides whether this completes the advert or skips it.
      ads->PressClose();
    }
  } else if (!Input::GetMouseButton()) {
    armed_ = Target::None;
  }
}

void HouseOverlay::EndFrame() {
  CheckRelease();
  // While the banner shows, the game is laid out, drawn and pressed above its strip, so nothing of a
  // booth is ever under it; from the next drawn frame on.
  Screen::ReserveBottomStrip(BannerShowing() ? BannerShare() : 0.0f);
  DesktopAds* ads = Services::HouseAds();
  const bool showing = ads && ads->View().visible;
  if (showing && !advertWasShowing_) countdownTotal_ = ads->View().secondsLeft;
  advertWasShowing_ = showing;
}

std::shared_ptr<Sprite> HouseOverlay::Art(const std::string& file) {
  for (const Cached& c : sprites_)
    if (c.file == file) return c.sprite;
  std::string error;
  auto sprite = Sprite::Load(spritesDir_ + "/" + file, error);
  if (!sprite) Debug::LogWarning("house overlay: " + error);
  // A failed load is kept too, as null, so the file is not read and logged again on every frame
  // that draws it.
  sprites_.push_back({file, sprite});
  return sprite;
}

std::string NoticeWords(const std::string& kind, const std::string& file) {
  std::string body = OverlayText(kind.empty() ? "notice_text" : "notice_" + kind);
  if (size_t at = body.find("{file}"); at != std::string::npos) body.replace(at, 6, file);
  return body;
}

void NoteNoticeShown(const std::string& kind, const std::string& file) {
  Storage::NoteShown(kind.empty() ? "set_aside" : kind, NoticeWords(kind, file));
}

namespace {
// Without a screen the notices count as shown the frame they are raised, so a run's report tells
// what a player would have seen.
class HeadlessNotices : public Module {
public:
  void EndFrame() override {
    while (Storage::IsOpen() && Storage::HasSetAsideNotice()) {
      const std::string kind = Storage::SetAsideNoticeKind();
      NoteNoticeShown(kind, Storage::TakeSetAsideNotice());
    }
  }
};
}  // namespace

void HouseOverlay::CollectOverlay(std::vector<OverlayItem>& out) {
  const OverlayLayout l = OverlayLayout::ForScreen();
  const bool advert = AdvertShowing();
  // The notice counts as seen only once it is on screen, not hidden under an advert.
  if (!advert && !noticeShowing() && Storage::IsOpen() && Storage::HasSetAsideNotice()) {
    noticeKind_ = Storage::SetAsideNoticeKind();
    noticeName_ = Storage::TakeSetAsideNotice();
    NoteNoticeShown(noticeKind_, noticeName_);
  }
  if (BannerShowing() && !advert) AddBanner(out, l);
  if (noticeShowing() && !advert) AddNotice(out, l);
  if (advert) AddAdvert(out, l);
}

void HouseOverlay::AddAdvert(std::vector<OverlayItem>& out, const OverlayLayout& l) {
  const HouseAdvert& v = Services::HouseAds()->View();
  const AdvertCard& b = AdvertCardOf(v.booth);
  const float s = l.scale;
  const bool held = Input::GetMouseButton();
  const glm::vec2 pointer = GameToWholeScreen(Input::mousePosition());
  auto tint = [&](Target t, Color c) { return armed_ == t && held && TargetAt(pointer) == t ? Scaled(c, 0.8f) : c; };

  out.push_back(Picture(l.screen, nullptr, b.deep));
  // Sunburst about the card's centre, big enough to reach every corner.
  const float side = 1.5f * std::max(l.screen.size.x, l.screen.size.y);
  const glm::vec2 c = l.card.center() + glm::vec2(0, 0.12f * l.card.size.y);
  out.push_back(Picture({c - glm::vec2(side / 2), glm::vec2(side)}, Art("rays.svg"), Color{b.bright.r, b.bright.g, b.bright.b, 0.22f}));

  out.push_back(Picture(l.card, Art("card.svg"), kWhite));
  if (!b.art.empty()) out.push_back(Picture(l.art, Art(b.art), kWhite));
  out.push_back(Picture(l.ribbon, Art("ribbon.svg"), b.deep));
  UIRect nameRect{l.ribbon.min + glm::vec2(0.12f, 0.30f) * l.ribbon.size, l.ribbon.size * glm::vec2(0.76f, 0.56f)};
  if (AdvertCardCount() > 0) {
    const int card = CardIndex(v.booth);
    out.push_back(Text(nameRect, OverlayText("name_" + std::to_string(card)), 72, s, kWhite, true));
    out.push_back(Text(l.tagline, OverlayText("tag_" + std::to_string(card)), 58, s, kInk, true));
  }
  out.push_back(Picture(l.playButton, Art("button.svg"), tint(Target::Play, kWhite)));
  out.push_back(Text(Inset(l.playButton, 0, 0.08f * l.playButton.size.y), OverlayText("play_now"), 80, s, kWhite, true));
  out.push_back(Text(l.badge, OverlayText("badge"), 40, s, Color{1, 1, 1, 0.75f}, false));

  // Countdown: a ring that empties as the advert plays, the seconds left inside it.
  out.push_back(Picture(l.countdown, Art("disc.svg"), Color{1, 1, 1, 0.9f}));
  OverlayItem ring = Picture(l.countdown, Art("ring.svg"), b.bright);
  ring.fill = FillMethod::Radial;
  ring.fillOrigin = 2;
  ring.fillClockwise = false;
  ring.fillAmount = countdownTotal_ > 0 ? float(std::clamp(v.secondsLeft / countdownTotal_, 0.0, 1.0)) : 0.0f;
  out.push_back(ring);
  const int secondsLeft = int(std::ceil(v.secondsLeft - 1e-6));
  out.push_back(Text(l.countdown, v.watchedToEnd ? "\u2713" : std::to_string(secondsLeft), 64, s, kWhite, true));
  const bool rewarded = v.kind != AdKind::Interstitial;
  std::string caption = OverlayText(!rewarded ? "caption" : v.watchedToEnd ? "caption_earned" : "caption_reward");
  out.push_back(Text(l.countdownText, caption, 44, s, kWhite, true, Label::Alignment::MiddleLeft));

  out.push_back(Picture(l.closeButton, Art("close.svg"), tint(Target::Close, kWhite)));
}

void HouseOverlay::AddBanner(std::vector<OverlayItem>& out, const OverlayLayout& l) {
  out.push_back(Picture(l.banner, Art("banner.svg"), kWhite));
  out.push_back(Picture(l.bannerIcon, Art("tent.svg"), kWhite));
  out.push_back(Text(l.bannerText, OverlayText("banner"), 46, l.scale, kWhite, true));
}

void HouseOverlay::AddNotice(std::vector<OverlayItem>& out, const OverlayLayout& l) {
  const float s = l.scale;
  out.push_back(Picture(l.screen, nullptr, Color{0.05f, 0.02f, 0.08f, 0.6f}));
  out.push_back(Picture(l.noticeCard, Art("notice.svg"), kWhite));
  out.push_back(Text(l.noticeTitle, OverlayText("notice_title"), 72, s, kWhite, true));
  // The file's name has no spaces to wrap at: it gets a line of its own.
  std::string body = OverlayText(noticeKind_.empty() ? "notice_text" : "notice_" + noticeKind_);
  if (size_t at = body.find("{file}"); at != std::string::npos) {
    // An opening bracket before the name and punctuation after it stay on its line.
    size_t from = at, to = at + 6;
    while (from > 0 && body[from - 1] == '(') --from;
    while (to < body.size() && std::string_view(".,;:!?)").find(body[to]) != std::string_view::npos) ++to;
    body.replace(from, to - from, "<br>" + body.substr(from, at - from) + "<b><size=72%>" + noticeName_ + "</size></b>" +
                                      body.substr(at + 6, to - at - 6) + "<br>");
  }
  out.push_back(Text(l.noticeText, body, 48, s, kInk, false));
  const bool pressed =
      armed_ == Target::NoticeOk && Input::GetMouseButton() && TargetAt(GameToWholeScreen(Input::mousePosition())) == Target::NoticeOk;
  out.push_back(Picture(l.noticeOk, Art("button.svg"), pressed ? Scaled(kWhite, 0.8f) : kWhite));
  out.push_back(Text(Inset(l.noticeOk, 0, 0.08f * l.noticeOk.size.y), "OK", 64, s, kWhite, true));
}

void InstallOverlay(Engine& engine, const RunOptions& options) {
  // Headless runs have it too: the banner takes its strip there as in a window, and a replay's recorded
  // presses on a house advert land on it again. One that draws nothing never shows the notices: they count
  // as shown when raised.
  if (options.headless && options.screenshot.empty() && !options.replay) engine.AddModule(std::make_unique<HeadlessNotices>());
  engine.AddModule(std::make_unique<HouseOverlay>(options.root + "/assets/sprites/ads"));
}

}  // namespace jp
