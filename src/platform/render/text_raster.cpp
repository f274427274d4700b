/*
 * Lays out styled runs as lines of words, then measures them, boxes their links or draws them with
 * SDL_ttf. All three jobs start from Layout, so the same runs, wrap width and font files break in
 * the same places in each. For drawing, each word is rendered in white and Blend tints it into a
 * premultiplied image. Opened fonts stay in one shared map until ReleaseFonts; the map has no
 * lock, so these calls must not overlap on several threads.
 */
#include "platform/render/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/debug.h"

namespace jp {
namespace {

std::map<std::pair<std::string, int>, TTF_Font*>& Fonts() {
  static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  return fonts;
}

TTF_Font* FontAt(const std::string& file, int px) {
  // Sizes outside 4 to 512 are drawn at the nearest limit, so a run of size 0 still gets a 4 pixel
  // font.
  px = std::clamp(px, 4, 512);
  auto key = std::make_pair(file, px);
  auto& fonts = Fonts();
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) {
    static bool told = false;
    if (!told) Debug::LogError("cannot open font " + file + ": " + TTF_GetError());
    told = true;
  } else {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  // A failed open is stored as null too, so a missing file is not tried again at this size until
  // ReleaseFonts empties the map.
  fonts[key] = f;
  return f;
}

// A word or a stretch of spaces in one style. The font is borrowed from the shared map and must
// not be closed through it.
struct Piece {
  std::string text;
  TTF_Font* font;
  Color color;
  int width = 0;
  bool space = false;
  const std::string* link = nullptr;  // the run's link id (the runs outlive the layout)
};

// width is the sum of the pieces' widths; ascent and height are the largest of the fonts on the
// line, so mixed sizes share one baseline.
struct Line {
  std::vector<Piece> pieces;
  int width = 0, ascent = 0, height = 0;
};

// Splits a run into words and the spaces between them, so lines break only at spaces.
void Words(const TextRun& r, TTF_Font* f, std::vector<Piece>& out) {
  // "ab  cd" gives "ab", two spaces as one piece, and "cd". Comparing bytes is enough for UTF-8,
  // since a space byte never occurs inside a longer character.
  size_t i = 0;
  while (i < r.text.size()) {
    bool sp = r.text[i] == ' ';
    size_t j = i;
    while (j < r.text.size() && (r.text[j] == ' ') == sp) ++j;
    Piece p{r.text.substr(i, j - i), f, r.color, 0, sp, &r.link};
    int w = 0, h = 0;
    TTF_SizeUTF8(f, p.text.c_str(), &w, &h);
    p.width = w;
    out.push_back(std::move(p));
    i = j;
  }
}

// Draws glyphs over dst, using only their alpha and taking the colour from c. Pixels outside dst
// are skipped.
void Blend(Image32& dst, SDL_Surface* glyphs, int x0, int y0, Color c) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) return;
  for (int y = 0; y < s->h; ++y) {
    int dy = y0 + y;
    if (dy < 0 || dy >= dst.height) continue;
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch));
    for (int x = 0; x < s->w; ++x) {
      int dx = x0 + x;
      if (dx < 0 || dx >= dst.width) continue;
      float a = float((row[x] >> 24) & 0xFF) / 255.0f * c.a;
      if (a <= 0) continue;
      unsigned char* d = &dst.rgba[(size_t(dy) * size_t(dst.width) + size_t(dx)) * 4];
      // Source-over on premultiplied values: red at a = 0.5 on an empty pixel stores red 128 and
      // alpha 128; over an opaque pixel alpha stays 255.
      const float src[3] = {c.r * a, c.g * a, c.b * a};
      for (int k = 0; k < 3; ++k) d[k] = (unsigned char)std::lround(std::min(255.0f, src[k] * 255.0f + d[k] * (1 - a)));
      d[3] = (unsigned char)std::lround(std::min(255.0f, a * 255.0f + d[3] * (1 - a)));
    }
  }
  SDL_FreeSurface(s);
}

// Breaks the runs into lines; false when no font opens.
bool Layout(const std::vector<TextRun>& runs, int wrapWidth, const std::string& regular, const std::string& bold,
            std::vector<Line>& lines) {
  // There is at least one line from here on, which lines.back() and RasterizeText's lines[0] rely
  // on.
  lines.assign(1, Line{});
  auto fontOf = [&](const TextRun& r) { return FontAt(r.bold ? bold : regular, int(std::lround(r.size))); };
  auto startLine = [&](TTF_Font* f) {
    lines.emplace_back();
    if (f) {
      lines.back().ascent = TTF_FontAscent(f);
      lines.back().height = TTF_FontLineSkip(f);
    }
  };
  // The first line starts with the first run's font height, so a label whose only run has empty
  // text still has a line's height.
  if (!runs.empty())
    if (TTF_Font* f = fontOf(runs.front())) {
      lines[0].ascent = TTF_FontAscent(f);
      lines[0].height = TTF_FontLineSkip(f);
    }
  for (const TextRun& r : runs) {
    TTF_Font* f = fontOf(r);
    if (!f) return false;
    if (r.lineBreak) {
      // The break's own font counts towards the line it ends and the one it starts, so blank lines
      // keep their height, a last one included.
      Line& cur = lines.back();
      cur.ascent = std::max(cur.ascent, TTF_FontAscent(f));
      cur.height = std::max(cur.height, TTF_FontLineSkip(f));
      startLine(f);
      continue;
    }
    std::vector<Piece> pieces;
    Words(r, f, pieces);
    for (Piece& p : pieces) {
      Line* cur = &lines.back();
      // With a wrap width of 100, a line of 60 plus a space of 5 has no room for a word of 40
      // (105), so the space is dropped and the word moves down. A word wider than the limit is not
      // split; it stands on a line that may exceed the width.
      if (wrapWidth > 0 && !p.space && cur->width + p.width > wrapWidth && !cur->pieces.empty()) {
        // Spaces at the end of a broken line take no room.
        while (!cur->pieces.empty() && cur->pieces.back().space) {
          cur->width -= cur->pieces.back().width;
          cur->pieces.pop_back();
        }
        startLine(f);
        // Adding a line may move the vector's storage, so the old pointer must not be used again.
        cur = &lines.back();
      }
      if (p.space && cur->pieces.empty() && lines.size() > 1 && wrapWidth > 0) continue;  // no leading space after a wrap
      cur->ascent = std::max(cur->ascent, TTF_FontAscent(f));
      cur->height = std::max(cur->height, TTF_FontLineSkip(f));
      cur->width += p.width;
      cur->pieces.push_back(std::move(p));
    }
  }
  return true;
}

}  // namespace

// Adds up line heights and takes the widest line; 0 x 0 when a font cannot be opened.
glm::vec2 MeasureTextPixels(const std::vector<TextRun>& runs, int wrapWidth, const std::string& regular,
                            const std::string& bold) {
  std::vector<Line> lines;
  if (!Layout(runs, wrapWidth, regular, bold, lines)) return {0, 0};
  int w = 0, h = 0;
  for (const Line& l : lines) {
    w = std::max(w, l.width);
    h += l.height;
  }
  return {float(w), float(h)};
}

std::vector<LinkBox> LinkBoxesPixels(const std::vector<TextRun>& runs, int wrapWidth, int align,
                                     const std::string& regular, const std::string& bold) {
  std::vector<LinkBox> out;
  std::vector<Line> lines;
  if (!Layout(runs, wrapWidth, regular, bold, lines)) return out;
  // Starts at 1 as in RasterizeText, because the block width decides where centred and
  // right-aligned lines begin.
  int w = 1;
  for (const Line& l : lines) w = std::max(w, l.width);
  if (wrapWidth > 0) w = std::max(w, wrapWidth);
  // The same placement as RasterizeText: a box per word (and the spaces inside a link), rows from the top.
  int y = 0;
  for (const Line& l : lines) {
    int x = align == 1 ? (w - l.width) / 2 : align == 2 ? w - l.width : 0;
    for (const Piece& p : l.pieces) {
      // A link of several words gives several touching boxes with the same id, each as tall as its
      // whole line.
      if (p.link && !p.link->empty()) out.push_back({*p.link, {float(x), float(y)}, {float(p.width), float(l.height)}});
      x += p.width;
    }
    y += l.height;
  }
  return out;
}

TextBlock RasterizeText(const std::vector<TextRun>& runs, int wrapWidth, int align, const std::string& regular,
                        const std::string& bold) {
  TextBlock out;
  std::vector<Line> lines;
  if (!Layout(runs, wrapWidth, regular, bold, lines)) return out;
  int w = 1, h = 0;
  for (const Line& l : lines) {
    w = std::max(w, l.width);
    h += l.height;
  }
  // When wrapping, the block is at least the wrap width, so alignment works across the full room:
  // a line of 60 centred in 100 starts at x = 20.
  if (wrapWidth > 0) w = std::max(w, wrapWidth);
  h = std::max(h, 1);
  out.lineHeight = lines[0].height;
  out.image.width = w;
  out.image.height = h;
  out.image.rgba.assign(size_t(w) * size_t(h) * 4, 0);
  int y = 0;
  for (const Line& l : lines) {
    int x = align == 1 ? (w - l.width) / 2 : align == 2 ? w - l.width : 0;
    for (const Piece& p : l.pieces) {
      if (!p.space) {
        SDL_Color white{255, 255, 255, 255};
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), white)) {
          // Lowers smaller text onto the shared baseline: with a line ascent of 40 and a font
          // ascent of 15, the word is drawn 25 pixels below the line's top.
          Blend(out.image, s, x, y + l.ascent - TTF_FontAscent(p.font), p.color);
          SDL_FreeSurface(s);
        }
      }
      x += p.width;
    }
    y += l.height;
  }
  return out;
}

// Every font pointer handed out before is dead after this, so it must not run during a layout or a
// drawing, and it must come before SDL_ttf is shut down.
void ReleaseFonts() {
  for (auto& [k, f] : Fonts())
    if (f) TTF_CloseFont(f);
  Fonts().clear();
}

}  // namespace jp
