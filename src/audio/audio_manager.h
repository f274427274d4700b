#pragma once
// AudioManager: plays every sound of the game and holds the sound switch. Three kinds of sound:
//  - effects: one-shot sources it creates, tracks and destroys once finished; scene-bound ones fade out
//    quickly after the next scene load;
//  - manual sources: handed to a caller that plays, pauses and stops them itself; the switch applies to
//    them, and they are released when the scene that asked for them unloads;
//  - music: one looping source with a fade-out and change of track.
// Every source is a component on the manager's own (persistent) object. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/sound/audio_clip.h"
#include "platform/sound/audio_source.h"

class AudioManager : public jp::Component {
public:
  using Clip = std::shared_ptr<jp::AudioClip>;

  // The manager in use; null before the first one wakes and after it is destroyed.
  static jp::Ref<AudioManager> Instance;
  // Plain saved setting of the sound switch: 1 on, 0 off.
  static constexpr std::string_view kSwitchKey = "PP_audioOnOff";

  // Shared clips, set by the services prefab.
  Clip audioClick;
  Clip audioRuidoFondo;     // fairground background loop of every booth
  Clip audioTerminarJuego;  // end of a booth's game
  Clip audioPuntos;         // points won
  Clip audioWrong;          // a wrong action
  Clip audioRonda;          // a new round starts
  std::vector<Clip> lAudiosBarraquero;  // barker calls at a booth's start; at least one

  // Plays clip once as an effect at playVolume (0..1; 0 while the switch is off). The source lives until
  // it ends (reclaimed on the next frame); a sceneDependant one fades out after the next scene load.
  // Returns the source (valid this frame; keep it as a Ref), or null when clip is null.
  jp::AudioSource* PlaySound(const Clip& clip, float playVolume, bool sceneDependant);
  jp::AudioSource* PlaySound(const Clip& clip, bool sceneDependant) { return PlaySound(clip, 1, sceneDependant); }
  // The click and wrong clips as scene-bound effects.
  jp::AudioSource* PlayClick(float playVolume);
  jp::AudioSource* PlayWrong(float playVolume);
  // Plays clip once at volume 1 as an effect of the current scene through the manager in use; nothing when
  // there is no manager or no clip (the booths' own sounds).
  static void PlayEffect(const Clip& clip);
  // Plays one of clips, drawn at random with one draw, as PlayEffect plays it; returns its index, or -1 for
  // an empty list (then nothing is drawn).
  static int PlayOneOf(const std::vector<Clip>& clips);
  // The click of a button, as PlayEffect plays it (nothing when there is no manager).
  static void Click();
  // Stops an effect of this manager (destroyed on the next frame); false when as is not one.
  bool StopSound(jp::AudioSource* as);

  // With as null: a new manual source playing clip at playVolume. With as given: plays clip on it when it
  // is one of this manager's manual sources, else plays nothing and returns null. The caller controls the
  // source from then on (loop, pause, stop); it is released when the scene current at its creation unloads.
  jp::AudioSource* PlayManualSound(const Clip& clip, jp::AudioSource* as, float playVolume);
  // Whether as is one of the manual sources and is playing.
  bool IsManualSoundPlaying(jp::AudioSource* as) const;
  // Destroys the manual source as; false when it is not one.
  bool DeleteManualAudioSource(jp::AudioSource* as);

  // Starts the music, or fades the current track out over the fade time and starts clip at playVolume.
  // The clip already playing changes nothing.
  void PlayMusic(const Clip& clip, float playVolume);
  // Stops the music at once, or fades it out over the fade time.
  void StopMusic(bool withFade);
  // Sets the music source's volume (0..1) while music plays and the switch is on.
  void ChangeMusicVolume(float volume);

  // Sets the sound switch, applies it to every source and saves it.
  void SetVolume(bool opt);
  // Flips the switch; effects and music get 0 or 1 (manual sources are left as they are); saves it.
  void ToggleVolume();
  // The sound switch: true = sound on.
  bool GetVolume() const { return volume_; }

  // Read-only views of the bookkeeping (the three effect lists stay parallel), for checks and tests.
  const std::vector<jp::Ref<jp::AudioSource>>& EffectSources() const { return fxSources_; }
  const std::vector<bool>& EffectSceneFlags() const { return fxSources_SceneDependant; }
  const std::vector<bool>& EffectFadeFlags() const { return fxSources_BajarVolumen; }
  const std::vector<jp::Ref<jp::AudioSource>>& ManualSources() const { return fxSourcesManual_; }
  jp::AudioSource* MusicSource() const { return musicSource_.get(); }

  void Reflect(jp::Reflector& r) override;
  // Becomes Instance (unless one is alive), adds the music source, applies the saved switch, subscribes
  // to scene loads and keeps its object across them.
  void Awake() override;
  // Reclaims finished effects, fades the flagged ones and runs the music fade.
  void Update() override;
  void OnDestroy() override;

private:
  void OnSceneLoaded();
  void RemoveEffect(size_t i, bool destroy);
  void ReleaseManualSourcesOfUnloadedScenes();
  jp::GameObject* CurrentSceneMarker();
  jp::AudioSource* NewSource();

  std::vector<jp::Ref<jp::AudioSource>> fxSources_;
  std::vector<bool> fxSources_SceneDependant;
  std::vector<bool> fxSources_BajarVolumen;
  std::vector<jp::Ref<jp::AudioSource>> fxSourcesManual_;
  // Parallel to fxSourcesManual_: a hidden object of the scene current when each was handed out; it
  // reads null once that scene has unloaded.
  std::vector<jp::Ref<jp::GameObject>> manualScenes_;
  jp::Ref<jp::GameObject> sceneMarker_;
  jp::Ref<jp::AudioSource> musicSource_;
  Clip nextMusicClip_;
  bool changingMusic_ = false;
  float fadeTimeInSeconds_ = 0.3f;
  float startTime_ = 0;
  bool volume_ = true;
  float currentMusicVolume_ = 1;
  float nextMusicVolume_ = 1;
  bool isInstance_ = false;
  int sceneLoadedToken_ = 0;
};
