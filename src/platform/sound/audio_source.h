#pragma once
// AudioSource: plays one clip at a time on its object. State changes happen here, on the main thread;
// the mixer advances the sound on the output device (or the null device, at the pace of the frames).
#include <memory>

#include "platform/core/component.h"
#include "platform/sound/audio_clip.h"

namespace jp {

struct Voice;

class AudioSource : public Component {
public:
  // Takes a voice of the mixer for its whole life; destruction gives it back (silent at once).
  AudioSource();
  ~AudioSource() override;

  // Public fields (scene files may set them); volume, loop and pitch apply while playing, volume with a
  // short ramp. The clip is shared with the asset cache.
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed, > 0
  bool loop = false;
  bool playOnAwake = true;  // plays the clip each time the source is enabled on an active object

  // Starts the clip from its beginning; a paused source resumes where it was instead.
  void Play();
  // Holds the position; isPlaying reads false until UnPause or Play.
  void Pause();
  void UnPause();
  // Stops and goes back to the beginning.
  void Stop();
  // Playing and not paused; false once a clip without loop has ended.
  bool isPlaying() const;
  // Position in the clip in seconds; setting it moves the playhead (clamped to the clip).
  float time() const;
  void SetTime(float seconds);

  // Fields clip, volume, pitch, loop, playOnAwake; handlers Play, Pause, UnPause, Stop.
  void Reflect(Reflector& r) override;
  // Plays the clip when playOnAwake is set.
  void OnEnable() override;
  // A source on an inactive object is not mixed: disabling stops it.
  void OnDisable() override;

private:
  friend class VoiceTable;
  void PushFields(Voice& v) const;
  int slot_ = -1;
};

}  // namespace jp
