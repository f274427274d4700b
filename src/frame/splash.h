#pragma once
// The splash at program start: its animation calls PlaySound and GoToScene at the moments it chooses.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_clip.h"

namespace jp {
class AudioSource;
}

class SplashAnimFunctions : public jp::Component {
public:
  std::shared_ptr<jp::AudioClip> sound;  // the splash sound (shared with the asset cache)
  std::string sceneToGo = "Game";        // build-table name loaded when the splash ends

  // Plays the splash sound on a first launch ("Launched" 0) or when "SoundAndMusic" is 1.
  void PlaySound();
  // Requests the load of sceneToGo at the end of this frame.
  void GoToScene();

  // Takes the object's audio source (adding one when there is none), silent until PlaySound.
  void Awake() override;
  void Reflect(jp::Reflector& r) override;

private:
  jp::Ref<jp::AudioSource> AS;
};
