#include "frame/splash.h"

#include "audio/audio_manager.h"
#include "platform/sound/audio_source.h"
#include "platform/storage/prefs.h"

using namespace jp;

void SplashAnimFunctions::Reflect(Reflector& r) {
  r.Field("sound", sound);
  r.Field("sceneToGo", sceneToGo);
  r.Handler("PlaySound", [this] { PlaySound(); });
  r.Handler("GoToScene", [this] { GoToScene(); });
}

void SplashAnimFunctions::Awake() {
  AudioSource* as = GetComponent<AudioSource>();
  if (!as) as = gameObject()->AddComponent<AudioSource>();
  as->playOnAwake = false;
  // Silences a source that was set to start by itself, before its clip is replaced.
  as->Stop();
  as->clip = sound;
  AS = as;
}

void SplashAnimFunctions::PlaySound() {
  // Nothing writes these two keys yet: with "Launched" absent the sound always plays.
  bool firstLaunch = Prefs::GetInt("Launched", 0) == 0;
  bool soundOn = Prefs::GetInt("SoundAndMusic", 0) == 1;
  // The player's sound switch holds from the first frame: switched off, the splash is silent too.
  const bool switchOn = AudioManager::Instance ? AudioManager::Instance->GetVolume()
                                               : Prefs::GetInt(std::string(AudioManager::kSwitchKey), 1) != 0;
  if ((firstLaunch || soundOn) && switchOn && AS) AS->Play();
}

void SplashAnimFunctions::GoToScene() { SceneManager::LoadScene(sceneToGo); }
