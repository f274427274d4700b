/*
 * Runs an AudioManager in a headless engine, one fixed 1/60 s frame at a time, and checks the
 * volumes, play states and source lists that result. The fixture opens storage, installs sound and
 * sets a scene builder before it adds the manager, and each test then plays clips, loads scenes
 * and counts frames against clip and fade lengths. Sources are held through jp::Ref, which tests
 * false once its source is destroyed, so a test can look at one that is already gone.
 */
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/sound/install.h"
#include "platform/storage/prefs.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A constant 0.1 in both channels: the tests look at source state, not at the sound. The samples
// are interleaved, hence two values per mix frame.
std::shared_ptr<jp::AudioClip> Tone(float seconds, std::string name = "tone") {
  return jp::AudioClip::FromSamples(std::vector<float>(size_t(seconds * jp::kMixRate) * 2, 0.1f), std::move(name));
}

// A persistent services object with the manager, scenes built from nothing but an object of their own.
class Manager : public ::testing::Test {
protected:
  Manager() {
    jp::Debug::SetEcho(false);
    jp::Storage::OpenInMemory();
    jp::RunOptions o;
    o.headless = true;
    jp::InstallSound(engine, o);
    // Loading "A" just creates an object "ARoot", so scene changes need no scene file.
    engine.SetSceneBuilder([](const jp::BuildEntry& e, std::string&) {
      jp::GameObject::Create(e.name + "Root");
      return true;
    });
    audio = jp::GameObject::Create("Services")->AddComponent<AudioManager>();
  }
  ~Manager() override { jp::Storage::Close(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // A failed ASSERT returns from this helper only; the calling test runs on.
  void Load(const std::string& name) {
    std::string error;
    ASSERT_TRUE(engine.LoadSceneEntry({name, ""}, -1, error)) << error;
  }
  jp::Engine engine;
  AudioManager* audio;
};

TEST_F(Manager, EndedEffectLeavesAllThreeListsOnTheNextFrame) {
  jp::Ref<jp::AudioSource> fx = audio->PlaySound(Tone(0.1f), 1, true);
  // Stops on the first frame that finds the clip ended, so the source is still listed below; the
  // cleanup comes one frame later. The limit of 60 frames is ten times the clip's length.
  for (int i = 0; i < 60 && fx->isPlaying(); ++i) Frames(1);
  ASSERT_FALSE(fx->isPlaying());
  EXPECT_EQ(audio->EffectSources().size(), 1u);
  Frames(1);
  EXPECT_TRUE(audio->EffectSources().empty());
  EXPECT_TRUE(audio->EffectSceneFlags().empty());
  EXPECT_TRUE(audio->EffectFadeFlags().empty());
  EXPECT_FALSE(fx) << "the finished source is destroyed";
}

TEST_F(Manager, SceneBoundEffectFadesAfterALoadAndAnUnboundOnePlaysOn) {
  Load("A");
  jp::Ref<jp::AudioSource> bound = audio->PlaySound(Tone(2), true);
  jp::Ref<jp::AudioSource> unbound = audio->PlaySound(Tone(1), false);
  Frames(3);
  Load("B");
  Frames(9);  // 0.15 s
  // Nine frames are half of a 0.3 s fade. One frame is worth about 0.056 of volume, more than the
  // tolerance, so a fade that starts a frame late fails here.
  EXPECT_NEAR(bound->volume, 0.5f, 0.02f);
  Frames(11);  // 0.333 s: at 0 after 0.3 s, destroyed on a following frame
  EXPECT_FALSE(bound);
  ASSERT_TRUE(unbound);
  EXPECT_TRUE(unbound->isPlaying());
  EXPECT_EQ(unbound->volume, 1);
  EXPECT_EQ(audio->EffectSources().size(), 1u);
  // 83 frames since it was started, about 1.4 s for a clip of 1 s.
  Frames(60);
  EXPECT_FALSE(unbound) << "reclaimed once it has played to its end";
}

TEST_F(Manager, SwitchOffSilencesEverySourceAndOnRaisesThemToOne) {
  auto song = Tone(5);
  audio->PlayMusic(song, 0.4f);
  jp::Ref<jp::AudioSource> loop = audio->PlayManualSound(song, nullptr, 0.7f);
  audio->SetVolume(false);
  // Started while the switch is off, a sound still plays, but at volume 0, so switching on can
  // raise it part way through.
  jp::Ref<jp::AudioSource> fx = audio->PlaySound(Tone(1), 1, true);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->volume, 0);
  EXPECT_EQ(loop->volume, 0);
  EXPECT_EQ(audio->MusicSource()->volume, 0);
  EXPECT_EQ(jp::Prefs::GetInt(AudioManager::kSwitchKey, -1), 0);

  audio->SetVolume(true);
  EXPECT_EQ(fx->volume, 1);
  // It was asked for at 0.7 but comes back at 1; only the music gets its own volume back.
  EXPECT_EQ(loop->volume, 1);
  EXPECT_FLOAT_EQ(audio->MusicSource()->volume, 0.4f) << "music goes back to its own volume";
  EXPECT_EQ(jp::Prefs::GetInt(AudioManager::kSwitchKey, -1), 1);
}

TEST_F(Manager, SameMusicChangesNothingAndAnotherFadesOverTheFadeTime) {
  auto first = Tone(5, "first"), second = Tone(5, "second");
  jp::AudioSource* music = audio->MusicSource();
  audio->PlayMusic(first, 0.8f);
  Frames(2);
  audio->PlayMusic(first, 0.3f);
  // Half a second, longer than the fade, so a change begun by the repeated request would show by
  // now.
  Frames(30);
  EXPECT_EQ(music->clip, first);
  EXPECT_FLOAT_EQ(music->volume, 0.8f);

  audio->PlayMusic(second, 0.6f);
  Frames(9);  // 0.15 s of 0.3
  EXPECT_EQ(music->clip, first);
  // Half of full volume, not half of the 0.8 it was playing at, which would be 0.4 and outside the
  // tolerance.
  EXPECT_NEAR(music->volume, 0.5f, 0.06f);
  Frames(10);
  // The clip changes only once the fade is over, and the new one is then at its full 0.6 without a
  // fade in.
  EXPECT_EQ(music->clip, second);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume, 0.6f);
}

TEST_F(Manager, TwoManualRequestsGiveTwoKeptSources) {
  auto clip = Tone(0.2f);
  jp::Ref<jp::AudioSource> a = audio->PlayManualSound(clip, nullptr, 1);
  jp::Ref<jp::AudioSource> b = audio->PlayManualSound(clip, nullptr, 1);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  Frames(60);  // both clips have ended: the manager still keeps them
  ASSERT_EQ(audio->ManualSources().size(), 2u);
  EXPECT_TRUE(a && b);
  EXPECT_EQ(audio->PlayManualSound(clip, a.get(), 1), a.get()) << "a kept source can be played again";
}

TEST_F(Manager, ManualSourcesOfAnUnloadedSceneAreReleased) {
  Load("Booth");
  jp::Ref<jp::AudioSource> booth = audio->PlayManualSound(Tone(1), nullptr, 1);
  // Looping keeps it from ending by itself, so only the scene change can account for its release.
  booth->loop = true;
  Load("Home");
  jp::Ref<jp::AudioSource> home = audio->PlayManualSound(Tone(1), nullptr, 1);
  // It counts as not playing as soon as the new scene is loaded; the source itself goes on the
  // next frame.
  EXPECT_FALSE(audio->IsManualSoundPlaying(booth.get()));
  Frames(1);
  EXPECT_FALSE(booth);
  ASSERT_EQ(audio->ManualSources().size(), 1u);
  EXPECT_TRUE(audio->IsManualSoundPlaying(home.get()));
  Load("Home");  // the same scene loaded again is a new scene
  Frames(1);
  EXPECT_FALSE(home);
  EXPECT_TRUE(audio->ManualSources().empty());
}

}  // namespace
