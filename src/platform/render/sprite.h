#pragma once
// Picture assets (SVG vector art, or PNG), and the fonts of labels and 3D text.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"

namespace jp {

class Sprite : public Asset {
public:
  // Reads an SVG or PNG file; null with a message when it cannot be read or decoded.
  static std::shared_ptr<Sprite> Load(const std::string& fullPath, std::string& error);
  // A sprite from SVG text held in memory (generated art, tests); null with a message when it is not SVG.
  static std::shared_ptr<Sprite> FromSvg(const std::string& svgText, std::string& error);

  // Natural size in pixels (the SVG's own width and height).
  int width() const { return width_; }
  int height() const { return height_; }
  // World size of a sprite in the 3D scene: natural pixels / pixelsPerUnit metres.
  float pixelsPerUnit = 100;
  bool isVector() const { return vector_; }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  // A number unique to this sprite for the run (caches key on it).
  unsigned long long id() const { return id_; }
  // The same for every sprite of the same file content (the drawing keys its rasters on it, so a picture
  // that several scenes load is rasterised once per size).
  unsigned long long pictureKey() const { return pictureKey_; }

  Sprite();

private:
  static std::shared_ptr<Sprite> FromBytes(std::vector<unsigned char> bytes, std::string& error);
  std::vector<unsigned char> bytes_;
  int width_ = 0, height_ = 0;
  bool vector_ = true;
  unsigned long long id_;
  unsigned long long pictureKey_;
};

// RGBA pixels with premultiplied alpha, rows from the top.
struct Image32 {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};
// Rasterises a sprite at a size in pixels (vector art stays sharp; PNG is scaled); empty on failure.
Image32 RasterizeSprite(const Sprite& s, int width, int height);

class Font : public Asset {
public:
  // Checks that the TrueType file exists and opens; null with a message otherwise.
  static std::shared_ptr<Font> Load(const std::string& fullPath, std::string& error);
  // The game's fonts, DejaVu Sans regular and bold, from assets/fonts under the run's root.
  static std::shared_ptr<Font> Default();
  static std::shared_ptr<Font> DefaultBold();
  // Full path of the file.
  std::string file;
};

}  // namespace jp
