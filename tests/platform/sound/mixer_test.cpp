/*
 * Checks MixVoices on voices set up by hand over short synthetic clips. A test mixes a few frames
 * into an interleaved stereo buffer, then compares the samples and the state left in the voices,
 * such as position and playing. That state carries over, so a second call on the same voices goes
 * on where the first ended. A null buffer advances the voices without giving samples, and the last
 * test holds that path to the result of audible mixing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound/mixer.h"

namespace jp {
namespace {

// A clip whose every frame is (l, r).
std::shared_ptr<const AudioClip> Constant(int frames, float l, float r) {
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) s.insert(s.end(), {l, r});
  return AudioClip::FromSamples(std::move(s));
}
// A clip whose frame i is (i / 10, -i / 10).
std::shared_ptr<const AudioClip> Ramp(int frames) {
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) s.insert(s.end(), {i / 10.0f, -i / 10.0f});
  return AudioClip::FromSamples(std::move(s));
}
Voice Playing(std::shared_ptr<const AudioClip> c, float volume = 1, bool loop = false) {
  Voice v;
  v.clip = std::move(c);
  // Gain starts equal to volume, so the voice is settled from its first frame; a difference would
  // start a volume ramp and bend the expected samples.
  v.volume = v.gain = volume;
  v.loop = loop;
  v.playing = true;
  return v;
}

TEST(Mixer, SumsTwoSourcesAtTheirVolumes) {
  // The second voice plays at half volume: left is 0.1 + 0.5 * 0.3 = 0.25, right is 0.2 - 0.5 *
  // 0.1 = 0.15.
  std::vector<Voice> v{Playing(Constant(100, 0.1f, 0.2f)), Playing(Constant(100, 0.3f, -0.1f), 0.5f)};
  std::vector<float> out(20, 9.0f);  // stale contents are overwritten
  MixVoices(v, out.data(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(out[i * 2], 0.1f + 0.15f);
    EXPECT_FLOAT_EQ(out[i * 2 + 1], 0.2f - 0.05f);
  }
  EXPECT_DOUBLE_EQ(v[0].position, 10);
  EXPECT_DOUBLE_EQ(v[1].position, 10);
}

TEST(Mixer, LoopWrapsAndEndWithoutLoopStops) {
  // Ten frames from a four-frame clip: the loop reads 0 to 3 twice, then 0 and 1, and stands at 2;
  // the other voice falls silent after frame 3 and rewinds to 0.
  std::vector<Voice> looping{Playing(Ramp(4), 1, true)}, once{Playing(Ramp(4))};
  std::vector<float> a(20), b(20);
  MixVoices(looping, a.data(), 10);
  MixVoices(once, b.data(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(a[i * 2], (i % 4) / 10.0f) << i;
    EXPECT_FLOAT_EQ(b[i * 2], i < 4 ? i / 10.0f : 0.0f) << i;
    EXPECT_FLOAT_EQ(b[i * 2 + 1], i < 4 ? -i / 10.0f : 0.0f) << i;
  }
  EXPECT_TRUE(looping[0].playing);
  EXPECT_DOUBLE_EQ(looping[0].position, 2);
  EXPECT_FALSE(once[0].playing);
  EXPECT_DOUBLE_EQ(once[0].position, 0);
}

TEST(Mixer, ClipEndingExactlyAtTheBufferEndStops) {
  std::vector<Voice> v{Playing(Ramp(8))};
  MixVoices(v, nullptr, 4);
  EXPECT_TRUE(v[0].playing);
  // Position reaches the clip's length, 8, with the last frame of this call; the voice has to stop
  // now, not on the next call.
  MixVoices(v, nullptr, 4);
  EXPECT_FALSE(v[0].playing);
}

TEST(Mixer, PausedVoiceIsSilentAndKeepsItsPlace) {
  std::vector<Voice> v{Playing(Ramp(50)), Playing(Constant(50, 0.5f, 0.5f))};
  MixVoices(v, nullptr, 5);
  v[0].paused = true;
  std::vector<float> out(20);
  MixVoices(v, out.data(), 10);
  for (float s : out) EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_DOUBLE_EQ(v[0].position, 5);
  v[0].paused = false;
  MixVoices(v, out.data(), 1);
  EXPECT_FLOAT_EQ(out[0], 0.5f + 0.5f);
}

TEST(Mixer, VolumeChangeRampsInsteadOfStepping) {
  std::vector<Voice> v{Playing(Constant(kVolumeRampFrames * 4, 1, 1))};
  // Only volume changes; gain is still 1 and comes down over kVolumeRampFrames frames.
  v[0].volume = 0;
  std::vector<float> out(size_t(kVolumeRampFrames) * 4);
  MixVoices(v, out.data(), kVolumeRampFrames * 2);
  EXPECT_GT(out[0], 0.99f);
  EXPECT_NEAR(out[(kVolumeRampFrames / 2) * 2], 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(out[(kVolumeRampFrames + 1) * 2], 0.0f);
  for (int i = 1; i < kVolumeRampFrames; ++i) EXPECT_LE(out[i * 2], out[(i - 1) * 2]);
}

TEST(Mixer, OutputIsClampedAndPitchSkipsFrames) {
  std::vector<Voice> loud{Playing(Constant(10, 0.8f, -0.8f)), Playing(Constant(10, 0.8f, -0.8f))};
  std::vector<float> out(4);
  MixVoices(loud, out.data(), 2);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], -1.0f);

  std::vector<Voice> fast{Playing(Ramp(10))};
  // Output frames 0 and 1 read clip frames 0 and 2, so the second left sample is 0.2 and the
  // position ends at 4.
  fast[0].pitch = 2;
  MixVoices(fast, out.data(), 2);
  EXPECT_FLOAT_EQ(out[2], 0.2f);
  EXPECT_DOUBLE_EQ(fast[0].position, 4);
}

// A silent run (no device) leaves every voice where mixing the same frames would: looped or not, at the
// clip's own rate (advanced in one go) or another, mid-ramp or settled, through several wraps.
TEST(Mixer, AdvancingSilentlyEndsWhereMixingDoes) {
  struct Case {
    int clipFrames;
    bool loop;
    float pitch, gainFrom;
    int chunk, chunks;
  };
  // The first case ends inside its eighth chunk (7 * 8 = 56 > 50), the second wraps five times in
  // 253 frames, and the last ends exactly with its first chunk, so its second runs on a stopped
  // voice.
  for (const Case& c : {Case{50, false, 1, 1, 7, 9}, Case{50, true, 1, 1, 23, 11}, Case{50, true, 1, 0.2f, 45, 12},
                        Case{40, false, 1.5f, 1, 6, 10}, Case{40, true, 0.75f, 1, 9, 20}, Case{64, false, 1, 1, 64, 2}}) {
    std::vector<Voice> heard{Playing(Ramp(c.clipFrames), 1, c.loop)}, silent = heard;
    for (Voice* v : {&heard[0], &silent[0]}) v->pitch = c.pitch, v->gain = c.gainFrom;
    std::vector<float> out(size_t(c.chunk) * 2);
    for (int k = 0; k < c.chunks; ++k) {
      MixVoices(heard, out.data(), c.chunk);
      MixVoices(silent, nullptr, c.chunk);
      ASSERT_EQ(silent[0].playing, heard[0].playing) << c.clipFrames << " chunk " << k;
      ASSERT_EQ(silent[0].position, heard[0].position) << c.clipFrames << " chunk " << k;
      ASSERT_EQ(silent[0].gain, heard[0].gain) << c.clipFrames << " chunk " << k;
    }
  }
}

}  // namespace
}  // namespace jp
