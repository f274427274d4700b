#pragma once
// The advert cover: the module that hands the outside services their share of each frame and, while a
// full-screen advert covers the game, stands its time and sound still and takes every press.
#include "platform/core/engine.h"

namespace jp {

// Adds the module to engine, after the input (its notices reach the game before any Update) and after
// the house overlay, which answers its own buttons first. Installed on every run, windowed or headless.
void InstallServicesPump(Engine& engine);

}  // namespace jp
