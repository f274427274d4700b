#include "platform/render/sprite.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace jp {
namespace {

namespace fs = std::filesystem;

// What the rasteriser reports as the picture's natural size.
bool DecodedSize(const std::string& text, int& w, int& h) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 0, 0);
  SDL_RWclose(rw);
  if (!s) return false;
  w = s->w;
  h = s->h;
  SDL_FreeSurface(s);
  return true;
}

// The size read from the file's header is the size drawing it would give, for every shipped picture.
TEST(SpriteSize, HeaderSizeMatchesTheRasteriserForEveryShippedPicture) {
  int checked = 0;
  for (auto& e : fs::recursive_directory_iterator(fs::path(JP_SOURCE_ROOT) / "assets")) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto sprite = Sprite::Load(e.path().string(), error);
    ASSERT_TRUE(sprite) << error;
    int w = 0, h = 0;
    ASSERT_TRUE(DecodedSize(text, w, h)) << e.path();
    EXPECT_EQ(sprite->width(), w) << e.path();
    EXPECT_EQ(sprite->height(), h) << e.path();
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

// Headers the reader cannot take at face value (units, percentages, no size, fractions, odd spacing)
// still give the rasteriser's size.
TEST(SpriteSize, UnusualHeadersGiveTheRasterisersSize) {
  const char* body = "<rect x=\"1\" y=\"2\" width=\"30\" height=\"40\" stroke-width=\"3\" fill=\"#f00\"/></svg>";
  const std::string heads[] = {
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64px\" height=\"32px\">",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20.5\" height=\"10.25\">",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 24\">",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"2in\">",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50%\" height=\"100%\" viewBox=\"0 0 80 60\">",
      "<?xml version=\"1.0\"?>\n<svg\n  width='90'\n  height='45'\n  xmlns=\"http://www.w3.org/2000/svg\">",
      "<svg stroke-width=\"7\" xmlns=\"http://www.w3.org/2000/svg\" width=\"33\" height=\"22\">",
  };
  for (const std::string& head : heads) {
    const std::string text = head + body;
    std::string error;
    auto sprite = Sprite::FromSvg(text, error);
    int w = 0, h = 0;
    ASSERT_TRUE(DecodedSize(text, w, h)) << head;
    ASSERT_TRUE(sprite) << head << ": " << error;
    EXPECT_EQ(sprite->width(), w) << head;
    EXPECT_EQ(sprite->height(), h) << head;
  }
}

// Scenes load their pictures anew; the same art must map to the same raster key, other art not.
TEST(SpriteSize, SameArtSharesItsRasterKey) {
  const std::string a = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8'/></svg>";
  const std::string b = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='4' height='8'/></svg>";
  std::string error;
  auto a1 = Sprite::FromSvg(a, error), a2 = Sprite::FromSvg(a, error), b1 = Sprite::FromSvg(b, error);
  ASSERT_TRUE(a1 && a2 && b1) << error;
  EXPECT_NE(a1->id(), a2->id());
  EXPECT_EQ(a1->pictureKey(), a2->pictureKey());
  EXPECT_NE(a1->pictureKey(), b1->pictureKey());
  EXPECT_NE(Sprite().pictureKey(), Sprite().pictureKey());  // no content: one's own
}

}  // namespace
}  // namespace jp
