#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/sound/audio_clip.h"

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = JP_SOURCE_ROOT;
const fs::path kAudio = kRoot / "assets" / "audio";

struct Level {
  float rms = 0;      // whole clip
  float loudest = 0;  // RMS of the loudest 50 ms window: how loud the clip sounds at its peak
  float peak = 0;
};

// A clip shorter than one 50 ms window never enters the window loop and keeps loudest at 0.
Level Measure(const jp::AudioClip& c) {
  const auto& s = c.samples();
  Level l;
  double sum = 0;
  for (float x : s) {
    sum += double(x) * x;
    l.peak = std::max(l.peak, std::abs(x));
  }
  // The divisor is at least 1, so an empty clip gives 0 rather than a division by zero.
  l.rms = float(std::sqrt(sum / std::max<size_t>(1, s.size())));
  // Counted in values, two per mix frame. Windows advance by half their length, so a short burst
  // that straddles two of them still falls well inside a third.
  const size_t w = size_t(jp::kMixRate / 20) * 2;
  for (size_t i = 0; i + w <= s.size(); i += w / 2) {
    double e = 0;
    for (size_t j = i; j < i + w; ++j) e += double(s[j]) * s[j];
    l.loudest = std::max(l.loudest, float(std::sqrt(e / double(w))));
  }
  return l;
}

// The floor turns silence into -180 dB instead of minus infinity.
float Db(float v) { return 20 * std::log10(std::max(v, 1e-9f)); }

// Returns null after reporting a failure, so callers skip the clip and go on with the rest.
std::shared_ptr<jp::AudioClip> LoadClip(const fs::path& p) {
  std::string error;
  auto c = jp::AudioClip::Load(p.string(), error);
  EXPECT_TRUE(c) << error;
  return c;
}

nlohmann::json Manifest() {
  std::ifstream in(kAudio / "clips.json");
  EXPECT_TRUE(in) << "assets/audio/clips.json is missing";
  // Comments in the file are allowed; malformed or empty text throws, which fails the test.
  return nlohmann::json::parse(in, nullptr, true, true);
}

// The clip list and the folder agree, every clip is audible, not clipped, starts and ends without a click
// (a loop: its end runs into its start), and its level is close to the others'.
TEST(Clips, EveryClipIsListedAudibleCleanAndLevelled) {
  // Paths are kept relative to assets with forward slashes, the form the manifest uses, so that
  // the two sets can be compared directly.
  std::set<std::string> onDisk;
  for (auto& e : fs::recursive_directory_iterator(kAudio))
    if (e.path().extension() == ".wav") onDisk.insert(fs::relative(e.path(), kRoot / "assets").generic_string());
  std::set<std::string> listed;
  std::map<std::string, float> loudness;
  const nlohmann::json manifest = Manifest();
  for (auto& entry : manifest["clips"]) {
    const std::string file = entry["file"];
    const bool loop = entry["loop"];
    // Listed before it is loaded, so a broken file is not also reported as missing from the list.
    listed.insert(file);
    auto clip = LoadClip(kRoot / "assets" / file);
    if (!clip) continue;
    const Level l = Measure(*clip);
    EXPECT_GT(l.rms, 0.01f) << file << " is nearly silent";
    EXPECT_LT(l.peak, 0.99f) << file << " clips";
    const auto& s = clip->samples();
    const size_t n = s.size();
    // Channels alternate, so s[ch] is a channel's first value and s[n - 2 + ch] its last. A loop
    // may start and end away from zero as long as the step between the two is small.
    for (int ch = 0; ch < 2; ++ch) {
      if (loop) {
        EXPECT_LT(std::abs(s[n - 2 + ch] - s[ch]), 0.05f) << file << " jumps where it loops";
      } else {
        EXPECT_LT(std::abs(s[ch]), 0.01f) << file << " starts with a click";
        EXPECT_LT(std::abs(s[n - 2 + ch]), 0.01f) << file << " ends with a click";
      }
    }
    const float seconds = clip->length();
    if (!loop) {
      EXPECT_LT(seconds, 5.f) << file << " is long for an effect";
    }
    loudness[file] = Db(l.loudest);
  }
  EXPECT_EQ(onDisk, listed);
  ASSERT_FALSE(loudness.empty());
  std::vector<float> v;
  for (auto& [f, d] : loudness) v.push_back(d);
  // The median keeps one very loud clip from shifting the reference for the others. With an even
  // count this takes the upper of the two middle values. 6 dB is about a factor of two in
  // amplitude.
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  const float median = v[v.size() / 2];
  for (auto& [f, d] : loudness) EXPECT_NEAR(d, median, 6.f) << f << " is much louder or softer than the rest";
}

// Every clip file a scene or prefab file names ("audio/....wav"), once per naming.
std::vector<std::string> NamedClips() {
  std::vector<std::string> named;
  auto collect = [&](auto&& self, const nlohmann::json& j) -> void {
    if (j.is_string()) {
      const std::string s = j;
      if (s.size() > 4 && s.ends_with(".wav")) named.push_back(s);
    } else if (j.is_structured()) {
      for (auto& x : j) self(self, x);
    }
  };
  for (auto& e : fs::recursive_directory_iterator(kRoot / "scenes")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    collect(collect, nlohmann::json::parse(text.str(), nullptr, true, true));
  }
  return named;
}

// Every string that names a .wav in a scene or prefab file leads to a clip that exists and is audible.
TEST(Clips, EveryClipAShippedSceneNamesExistsAndIsAudible) {
  const std::vector<std::string> named = NamedClips();
  for (auto& file : named) {
    const fs::path p = kRoot / "assets" / file;
    ASSERT_TRUE(fs::exists(p)) << "a scene names " << file << ", which does not exist";
    if (auto clip = LoadClip(p)) {
      EXPECT_GT(Measure(*clip).rms, 0.01f) << file << " is nearly silent";
    }
  }
}

// Installed builds ship each clip as its Ogg Vorbis twin (made by the build, see src/app): every clip a
// scene names is found from its WAV name, lasts as long and sounds as loud as the WAV, and music streamed
// from the Ogg file reads the same samples from any point (a loop's wrap seeks) as read straight through.
TEST(Clips, EveryNamedClipShipsAsAnOggTwinThatSoundsTheSame) {
#ifndef JP_OGG_DIR
  GTEST_SKIP() << "no oggenc at configure time: the clips are installed as WAV";
#else
  const fs::path oggRoot = JP_OGG_DIR;
  std::vector<std::string> named = NamedClips();
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  ASSERT_FALSE(named.empty());
  int streamed = 0;
  for (const std::string& file : named) {
    fs::path ogg = oggRoot / file;
    ogg.replace_extension(".ogg");
    ASSERT_TRUE(fs::exists(ogg)) << file << " has no Ogg twin";
    auto wav = LoadClip(kRoot / "assets" / file);
    auto twin = LoadClip(oggRoot / file);  // the WAV name: read from the twin beside it
    if (!wav || !twin) continue;
    EXPECT_NEAR(twin->frames(), wav->frames(), 64) << file;
    EXPECT_EQ(twin->streamed(), wav->streamed()) << file;
    const float wavDb = Db(Measure(*wav).rms), oggDb = Db(Measure(*twin).rms);
    EXPECT_GT(oggDb, -40.0f) << file << " is nearly silent as Ogg";
    EXPECT_NEAR(oggDb, wavDb, 1.0f) << file;
    if (!twin->streamed()) continue;
    ++streamed;
    const auto whole = twin->samples();
    for (size_t from : {size_t(0), size_t(twin->frames()) / 3, size_t(twin->frames()) - 5000}) {
      jp::ClipReader reader;
      std::vector<int16_t> part(2 * 4096);
      ASSERT_TRUE(twin->DecodeFrames(reader, from, 4096, part.data())) << file;
      int worst = 0;
      for (size_t k = 0; k < part.size(); ++k)
        worst = std::max(worst, std::abs(int(part[k]) - int(std::lround(whole[from * 2 + k] * 32768.0f))));
      EXPECT_LE(worst, 1) << file << " read from frame " << from;
    }
  }
  EXPECT_EQ(streamed, 2) << "the two long loops stream from their Ogg files";
#endif
}

}  // namespace
