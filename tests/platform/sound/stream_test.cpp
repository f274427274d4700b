#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/run_options.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/install.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/clip_stream.h"
#include "platform/sound/mixer.h"
#include "wav_bytes.h"

namespace jp {
namespace {

namespace fs = std::filesystem;

// Music-like content: two tones and a little noise, so that any misplaced block shows.
Bytes Music(const WavSpec& w, double seconds) {
  Bytes data;
  const int frames = int(seconds * w.rate);
  uint32_t noise = 12345;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < w.channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      double x = 0.4 * std::sin(i * (0.031 + 0.007 * c)) + 0.3 * std::sin(i * 0.0013) + double(noise >> 24) / 2560.0;
      if (w.bits == 16) Put16(data, uint32_t(uint16_t(int16_t(std::lrint(x * 32000)))));
      else {
        int32_t v = int32_t(std::lrint(x * 8000000));
        data.insert(data.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
      }
    }
  return MakeWav(w, data);
}

class StreamTest : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override {
    ClipStream::StopFeeder();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const Bytes& b) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
  }
  fs::path dir_ = fs::temp_directory_path() / ("jp_stream_" + std::to_string(::getpid()));
};

Voice Looping(std::shared_ptr<const AudioClip> c, float pitch) {
  Voice v;
  v.clip = std::move(c);
  v.loop = v.playing = true;
  v.pitch = pitch;
  return v;
}

// Mixes `calls` device buffers from both voices, the streamed one after `feed` has run, and returns the
// first buffer and sample at which they differ (-1: none).
template <class Feed>
std::pair<int, int> FirstDifference(Voice& decoded, Voice& streamed, int calls, Feed feed) {
  constexpr int kBuffer = 1024;
  std::vector<float> a(kBuffer * 2), b(kBuffer * 2);
  for (int call = 0; call < calls; ++call) {
    MixVoices({&decoded, 1}, a.data(), kBuffer);
    feed(streamed, kBuffer);
    MixVoices({&streamed, 1}, b.data(), kBuffer);
    for (int i = 0; i < kBuffer * 2; ++i)
      if (a[size_t(i)] != b[size_t(i)]) return {call, i};
  }
  return {-1, -1};
}

// A long clip heard through its stream gives exactly the samples of the whole clip decoded at once,
// through two loop points, at any rate and pitch, and never decodes the whole file.
TEST_F(StreamTest, AStreamedLoopSoundsExactlyAsTheDecodedClip) {
  struct Case {
    const char* what;
    WavSpec wav;
    double seconds;
    float pitch;
  } cases[] = {
      {"16-bit stereo at the mix rate", {1, 2, 48000, 16}, 4.3, 1.0f},
      {"16-bit mono at 44.1 kHz, resampled", {1, 1, 44100, 16}, 4.2, 1.0f},
      {"24-bit stereo, faster", {1, 2, 48000, 24}, 4.1, 1.37f},
  };
  for (const Case& c : cases) {
    Bytes file = Music(c.wav, c.seconds);
    std::string error;
    auto whole = AudioClip::FromWav(file, "whole.wav", error);
    auto clip = AudioClip::Load(Write("music.wav", file), error);
    ASSERT_TRUE(whole && clip) << c.what << ": " << error;
    ASSERT_TRUE(clip->streamed()) << c.what;
    ASSERT_EQ(clip->frames(), whole->frames()) << c.what;

    Voice decoded = Looping(whole, c.pitch), streamed = Looping(clip, c.pitch);
    streamed.stream = std::make_shared<ClipStream>(clip);
    // Two and a half times round the clip, refilled between the device's buffers as the feeder would.
    const int calls = int(2.5 * clip->frames() * c.pitch / 1024);
    auto [call, sample] = FirstDifference(decoded, streamed, calls, [](Voice& v, int) { v.stream->Refill(); });
    EXPECT_EQ(call, -1) << c.what << ": buffer " << call << ", sample " << sample;
    EXPECT_EQ(streamed.stream->TakeUnderruns(), 0) << c.what;
    EXPECT_FALSE(clip->decoded()) << c.what << ": the whole file was decoded";
  }
}

// An effect (too short to stream) is decoded from its file piece by piece into the same samples as the
// whole file at once, resampled or not.
TEST_F(StreamTest, AnEffectDecodedInPiecesEqualsTheWholeFile) {
  for (WavSpec w : {WavSpec{1, 2, 48000, 16}, WavSpec{1, 1, 44100, 24}}) {
    Bytes file = Music(w, 1.3);
    std::string error;
    auto whole = AudioClip::FromWav(file, "whole.wav", error);
    auto clip = AudioClip::Load(Write("effect.wav", file), error);
    ASSERT_TRUE(whole && clip) << error;
    EXPECT_FALSE(clip->streamed());
    ASSERT_EQ(clip->samples().size(), whole->samples().size());
    for (size_t i = 0; i < whole->samples().size(); ++i)
      ASSERT_EQ(clip->samples()[i], whole->samples()[i]) << w.rate << " Hz, sample " << i;
  }
}

// The same with the feeder thread doing the decoding while the test mixes as a device would; a clip
// that is not looping ends.
TEST_F(StreamTest, TheFeederThreadKeepsThePlayheadFed) {
  Bytes file = Music({}, 4.5);
  std::string error;
  auto whole = AudioClip::FromWav(file, "whole.wav", error);
  auto clip = AudioClip::Load(Write("music.wav", file), error);
  ASSERT_TRUE(whole && clip) << error;

  Voice decoded = Looping(whole, 1), streamed = Looping(clip, 1);
  streamed.stream = ClipStream::Start(clip, 0, true);
  auto waitReady = [](Voice& v, int frames) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!v.stream->Ready(v.position, frames, v.loop) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const int calls = int(1.5 * clip->frames() / 1024);
  auto [call, sample] = FirstDifference(decoded, streamed, calls, waitReady);
  EXPECT_EQ(call, -1) << "buffer " << call << ", sample " << sample;
  EXPECT_EQ(streamed.stream->TakeUnderruns(), 0);

  decoded.loop = streamed.loop = false;
  FirstDifference(decoded, streamed, calls, waitReady);
  EXPECT_FALSE(streamed.playing);
  EXPECT_FALSE(clip->decoded());
}

// A file damaged after it was loaded (cut short on disk) plays up to the damage, then silence, with one
// warning naming the file; nothing crashes and the voice keeps its time.
TEST_F(StreamTest, AFileCutShortAfterLoadingIsLoggedAndHeardAsSilence) {
  Bytes file = Music({}, 4.5);
  std::string error;
  auto whole = AudioClip::FromWav(file, "whole.wav", error);
  const std::string path = Write("cut.wav", file);
  auto clip = AudioClip::Load(path, error);
  ASSERT_TRUE(whole && clip) << error;
  fs::resize_file(path, file.size() / 2);
  Debug::SetEcho(false);
  Debug::Clear();

  Voice decoded = Looping(whole, 1), streamed = Looping(clip, 1);
  decoded.loop = streamed.loop = false;
  streamed.stream = std::make_shared<ClipStream>(clip);
  const int intact = int(clip->frames() / 2 / ClipStream::kBlockFrames) * ClipStream::kBlockFrames - 2048;
  std::vector<float> a(size_t(clip->frames()) * 2), b(a.size());
  for (int at = 0; at < clip->frames(); at += 1024) {
    int n = std::min(1024, clip->frames() - at);
    MixVoices({&decoded, 1}, a.data() + size_t(at) * 2, n);
    streamed.stream->Refill();
    MixVoices({&streamed, 1}, b.data() + size_t(at) * 2, n);
  }
  EXPECT_TRUE(streamed.stream->failed());
  EXPECT_FALSE(streamed.playing) << "the clip did not run to its end";
  for (int i = 0; i < intact * 2; ++i) ASSERT_EQ(a[size_t(i)], b[size_t(i)]) << "sample " << i << " before the damage";
  for (size_t i = a.size() / 2 + 2 * ClipStream::kBlockFrames * 2; i < b.size(); ++i)
    ASSERT_EQ(b[i], 0.0f) << "sample " << i << " after the damage";
  int warnings = 0;
  for (const std::string& line : Debug::Lines())
    warnings += line.find("cut.wav") != std::string::npos && line.find("can no longer be read") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  Debug::SetEcho(true);
}

// Through the game's own parts: on SDL's device (the dummy driver pulls like a card) a music source's
// playhead runs over the loop point from a stream; headless, playing it decodes nothing at all.
TEST_F(StreamTest, MusicOnADeviceLoopsFromItsStreamAndHeadlessDecodesNothing) {
  std::string error;
  auto clip = AudioClip::Load(Write("music.wav", Music({}, 4.2)), error);
  ASSERT_TRUE(clip) << error;
  {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine e;
    auto dev = OpenSdlSoundDevice(error);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(dev) << error;
    e.AddModule(std::move(dev));
    auto* s = GameObject::Create("Music")->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->Play();
    s->SetTime(clip->length() - 0.05f);
    // Not a speed check: only that the device thread carries the playhead over the end and on.
    for (int i = 0; i < 500 && s->time() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LT(s->time(), 1) << "the loop did not wrap";
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(clip->decoded());
  }
  Engine e;
  RunOptions headless;
  headless.headless = true;
  InstallSound(e, headless);
  auto* s = GameObject::Create("Music")->AddComponent<AudioSource>();
  s->clip = clip;
  s->loop = true;
  s->Play();
  for (int i = 0; i < 300; ++i) e.Frame(1.0 / 60);
  EXPECT_NEAR(s->time(), 5 - clip->length(), 0.01) << "the silent device keeps the music's time";
  EXPECT_FALSE(clip->decoded());
}

}  // namespace
}  // namespace jp
