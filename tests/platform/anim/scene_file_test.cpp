// Animators and audio sources as a scene file gives them: controller and clip by path under assets/,
// a controller written inline, a clip event calling a handler of the scene.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "anim_test_util.h"
#include "platform/anim/register.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/install.h"
#include "platform/sound/register.h"

namespace jp {
namespace {

namespace fs = std::filesystem;

// 0.25 s of a quiet 16-bit mono tone at 48 kHz.
void WriteWav(const fs::path& p) {
  // At 48 kHz this is 12000 frames of two bytes, 24000 bytes of samples.
  const uint32_t frames = kMixRate / 4, data = frames * 2;
  std::ofstream o(p, std::ios::binary);
  // Writes the bytes as they lie in memory. WAV numbers are little-endian, so this relies on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  o << "RIFF";
  // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8
  // for the data header, then the samples.
  u32(36 + data);
  o << "WAVEfmt ";
  // In order: chunk size, PCM, one channel, frames per second, bytes per second, bytes per frame,
  // bits per sample. The order and widths are fixed by the format.
  u32(16), u16(1), u16(1), u32(kMixRate), u32(kMixRate * 2), u16(2), u16(16);
  o << "data";
  u32(data);
  // Half of each 100 frames is high and half low, a square wave of 480 Hz at under a tenth of full
  // volume.
  for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(int16_t((i % 100 < 50) ? 3000 : -3000)));
}

class SceneFile : public ::testing::Test {
protected:
  SceneFile() : root(fs::temp_directory_path() / ("jp_anim_scene_" + std::to_string(::getpid()))) {
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "assets/anim");
    fs::create_directories(root / "assets/sounds");
    WriteWav(root / "assets/sounds/beep.wav");
    // The event sits exactly at the clip's length, so it must still fire when the clip ends. It
    // names a component as well as a path, to pick the handler's owner on Badge.
    std::ofstream(root / "assets/anim/pop.json") << R"({
      "states": [{"name": "Pop", "length": 0.5,
                  "tracks": [{"path": "Badge", "property": "scale", "curve": "smooth",
                              "keys": [[0, [0, 0, 0]], [0.5, [1, 1, 1]]]}],
                  "events": [{"time": 0.5, "handler": "Play", "path": "Badge", "component": "AudioSource"}]}]})";
    // The loader finds component types by the names in the scene file, so they have to be
    // registered before a scene is built.
    RegisterAnimTypes(Components());
    RegisterSoundTypes(Components());
    RunOptions o;
    o.headless = true;
    InstallSound(engine, o);
  }
  ~SceneFile() override { fs::remove_all(root); }

  // Writes the scene, loads it and wakes the Popup tree. A failed load is recorded but does not
  // stop here; callers must check for null before using the result.
  GameObject* Build(const std::string& scene) {
    std::ofstream(root / "scenes/t.scene.json") << scene;
    SceneLoader loader(root.string());
    std::string error;
    EXPECT_TRUE(loader.BuildScene("t.scene.json", error)) << error;
    GameObject* o = engine.FindPath("Popup");
    // Waking enables the components, which is what lets the animator write its first pose before
    // any frame has run.
    if (o) engine.WakeTree(o);
    return o;
  }

  fs::path root;
  Engine engine;
};

TEST_F(SceneFile, ControllerAndClipByPathPlayTogether) {
  GameObject* popup = Build(R"({"objects": [{"name": "Popup",
      "components": [{"type": "Animator", "controller": "anim/pop.json"}],
      "children": [{"name": "Badge", "components": [
          {"type": "AudioSource", "clip": "sounds/beep.wav", "playOnAwake": false, "volume": 0.8}]}]}]})");
  ASSERT_NE(popup, nullptr);
  auto* badge = popup->Find("Badge");
  auto* source = badge->GetComponent<AudioSource>();
  ASSERT_TRUE(source->clip);
  EXPECT_FLOAT_EQ(source->clip->length(), 0.25f);
  // playOnAwake is off, so if the source plays later, only the clip's event can have started it.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(badge->transform().localScale().x, 0);
  // 31 frames are about 0.517 s, just past the event and the end of the clip at 0.5 s.
  for (int i = 0; i < 31; ++i) engine.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(badge->transform().localScale().x, 1);
  EXPECT_TRUE(source->isPlaying());  // started by the clip's event
  // 16 frames are about 0.267 s, a little more than the sound's 0.25 s.
  for (int i = 0; i < 16; ++i) engine.Frame(1.0 / 60);
  EXPECT_FALSE(source->isPlaying());  // 0.25 s later it has ended, headless as with sound
}

TEST_F(SceneFile, InlineControllerAndABadOneIsRefusedWithItsPlace) {
  GameObject* popup = Build(R"({"objects": [{"name": "Popup", "components": [{"type": "Animator",
      "unscaledTime": true, "controller": {"states": [{"name": "Idle"}, {"name": "Out"}],
                                           "anyState": [{"to": "Out", "trigger": "out"}]}}]}]})");
  ASSERT_NE(popup, nullptr);
  auto* anim = popup->GetComponent<Animator>();
  EXPECT_TRUE(anim->unscaledTime);
  anim->SetTrigger("out");
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(anim->IsInState("Out"));

  // Loaded directly and not through Build, which expects success. The message must name the field
  // as well as the mistake inside the controller.
  std::ofstream(root / "scenes/bad.scene.json") << R"({"objects": [{"name": "P", "components": [
      {"type": "Animator", "controller": {"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}}]}]})";
  std::string error;
  EXPECT_FALSE(SceneLoader(root.string()).BuildScene("bad.scene.json", error));
  EXPECT_NE(error.find("controller"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown state \"B\""), std::string::npos) << error;
}

}  // namespace
}  // namespace jp
