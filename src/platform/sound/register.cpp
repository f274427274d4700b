/*
 * Ties the name "AudioSource" to its component type in the given registry.
 */
#include "platform/sound/register.h"

#include "platform/sound/audio_source.h"

namespace jp {

void RegisterSoundTypes(ComponentRegistry& r) { r.Add<AudioSource>("AudioSource"); }

}  // namespace jp
