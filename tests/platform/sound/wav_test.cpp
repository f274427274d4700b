/*
 * Checks that WAV and Ogg Vorbis data becomes float stereo at the mix rate, and that bad data is
 * refused with a message naming the file. Most cases are built in memory and run from tables, a
 * row holding the bytes and the expected values or error text. The WAV tests that need a real file
 * write it to a temporary directory, which they remove at the end. One of them follows a clip from
 * header-only loading to the first use of its samples, where the order of calls matters because
 * asking for samples decodes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound/audio_clip.h"
#include "platform/sound/mixer.h"
#include "wav_bytes.h"

namespace jp {
namespace {

// One good file and what it must decode to; for mono input the left and right values are the same.
struct GoodCase {
  const char* what;
  Bytes file;
  int frames;
  float firstLeft, firstRight, lastLeft;
};

TEST(WavLoading, ConvertsToFloatStereoAtTheMixRate) {
  // Integers scale to -1..1: 16384 / 32768 is 0.5, the unsigned 8-bit 192 is (192 - 128) / 128 =
  // 0.5, and the 24-bit bytes 0, 0, 0x40 are 0x400000 / 0x800000 = 0.5.
  const GoodCase cases[] = {
      {"16-bit stereo", MakeWav({}, Pcm16({16384, -16384, 32767, 0})), 2, 0.5f, -0.5f, 32767 / 32768.0f},
      {"8-bit mono", MakeWav({1, 1, 48000, 8}, Bytes{192, 64, 128}), 3, 0.5f, 0.5f, 0.0f},
      {"24-bit mono", MakeWav({1, 1, 48000, 24}, Bytes{0, 0, 0x40, 0, 0, 0xC0}), 2, 0.5f, 0.5f, -0.5f},
      {"float stereo", MakeWav({3, 2, 48000, 32}, Float32({0.25f, -0.75f})), 1, 0.25f, -0.75f, 0.25f},
      // Half the rate: twice the frames, the in-between ones interpolated.
      {"16-bit mono at 24 kHz", MakeWav({1, 1, 24000, 16}, Pcm16({0, 16384, 16384})), 6, 0.0f, 0.0f, 0.5f},
  };
  for (const auto& c : cases) {
    // Starts non-empty to prove that a successful load clears it.
    std::string error = "stale";
    auto clip = AudioClip::FromWav(c.file, "t.wav", error);
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_TRUE(error.empty()) << c.what;
    EXPECT_EQ(clip->frames(), c.frames) << c.what;
    EXPECT_FLOAT_EQ(clip->samples()[0], c.firstLeft) << c.what;
    EXPECT_FLOAT_EQ(clip->samples()[1], c.firstRight) << c.what;
    EXPECT_FLOAT_EQ(clip->samples()[size_t(c.frames - 1) * 2], c.lastLeft) << c.what;
  }
  std::string e;
  // Index 2 is the left side of output frame 1, halfway between the source values 0 and 0.5.
  EXPECT_NEAR(AudioClip::FromWav(MakeWav({1, 1, 24000, 16}, Pcm16({0, 16384})), "t", e)->samples()[2], 0.25f, 1e-6f);
}

TEST(WavLoading, RefusesBadFilesWithAReason) {
  Bytes notRiff = MakeWav({}, Pcm16({1, 2}));
  notRiff[3] = 'X';
  Bytes noFmt = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // The truncated row holds 8 data bytes but claims 408; the one cut inside a frame has 3 bytes
  // where a 16-bit stereo frame takes 4.
  struct BadCase {
    const char* what;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a WAV file"},
      {"bad header", notRiff, "not a WAV file"},
      {"no chunks", noFmt, "no fmt chunk"},
      {"truncated data", MakeWav({}, Pcm16({1, 2, 3, 4}), 400), "truncated"},
      {"cut inside a frame", MakeWav({}, Bytes{1, 2, 3}), "truncated"},
      {"compressed", MakeWav({2, 1, 48000, 16}, Pcm16({1})), "unsupported sample encoding"},
      {"three channels", MakeWav({1, 3, 48000, 16}, Pcm16({1, 2, 3})), "mono and stereo"},
      {"12-bit", MakeWav({1, 1, 48000, 12}, Pcm16({1})), "unsupported sample size"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav(c.file, "bad.wav", error)) << c.what;
    EXPECT_NE(error.find("bad.wav: "), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WavLoading, LoadsFromAFileAndNamesAMissingOne) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("jp_wav_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / "click.wav").string();
  Bytes file = MakeWav({}, Pcm16({100, 200, 300, 400}));
  // The temporary stream closes at the end of the statement, so the file is complete before Load
  // reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  std::string error;
  auto clip = AudioClip::Load(path, error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "click");
  EXPECT_FLOAT_EQ(clip->length(), 2.0f / kMixRate);

  EXPECT_FALSE(AudioClip::Load((dir / "missing.wav").string(), error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// A loaded file is read only as far as its header; advancing it without output (no sound device) never
// decodes it; the samples come on first use; a file gone by then is heard as silence of its length.
TEST(WavLoading, DecodesOnFirstUseOnly) {
  auto dir = std::filesystem::temp_directory_path() / ("jp_wav_lazy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const Bytes& b) {
    auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
  };
  std::string error;
  auto clip = AudioClip::Load(write("mono.wav", MakeWav({1, 1, 24000, 16}, Pcm16({0, 16384, 16384}))), error);
  ASSERT_TRUE(clip) << error;
  EXPECT_FALSE(clip->decoded());
  // Known from the header alone: 3 frames at 24 kHz become 6 at the mix rate.
  EXPECT_EQ(clip->frames(), 6);

  Voice v;
  v.clip = clip;
  v.playing = true;
  MixVoices({&v, 1}, nullptr, 4);
  EXPECT_FALSE(clip->decoded()) << "advancing without output decoded the clip";
  EXPECT_EQ(v.position, 4);

  // Must come after the checks above, since this call decodes; index 10 is the left side of the
  // last frame, number 5.
  EXPECT_FLOAT_EQ(clip->samples()[10], 0.5f);
  EXPECT_TRUE(clip->decoded());
  EXPECT_EQ(clip->samples().size(), 12u);

  // A bad header is refused at load time, with the file's name.
  EXPECT_FALSE(AudioClip::Load(write("cut.wav", MakeWav({}, Pcm16({1, 2}), 400)), error));
  EXPECT_NE(error.find("cut.wav: truncated"), std::string::npos) << error;

  // The samples are not zero, so the silence below cannot come from the file itself.
  auto gone = AudioClip::Load(write("gone.wav", MakeWav({}, Pcm16({9000, 9000, 9000, 9000}))), error);
  ASSERT_TRUE(gone) << error;
  std::filesystem::remove(dir / "gone.wav");
  ASSERT_EQ(gone->samples().size(), 4u);
  for (float x : gone->samples()) EXPECT_EQ(x, 0.0f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jp

namespace jp {
namespace {

// The browser build ships each clip as Ogg Vorbis beside the name the scenes give (x.wav -> x.ogg). The
// fixture is 0.1 s of a 440 Hz tone, mono at 24 kHz.
TEST(OggLoading, AMissingWavIsReadFromItsOggTwinAtTheMixRate) {
  std::string fixture = std::string(JP_SOURCE_ROOT) + "/tests/platform/sound/fixture/";
  std::string error;
  auto clip = AudioClip::Load(fixture + "tone.wav", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_NEAR(clip->length(), 0.1f, 1e-3f);
  float peak = 0;
  for (size_t i = 0; i < clip->samples().size(); i += 2) {
    EXPECT_EQ(clip->samples()[i], clip->samples()[i + 1]) << "mono plays on both sides";
    peak = std::max(peak, std::abs(clip->samples()[i]));
  }
  // Vorbis is lossy, so the peak may stray from 0.366 by up to 0.08.
  EXPECT_NEAR(peak, 12000.0f / 32768.0f, 0.08f);
}

TEST(OggLoading, RefusesDataThatIsNotOggVorbisNamingTheFile) {
  // The cut header has the right OggS mark but only 10 bytes, so it passes for Ogg and fails later
  // with a different reason.
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not an Ogg Vorbis file"},
      {"a WAV", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not an Ogg Vorbis file"},
      {"a cut header", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0}, "damaged Ogg Vorbis data"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromOgg(c.bytes, "bad.ogg", error)) << c.what;
    EXPECT_NE(error.find("bad.ogg: "), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace jp
