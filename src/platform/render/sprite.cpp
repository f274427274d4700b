/*
 * Turns SVG or PNG bytes into sprites, sprites into pixels, and font files into Font objects. A
 * sprite keeps its encoded bytes and natural size but no pixels; RasterizeSprite decodes those
 * bytes again at each size asked for. Load and FromSvg both end in FromBytes, which takes an SVG's
 * size from its header when it can and otherwise decodes the picture once to learn it. Fonts are
 * held as paths, not as open handles.
 */
#include "platform/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/debug.h"
#include "platform/core/run_options.h"

namespace jp {
namespace {

// Atomic, so sprites made on different threads still get different ids; counting starts at 1,
// which leaves 0 unused.
std::atomic<unsigned long long> g_nextSpriteId{1};

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// The root tag has to start within the first 512 bytes; otherwise the bytes are decoded as a
// raster picture.
bool LooksLikeSvg(const std::vector<unsigned char>& b) {
  std::string head(b.begin(), b.begin() + long(std::min<size_t>(b.size(), 512)));
  return head.find("<svg") != std::string::npos;
}

// A length attribute of the root element in pixels: a plain number, optionally "px". Anything else (other
// units, percentages) gives false and the picture is decoded to learn its size.
bool PixelAttribute(const std::string& tag, const char* name, float& out) {
  const std::string key = std::string(" ") + name + "=";
  // The leading space keeps "stroke-width=" from matching "width=".
  const size_t at = tag.find(key);
  if (at == std::string::npos) return false;
  size_t v = at + key.size();
  // The quoted value must follow the equals sign directly: `width = "64"` gives false and leaves
  // the size to a decode.
  if (v >= tag.size() || (tag[v] != '"' && tag[v] != '\'')) return false;
  const char quote = tag[v];
  size_t end = tag.find(quote, v + 1);
  if (end == std::string::npos) return false;
  std::string value = tag.substr(v + 1, end - v - 1);
  // "64px" becomes "64", while a bare "px" stays as it is and fails the number check below.
  if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0) value.resize(value.size() - 2);
  if (value.empty()) return false;
  char* stop = nullptr;
  float f = std::strtof(value.c_str(), &stop);
  // The number must use up the whole value, which turns away "50%" and "2em"; zero, negative and
  // infinite sizes fail too.
  if (stop != value.c_str() + value.size() || !std::isfinite(f) || f <= 0) return false;
  out = f;
  return true;
}

// The natural size of SVG art from its root element's width and height, as the rasteriser would report
// it (rounded up), without drawing it: drawing a full-size picture only to learn its size costs up to
// a tenth of a second at start-up.
bool SvgHeaderSize(const std::vector<unsigned char>& b, int& w, int& h) {
  // The whole root tag must end within 4096 bytes, or the size comes from a decode instead.
  const size_t n = std::min<size_t>(b.size(), 4096);
  std::string head(b.begin(), b.begin() + long(n));
  size_t open = head.find("<svg");
  if (open == std::string::npos) return false;
  size_t close = head.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = head.substr(open + 4, close - open - 4);
  // PixelAttribute looks for a space before the name, so an attribute on a line of its own is only
  // found once line breaks and tabs are spaces.
  for (char& c : tag)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (tag.empty() || tag[0] != ' ') return false;
  float fw = 0, fh = 0;
  // Both lengths are needed. w and h are written only on success, so a failed attempt leaves the
  // caller's values alone.
  if (!PixelAttribute(tag, "width", fw) || !PixelAttribute(tag, "height", fh)) return false;
  if (fw > 16384 || fh > 16384) return false;
  // Rounded up as the rasteriser does: a width of 10.2 is reported as 11.
  w = int(std::ceil(fw));
  h = int(std::ceil(fh));
  return true;
}

// Gives a surface the caller must free, or null with the reason in IMG_GetError. w and h matter
// only for vector art, where 0 x 0 asks for the natural size; other pictures come out at their own
// size.
SDL_Surface* Decode(const std::vector<unsigned char>& bytes, bool vector, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return nullptr;
  // The 0 tells IMG_Load_RW not to close the stream, so the close below is the only one on either
  // path.
  SDL_Surface* s = vector ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  return s;
}

// The decoded surface as premultiplied RGBA rows of exactly w x h pixels.
Image32 ToImage(SDL_Surface* src, int w, int h) {
  Image32 img;
  // A picture decoded in the right order of bytes is read as it is: a screen-sized picture's copy is
  // what would set the window's peak memory.
  const bool asIs = src->format->format == SDL_PIXELFORMAT_ABGR8888;
  SDL_Surface* conv = asIs ? src : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
  if (!conv) return img;
  SDL_Surface* sized = conv;
  // A PNG arrives at its natural size whatever was asked for, so it is scaled here to the exact w
  // x h.
  if (conv->w != w || conv->h != h) {
    sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    // Without this the blit would blend by alpha into the empty surface instead of copying colour
    // and alpha unchanged.
    SDL_SetSurfaceBlendMode(conv, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(conv, nullptr, sized, nullptr);
  }
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by pitch because a surface may pad them; the output rows are tightly
    // packed.
    const unsigned char* row = static_cast<const unsigned char*>(sized->pixels) + size_t(y) * size_t(sized->pitch);
    unsigned char* dst = img.rgba.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      unsigned a = row[x * 4 + 3];
      // Adding 127 rounds the division to nearest: colour 200 at alpha 128 gives (25600 + 127) /
      // 255 = 100.
      for (int c = 0; c < 3; ++c) dst[x * 4 + c] = (unsigned char)((row[x * 4 + c] * a + 127) / 255);
      dst[x * 4 + 3] = (unsigned char)a;
    }
  }
  // Frees only the surfaces made here; src still belongs to the caller, even when it was read as
  // it is.
  if (sized != conv) SDL_FreeSurface(sized);
  if (conv != src) SDL_FreeSurface(conv);
  return img;
}

}  // namespace

Sprite::Sprite() : id_(g_nextSpriteId++) {}

std::shared_ptr<Sprite> Sprite::FromBytes(std::vector<unsigned char> bytes, std::string& error) {
  auto s = std::make_shared<Sprite>();
  s->vector_ = LooksLikeSvg(bytes);
  // This route never draws the art, so a fault further inside it first shows in RasterizeSprite.
  if (s->vector_ && SvgHeaderSize(bytes, s->width_, s->height_)) {
    s->bytes_ = std::move(bytes);
    return s;
  }
  SDL_Surface* surf = Decode(bytes, s->vector_, 0, 0);
  if (!surf) {
    error = std::string("cannot decode picture: ") + IMG_GetError();
    return nullptr;
  }
  s->width_ = surf->w;
  s->height_ = surf->h;
  SDL_FreeSurface(surf);
  if (s->width_ <= 0 || s->height_ <= 0) {
    error = "picture has no size";
    return nullptr;
  }
  s->bytes_ = std::move(bytes);
  return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& fullPath, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(fullPath, bytes)) {
    error = "cannot read " + fullPath;
    return nullptr;
  }
  // path is set only on success, and a failure's message gets the file name in front.
  auto s = FromBytes(std::move(bytes), error);
  if (!s) error = fullPath + ": " + error;
  else s->path = fullPath;
  return s;
}

std::shared_ptr<Sprite> Sprite::FromSvg(const std::string& svgText, std::string& error) {
  std::vector<unsigned char> bytes(svgText.begin(), svgText.end());
  // Checked here because FromBytes would go on to try the text as another picture format.
  if (!LooksLikeSvg(bytes)) {
    error = "not SVG text";
    return nullptr;
  }
  return FromBytes(std::move(bytes), error);
}

// Each call decodes afresh and keeps nothing, so reusing the result is up to the caller. A size of
// zero or less gives an empty image without a warning; a failed decode logs one.
Image32 RasterizeSprite(const Sprite& s, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  SDL_Surface* surf = Decode(s.bytes(), s.isVector(), width, height);
  if (!surf) {
    Debug::LogWarning("cannot rasterise sprite " + s.path + ": " + IMG_GetError());
    return {};
  }
  Image32 img = ToImage(surf, width, height);
  SDL_FreeSurface(surf);
  return img;
}

std::shared_ptr<Font> Font::Load(const std::string& fullPath, std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("cannot start the font engine: ") + TTF_GetError();
    return nullptr;
  }
  // Opened at an arbitrary size only to prove that the file is a usable font; the handle is closed
  // at once.
  TTF_Font* f = TTF_OpenFont(fullPath.c_str(), 16);
  if (!f) {
    error = "cannot open font " + fullPath + ": " + TTF_GetError();
    return nullptr;
  }
  TTF_CloseFont(f);
  auto font = std::make_shared<Font>();
  font->file = fullPath;
  font->path = fullPath;
  return font;
}

// Builds the path without touching the disk, so a missing file is noticed only when text is laid
// out. The root is the run option, else JP_ROOT, else the current directory.
static std::shared_ptr<Font> DefaultNamed(const char* name) {
  std::string root = Options().root;
  if (root.empty()) root = std::getenv("JP_ROOT") ? std::getenv("JP_ROOT") : ".";
  auto f = std::make_shared<Font>();
  f->file = root + "/assets/fonts/" + name;
  f->path = std::string("fonts/") + name;
  return f;
}

// Made on the first call and then shared, so the run's root must be set before that; later changes
// to it have no effect here.
std::shared_ptr<Font> Font::Default() {
  static std::shared_ptr<Font> f = DefaultNamed("DejaVuSans.ttf");
  return f;
}
std::shared_ptr<Font> Font::DefaultBold() {
  static std::shared_ptr<Font> f = DefaultNamed("DejaVuSans-Bold.ttf");
  return f;
}

}  // namespace jp
