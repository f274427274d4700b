#pragma once
// The module that draws the house adverts, the banner and the set-aside notice over everything else,
// and takes the presses meant for them. It reads the desktop advert provider's state each frame
// (Services::HouseAds()) and the saved settings' notice (Storage), and owns no scene objects.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/render/overlay.h"
#include "platform/render/sprite.h"
#include "platform/ui/rect_transform.h"

namespace jp {

// Where the overlay puts its pieces on the current screen, in screen pixels (origin bottom-left).
struct OverlayLayout {
  UIRect screen;
  // Full-screen advert.
  UIRect card, ribbon, art, tagline, playButton, closeButton, countdown, countdownText, badge;
  // Banner strip at the bottom.
  UIRect banner, bannerIcon, bannerText;
  // Set-aside notice.
  UIRect noticeCard, noticeTitle, noticeText, noticeOk;
  float scale = 1;  // screen pixels per reference unit

  // The layout for the whole screen jp::Screen reports now.
  static OverlayLayout ForScreen();
};

// The share of the whole screen's height the banner's strip takes at the bottom (7 %).
float BannerShare();
// A point of the game area (pixels, as presses arrive) in pixels of the whole screen.
glm::vec2 GameToWholeScreen(glm::vec2 gamePixels);

// One card a house advert can show (the game gives one per booth, in the order of HouseAdvert::booth).
struct AdvertCard {
  std::string name;     // English, until the game gives the words in the player's language
  std::string tagline;
  std::string art;      // file under assets/sprites/ads/
  Color deep;           // backdrop and ribbon
  Color bright;         // sunburst and countdown ring
};
// The overlay's words, by key, English until the game gives them in the player's language: "play_now",
// "badge", "caption", "caption_reward", "caption_earned", "banner", "notice_title", "notice_text",
// "notice_restored", "notice_readonly", "notice_unsaved", "notice_copy_running", "notice_value_restored",
// "notice_value_damaged" (with "{file}" where the file's name goes), and "name_<i>" and
// "tag_<i>" for each card i the game gave.
void SetOverlayText(std::string_view key, std::string text);
// The current word for a key (the key itself when unknown).
const std::string& OverlayText(std::string_view key);
// The words of a saved-settings notice of kind (see SettingsStore::PendingNoticeKind) about file.
std::string NoticeWords(const std::string& kind, const std::string& file);
// Notes for the run report (Storage::ShownNotices) that the player was shown that notice.
void NoteNoticeShown(const std::string& kind, const std::string& file);
// Every key the overlay uses.
std::vector<std::string> OverlayTextKeys();

// The cards the house adverts show, from the game, before the first advert; they replace any given before.
void SetAdvertCards(std::vector<AdvertCard> cards);
int AdvertCardCount();
// Card i (any int: taken modulo the number of cards); a blank card while the game has given none.
const AdvertCard& AdvertCardOf(int card);

class HouseOverlay : public Module, public OverlaySource {
public:
  // spritesDir: the folder holding the overlay's SVG art (assets/sprites/ads).
  explicit HouseOverlay(std::string spritesDir);
  ~HouseOverlay() override;

  // Before the interface (100) and the scene: while an advert or the notice shows, no press gets past.
  int pressPriority() const override { return 0; }
  bool HandlePress(glm::vec2 screen) override;
  // Back over a full-screen advert is its close button, over the notice its OK; nothing reaches the
  // game under them.
  bool HandleBack() override;
  // Releases act here, at the end of the frame, as the interface's do.
  void EndFrame() override;
  // Appends this frame's pictures and text; takes the set-aside notice from Storage the first time it
  // is drawn.
  void CollectOverlay(std::vector<OverlayItem>& out) override;
  bool coversWholeScreen() const override { return true; }

  // Whether the set-aside notice is on screen (taken and not yet dismissed).
  bool noticeShowing() const { return !noticeName_.empty(); }

private:
  enum class Target { None, Close, Play, NoticeOk };
  bool AdvertShowing() const;
  bool BannerShowing() const;
  void CheckRelease();
  Target TargetAt(glm::vec2 screen) const;
  std::shared_ptr<Sprite> Art(const std::string& file);
  void AddAdvert(std::vector<OverlayItem>& out, const OverlayLayout& l);
  void AddBanner(std::vector<OverlayItem>& out, const OverlayLayout& l);
  void AddNotice(std::vector<OverlayItem>& out, const OverlayLayout& l);

  std::string spritesDir_;
  struct Cached {
    std::string file;
    std::shared_ptr<Sprite> sprite;  // null when the file could not be read (logged once)
  };
  std::vector<Cached> sprites_;
  Target armed_ = Target::None;  // the button a press began on; it acts when released over it
  std::string noticeName_;       // the set-aside file's name while the notice shows
  std::string noticeKind_;       // "" set aside and started afresh, "restored", "readonly"
  // The countdown's full length, remembered on the first frame each advert shows.
  bool advertWasShowing_ = false;
  double countdownTotal_ = 0;
};

}  // namespace jp
