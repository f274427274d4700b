// screen_sheet OUT_DIR [SCENE...]: a screenshot of every screen of the walk in every language
// (OUT_DIR/SCENE/SCREEN_LANG.png, 540 x 1170) and one contact sheet per scene (OUT_DIR/SCENE.png: a row
// per screen, a column per language, a third of the size), and the fit check's findings on standard output.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/core/debug.h"
#include "platform/render/install.h"
#include "screen_walk.h"

namespace fs = std::filesystem;
using namespace jp;

namespace {

constexpr int kThumb = 3;  // the sheet shows each screenshot at a third of its size

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

bool Read(const fs::path& p, Picture& out) {
  int n = 0;
  unsigned char* px = stbi_load(p.c_str(), &out.w, &out.h, &n, 4);
  if (!px) return false;
  out.rgba.assign(px, px + size_t(out.w) * size_t(out.h) * 4);
  stbi_image_free(px);
  return true;
}

// rows[screen][language] = file; a missing picture leaves its cell dark.
bool WriteSheet(const fs::path& file, const std::vector<std::string>& screens,
                const std::map<std::string, std::vector<fs::path>>& rows) {
  const int cw = 540 / kThumb, ch = 1170 / kThumb, gap = 6;
  const int cols = Texts::kLanguageCount;
  int W = cols * (cw + gap) + gap, H = int(screens.size()) * (ch + gap) + gap;
  std::vector<unsigned char> sheet(size_t(W) * size_t(H) * 4, 40);
  for (size_t r = 0; r < screens.size(); ++r) {
    const auto& files = rows.at(screens[r]);
    for (int c = 0; c < cols && c < int(files.size()); ++c) {
      Picture p;
      if (files[c].empty() || !Read(files[c], p)) continue;
      int x0 = gap + c * (cw + gap), y0 = gap + int(r) * (ch + gap);
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
          // The mean of each kThumb x kThumb block keeps small text legible.
          int acc[4] = {0, 0, 0, 0}, cnt = 0;
          for (int dy = 0; dy < kThumb; ++dy)
            for (int dx = 0; dx < kThumb; ++dx) {
              int sx = x * kThumb + dx, sy = y * kThumb + dy;
              if (sx >= p.w || sy >= p.h) continue;
              const unsigned char* s = &p.rgba[(size_t(sy) * size_t(p.w) + size_t(sx)) * 4];
              for (int k = 0; k < 4; ++k) acc[k] += s[k];
              ++cnt;
            }
          if (!cnt) continue;
          unsigned char* d = &sheet[(size_t(y0 + y) * size_t(W) + size_t(x0 + x)) * 4];
          for (int k = 0; k < 4; ++k) d[k] = (unsigned char)(acc[k] / cnt);
        }
    }
  }
  return stbi_write_png(file.c_str(), W, H, 4, sheet.data(), W * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screen_sheet OUT_DIR [SCENE...]\n");
    return 2;
  }
  fs::path out = argv[1];
  std::vector<std::string> scenes(argv + 2, argv + argc);
  if (scenes.empty()) scenes = test::WalkedScenes();
  std::error_code ec;
  fs::create_directories(out, ec);
  int problems = 0, failures = 0;
  for (const std::string& scene : scenes) {
    fs::create_directories(out / scene, ec);
    std::vector<std::string> screens;
    std::map<std::string, std::vector<fs::path>> rows;
    for (int l = 0; l < Texts::kLanguageCount; ++l) {
      auto lang = Texts::LanguageCode(l);
      RunOptions options;
      options.headless = true;
      // Asking for a screenshot far beyond the walk makes GL draw offscreen; the walk's own shots follow.
      options.screenshot = (out / scene / "unused.png").string();
      options.screenshotAt = 1e9;
      std::string error;
      bool ok = test::WalkScene(scene, lang, options,
                                [&](Engine& e, const std::string& sc, const std::string& screen) {
                                  fs::path file = out / sc / (screen + "_" + Texts::LanguageName(lang) + ".png");
                                  ScreenshotNextFrame(file.string());
                                  e.Frame(1.0 / 60);
                                  auto& row = rows[screen];
                                  if (row.empty()) {
                                    screens.push_back(screen);
                                    row.resize(Texts::kLanguageCount);
                                  }
                                  row[l] = file;
                                  for (auto& p : test::FitProblems(e, sc, screen, lang)) {
                                    std::printf("%s\n", p.c_str());
                                    ++problems;
                                  }
                                },
                                error);
      if (!ok) {
        std::fprintf(stderr, "screen_sheet: %s (%s): %s\n", scene.c_str(), Texts::LanguageName(lang), error.c_str());
        ++failures;
      }
    }
    fs::path sheet = out / (scene + ".png");
    if (!WriteSheet(sheet, screens, rows)) {
      std::fprintf(stderr, "screen_sheet: cannot write %s\n", sheet.c_str());
      ++failures;
    } else {
      std::printf("%s: %zu screens x %d languages\n", sheet.c_str(), screens.size(), Texts::kLanguageCount);
    }
  }
  std::printf("%d fit problems\n", problems);
  return failures ? 1 : 0;
}
