/*
 * Creates, tracks and releases audio sources on one object that outlives scene changes. Awake
 * claims the instance, and the play methods then add sources to lists that Update empties as
 * effects end. A scene load only flags effects for fading and frees orphaned manual sources; the
 * fading itself happens in Update, which also runs the music change. Parallel lists are joined by
 * index, so entries must be added and erased in all of them together. The switch mutes by volume
 * and never stops a source.
 */
#include "audio/audio_manager.h"

#include <algorithm>
#include <string>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"

jp::Ref<AudioManager> AudioManager::Instance;

namespace {
// Without an open store only the saving is skipped; the caller has already changed the switch in
// memory.
void SaveSwitch(bool on) {
  if (!jp::Storage::IsOpen()) {
    jp::Debug::LogWarning("AudioManager: no saved settings open; the sound switch is not saved");
    return;
  }
  jp::Prefs::SetInt(AudioManager::kSwitchKey, on ? 1 : 0);
}

// Keeps the order of the rest and needs i below the size. Later elements move down by one, which
// is why loops that erase run backwards.
template <class T>
void EraseAt(std::vector<T>& v, size_t i) {
  v.erase(v.begin() + std::ptrdiff_t(i));
}
}  // namespace

void AudioManager::Reflect(jp::Reflector& r) {
  r.Field("audioClick", audioClick);
  r.Field("audioRuidoFondo", audioRuidoFondo);
  r.Field("audioTerminarJuego", audioTerminarJuego);
  r.Field("audioPuntos", audioPuntos);
  r.Field("audioWrong", audioWrong);
  r.Field("audioRonda", audioRonda);
  r.Field("lAudiosBarraquero", lAudiosBarraquero);
}

void AudioManager::Awake() {
  // A second manager (the services prefab in a later scene) stays inert rather than destroying itself.
  if (Instance) return;
  Instance = this;
  // Update and OnDestroy test this flag, so a manager that returned above neither touches sources
  // nor unsubscribes a token it never got.
  isInstance_ = true;
  jp::SceneManager::DontDestroyOnLoad(gameObject());

  musicSource_ = NewSource();
  musicSource_->loop = true;

  // With no saved value the switch keeps its default, on; a saved value other than 0 counts as on.
  if (jp::Storage::IsOpen() && jp::Prefs::HasKey(kSwitchKey)) volume_ = jp::Prefs::GetInt(kSwitchKey, 1) != 0;

  // The callback holds a Ref and tests it, so a call that comes after the manager has gone does
  // nothing.
  jp::Ref<AudioManager> self(this);
  sceneLoadedToken_ = jp::SceneManager::sceneLoaded().Subscribe([self](const jp::SceneInfo&) {
    if (self) self->OnSceneLoaded();
  });
}

void AudioManager::OnDestroy() {
  if (!isInstance_) return;
  jp::SceneManager::sceneLoaded().Unsubscribe(sceneLoadedToken_);
  if (Instance == this) Instance = nullptr;
}

jp::AudioSource* AudioManager::NewSource() {
  auto* s = gameObject()->AddComponent<jp::AudioSource>();
  // The manager starts each source itself; re-enabling its object must not replay old clips.
  s->playOnAwake = false;
  return s;
}

jp::AudioSource* AudioManager::PlaySound(const Clip& clip, float playVolume, bool sceneDependant) {
  if (!clip) {
    jp::Debug::LogWarning("AudioManager.PlaySound: no clip given");
    return nullptr;
  }
  jp::AudioSource* s = NewSource();
  s->clip = clip;
  // With the switch off the clip still runs, silently, so switching on midway makes the rest of it
  // audible.
  s->volume = volume_ ? playVolume : 0.f;
  s->Play();
  fxSources_.push_back(s);
  fxSources_SceneDependant.push_back(sceneDependant);
  fxSources_BajarVolumen.push_back(false);
  return s;
}

jp::AudioSource* AudioManager::PlayClick(float playVolume) { return PlaySound(audioClick, playVolume, true); }
jp::AudioSource* AudioManager::PlayWrong(float playVolume) { return PlaySound(audioWrong, playVolume, true); }

// The source stays in the lists here; the next Update finds it no longer playing and removes it
// along with its flags.
bool AudioManager::StopSound(jp::AudioSource* as) {
  if (!as) return false;
  for (auto& s : fxSources_) {
    if (s == as) {
      as->Stop();
      return true;
    }
  }
  return false;
}

jp::GameObject* AudioManager::CurrentSceneMarker() {
  // One marker serves all manual sources of a scene. A marker already being destroyed belongs to
  // the scene that is going, so a new one is made.
  if (!sceneMarker_ || sceneMarker_->destroying()) {
    // A plain root of the current scene: it goes when the scene unloads, which is how a manual source
    // learns that the scene that asked for it has gone.
    jp::GameObject* m = jp::GameObject::Create("AudioSceneMarker");
    m->SetHidden(true);
    sceneMarker_ = m;
  }
  return sceneMarker_.get();
}

jp::AudioSource* AudioManager::PlayManualSound(const Clip& clip, jp::AudioSource* as, float playVolume) {
  jp::AudioSource* s = nullptr;
  if (!as) {
    s = NewSource();
    fxSourcesManual_.push_back(s);
    manualScenes_.push_back(CurrentSceneMarker());
  } else {
    // Accepts only a source found in the list, so a stale or foreign pointer is compared but never
    // dereferenced. The search starts at the newest source.
    for (auto it = fxSourcesManual_.rbegin(); it != fxSourcesManual_.rend(); ++it) {
      if (*it == as) {
        s = as;
        break;
      }
    }
    if (!s) return nullptr;
  }
  s->clip = clip;
  s->volume = volume_ ? playVolume : 0.f;
  s->Play();
  return s;
}

bool AudioManager::IsManualSoundPlaying(jp::AudioSource* as) const {
  if (!as) return false;
  for (auto& s : fxSourcesManual_)
    if (s == as) return as->isPlaying();
  return false;
}

bool AudioManager::DeleteManualAudioSource(jp::AudioSource* as) {
  if (!as) return false;
  for (size_t i = 0; i < fxSourcesManual_.size(); ++i) {
    if (fxSourcesManual_[i] == as) {
      as->Stop();
      jp::Destroy(as);
      EraseAt(fxSourcesManual_, i);
      EraseAt(manualScenes_, i);
      return true;
    }
  }
  return false;
}

// An idle source starts clip at once. If another track is playing, clip is queued and Update swaps
// it in when the fade ends. A further call during the fade replaces the queued clip and restarts
// the fade's clock.
void AudioManager::PlayMusic(const Clip& clip, float playVolume) {
  if (!musicSource_) return;
  jp::AudioSource& m = *musicSource_;
  if (!m.isPlaying()) {
    if (volume_) {
      currentMusicVolume_ = playVolume;
      m.volume = playVolume;
    } else {
      m.volume = 0;
    }
    m.clip = clip;
    m.Play();
  } else if (m.clip != clip) {
    nextMusicClip_ = clip;
    nextMusicVolume_ = playVolume;
    startTime_ = jp::Time::time();
    changingMusic_ = true;
  }
}

void AudioManager::StopMusic(bool withFade) {
  if (!musicSource_) return;
  if (!withFade) {
    musicSource_->Stop();
    return;
  }
  // A null next clip tells Update to end the fade in silence instead of starting a track.
  nextMusicClip_ = nullptr;
  startTime_ = jp::Time::time();
  changingMusic_ = true;
}

void AudioManager::ChangeMusicVolume(float volume) {
  if (musicSource_ && musicSource_->isPlaying() && volume_) musicSource_->volume = volume;
}

void AudioManager::SetVolume(bool opt) {
  volume_ = opt;
  const float v = opt ? 1.f : 0.f;
  for (auto& s : fxSources_)
    if (s) s->volume = v;
  for (auto& s : fxSourcesManual_)
    if (s) s->volume = v;
  // Music returns to its remembered level: a track started at 0.4 with the switch on is at 0.4
  // again after off and on.
  if (musicSource_) musicSource_->volume = opt ? currentMusicVolume_ : 0.f;
  SaveSwitch(opt);
}

void AudioManager::ToggleVolume() {
  volume_ = !volume_;
  const float v = volume_ ? 1.f : 0.f;
  for (auto& s : fxSources_)
    if (s) s->volume = v;
  if (musicSource_) musicSource_->volume = v;
  SaveSwitch(volume_);
}

// Erases index i from all three effect lists so that they stay parallel. The source may already be
// gone, hence the test before Destroy.
void AudioManager::RemoveEffect(size_t i, bool destroy) {
  if (destroy && fxSources_[i]) jp::Destroy(fxSources_[i].get());
  EraseAt(fxSources_, i);
  EraseAt(fxSources_SceneDependant, i);
  EraseAt(fxSources_BajarVolumen, i);
}

void AudioManager::Update() {
  if (!isInstance_) return;
  // Runs before the fade pass below, which dereferences its sources without a null test. Going
  // backwards, an erase only shifts entries already visited.
  for (size_t i = fxSources_.size(); i-- > 0;)
    if (!fxSources_[i] || !fxSources_[i]->isPlaying()) RemoveEffect(i, true);

  // Volume lost per frame, for a fall from 1 to 0 in the fade time: at 0.016 s a frame and 0.3 s
  // the step is about 0.053, so silence comes after 19 frames. The effect is removed on the frame
  // after that.
  const float step = jp::Time::deltaTime() / fadeTimeInSeconds_;
  for (size_t i = fxSources_.size(); i-- > 0;) {
    if (!fxSources_BajarVolumen[i]) continue;
    jp::AudioSource& s = *fxSources_[i];
    if (s.volume <= 0)
      RemoveEffect(i, true);
    else
      s.volume = std::max(0.f, s.volume - step);
  }

  if (changingMusic_ && musicSource_) {
    jp::AudioSource& m = *musicSource_;
    // Share of the fade that has passed: 0.15 s after the start t is 0.5 and the volume 0.5; from
    // 0.3 s on t is at least 1 and the track is changed.
    const float t = (jp::Time::time() - startTime_) / fadeTimeInSeconds_;
    // With the switch off the volume is left alone, but t still advances, so the change of track
    // happens on time.
    if (volume_) m.volume = 1 - std::clamp(t, 0.f, 1.f);
    if (t >= 1) {
      m.Stop();
      if (nextMusicClip_) {
        currentMusicVolume_ = nextMusicVolume_;
        m.volume = volume_ ? currentMusicVolume_ : 0.f;
        m.clip = nextMusicClip_;
        m.Play();
      }
      changingMusic_ = false;
    }
  }
}

void AudioManager::OnSceneLoaded() {
  // Only sets the flag; effects not bound to a scene play on to their end.
  for (size_t i = fxSources_.size(); i-- > 0;)
    if (fxSources_SceneDependant[i]) fxSources_BajarVolumen[i] = true;
  ReleaseManualSourcesOfUnloadedScenes();
}

void AudioManager::ReleaseManualSourcesOfUnloadedScenes() {
  // Left alive, a booth's background loop would play on under the home menu and pile up at every visit.
  for (size_t i = fxSourcesManual_.size(); i-- > 0;) {
    // An entry stays only while both its scene marker and its source are alive. If just the source
    // has gone, there is nothing to stop and the two list entries are simply erased.
    if (manualScenes_[i] && fxSourcesManual_[i]) continue;
    if (jp::AudioSource* s = fxSourcesManual_[i].get()) {
      s->Stop();
      jp::Destroy(s);
    }
    EraseAt(fxSourcesManual_, i);
    EraseAt(manualScenes_, i);
  }
}

void AudioManager::PlayEffect(const Clip& clip) {
  if (AudioManager* am = Instance.get(); am && clip) am->PlaySound(clip, 1, true);
}

int AudioManager::PlayOneOf(const std::vector<Clip>& clips) {
  if (clips.empty()) return -1;
  const size_t i = jp::Random::PickIndex(clips);
  PlayEffect(clips[i]);
  // The index is returned even when PlayEffect played nothing, for lack of a manager or because
  // the chosen clip is null.
  return int(i);
}

void AudioManager::Click() {
  if (AudioManager* am = Instance.get()) am->PlayClick(1);
}
