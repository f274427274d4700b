/*
 * Ties the AudioManager type to its text name in the registry.
 */
#include "audio/register.h"

#include "audio/audio_manager.h"

void RegisterAudioTypes(jp::ComponentRegistry& r) { r.Add<AudioManager>("AudioManager"); }
