#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes.h"
#include "platform/core/run_options.h"
#include "platform/overlay/house_overlay.h"
#include "platform/storage/prefs.h"

namespace jp {
namespace {

namespace fs = std::filesystem;

std::string AllText(const std::vector<OverlayItem>& items) {
  std::string all;
  for (auto& it : items) all += it.text + "\n";
  return all;
}

// A damaged saved game is announced once, only once the player has seen it, and the notice holds
// every press until its OK button is pressed.
TEST(SetAsideNotice, IsTakenWhenShownAndDismissedOnlyByItsButton) {
  const fs::path dir = fs::temp_directory_path() / "jp_overlay_notice";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "settings.db", std::ios::binary) << "this is not a database, not even close to one....";
  Storage::Open(dir.string());
  ASSERT_TRUE(Storage::HasSetAsideNotice());
  std::string asideName;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("settings.db.damaged")) asideName = e.path().filename().string();
  ASSERT_FALSE(asideName.empty());

  RunOptions o;
  o.root = JP_SOURCE_ROOT;
  SetOptions(o);
  Screen::SetSize(540, 1170);
  Engine engine;
  auto* input = engine.AddModule(std::make_unique<test::FakeInput>());
  auto* scene = engine.AddModule(std::make_unique<test::FakeScene>());
  auto* overlay = engine.AddModule(std::make_unique<HouseOverlay>(std::string(JP_SOURCE_ROOT) + "/assets/sprites/ads"));
  const OverlayLayout l = OverlayLayout::ForScreen();

  // Not drawn yet: still owed to the player, and presses go through.
  test::TapAndSettle(engine, *input, l.screen.center());
  EXPECT_TRUE(Storage::HasSetAsideNotice());
  EXPECT_EQ(scene->presses, 1);

  std::vector<OverlayItem> items;
  overlay->CollectOverlay(items);
  EXPECT_NE(AllText(items).find(asideName), std::string::npos) << AllText(items);
  EXPECT_FALSE(Storage::HasSetAsideNotice());

  test::TapAndSettle(engine, *input, l.noticeCard.min + glm::vec2(4));
  EXPECT_TRUE(overlay->noticeShowing());
  EXPECT_EQ(scene->presses, 1);

  test::TapAndSettle(engine, *input, l.noticeOk.center());
  EXPECT_FALSE(overlay->noticeShowing());
  items.clear();
  overlay->CollectOverlay(items);
  EXPECT_TRUE(items.empty());
  test::TapAndSettle(engine, *input, l.screen.center());
  EXPECT_EQ(scene->presses, 2);

  // Told once: the next run has nothing to say.
  Storage::Close();
  Storage::Open(dir.string());
  EXPECT_FALSE(Storage::HasSetAsideNotice());
  Storage::Close();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace jp
