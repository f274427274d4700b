/*
 * Checks how an audio source keeps time on the silent device, and how the sound set-up behaves
 * with a missing or dummy SDL driver. The fixture installs the headless device and one source; its
 * tests step the engine by hand, and a step moves a playing source by 800 frames, so clip lengths
 * turn into exact step counts. The last two tests build their own engine and choose the driver
 * through the environment before the device opens, one counting the fallback message, the other
 * waiting for the device thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/install.h"
#include "platform/sound/sound_device.h"

namespace jp {
namespace {

constexpr double kFrame = 1.0 / 60;  // 800 mixer frames

std::shared_ptr<AudioClip> Tone(float seconds) {
  // Truncates to whole frames before doubling for stereo, so the sample count is even: 0.5 s gives
  // 24000 frames and 48000 floats.
  return AudioClip::FromSamples(std::vector<float>(size_t(seconds * kMixRate) * 2, 0.1f), "tone");
}

class NullDevice : public ::testing::Test {
protected:
  NullDevice() {
    RunOptions o;
    o.headless = true;
    InstallSound(engine, o);
    object = GameObject::Create("Speaker");
    source = object->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  Engine engine;
  GameObject* object;
  AudioSource* source;
};

TEST_F(NullDevice, HeadlessInstallsTheSilentDevice) {
  auto* dev = engine.GetModule<SoundDevice>();
  ASSERT_NE(dev, nullptr);
  EXPECT_FALSE(dev->audible());
}

// At 48000 frames a second the clip has 24000 frames, which is 30 steps of 800: after 29 it stands
// at 23200, and the 30th ends it and puts the time back to 0.
TEST_F(NullDevice, ClipEndsAfterItsLengthOfFrames) {
  source->clip = Tone(0.5f);
  source->Play();
  Frames(29);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 29 * 800.0f / kMixRate);
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0);
}

TEST_F(NullDevice, TimeScaleDoesNotHoldSoundBack) {
  Time::SetTimeScale(0);
  source->clip = Tone(0.5f);
  source->Play();
  Frames(30);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(NullDevice, LoopingClipPlaysOnAndLoopCanBeSwitchedOff) {
  source->clip = Tone(0.1f);
  source->loop = true;
  source->Play();
  // The clip has 4800 frames, six steps, so 20 steps are three rounds and 1600 frames; the 3200
  // left need four more, and the seven below leave room.
  Frames(20);
  EXPECT_TRUE(source->isPlaying());
  source->loop = false;  // takes effect through the per-frame push of the fields
  Frames(7);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(NullDevice, PauseKeepsThePositionAndPlayResumes) {
  source->clip = Tone(1);
  source->Play();
  Frames(10);
  float at = source->time();
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  Frames(10);
  EXPECT_FLOAT_EQ(source->time(), at);
  source->Play();  // on a paused source: resumes, as UnPause
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), at + 800.0f / kMixRate);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0);
}

TEST_F(NullDevice, InactiveObjectStopsItsSourceAndPlayOnAwakeRestartsIt) {
  source->clip = Tone(1);
  source->Play();
  Frames(5);
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // refused on an inactive object
  EXPECT_FALSE(source->isPlaying());
  // Playback starts again without a Play call and from 0, not from the 4000 frames reached before.
  object->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0);
}

TEST_F(NullDevice, DestroyedSourceFreesItsVoice) {
  source->clip = Tone(1);
  source->Play();
  Destroy(object);
  Frames(1);
  // The slot goes back to the table: a new source gets it, silent until played.
  auto* fresh = GameObject::Create("Next")->AddComponent<AudioSource>();
  EXPECT_FALSE(fresh->isPlaying());
  EXPECT_FLOAT_EQ(fresh->time(), 0);
}

// The device fallback: SDL reads the driver from the environment when its audio starts.
class ScopedDriver {
public:
  explicit ScopedDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~ScopedDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(SoundInstall, NoDeviceFallsBackToSilenceAndSaysSoOnce) {
  ScopedDriver driver("no-such-driver");
  Debug::Clear();
  Engine e;
  InstallSound(e, RunOptions{});
  auto* dev = e.GetModule<SoundDevice>();
  ASSERT_NE(dev, nullptr);
  EXPECT_FALSE(dev->audible());
  int said = 0;
  for (auto& l : Debug::Lines()) said += l.find("runs silent") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(SoundInstall, SdlDeviceThreadPullsTheMixer) {
  ScopedDriver driver("dummy");
  Engine e;
  std::string error;
  // Opened directly rather than through InstallSound, so a failure shows here instead of turning
  // into the silent device.
  auto dev = OpenSdlSoundDevice(error);
  ASSERT_TRUE(dev) << error;
  EXPECT_TRUE(dev->audible());
  e.AddModule(std::move(dev));
  auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  s->clip = Tone(0.5f);
  s->loop = true;
  s->Play();
  // Not a speed check: only that the device thread moves the playhead at all.
  for (int i = 0; i < 500 && s->time() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(s->time(), 0);
  s->volume = 0.5f;
  e.Frame(kFrame);
}

}  // namespace
}  // namespace jp
