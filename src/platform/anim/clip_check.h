#pragma once
// Checks of the clips that animators of a built scene or prefab play against the objects they move:
// faults that make an object vanish or jump the moment a clip starts.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace jp {

// Looks at every animator under root (inactive ones too). Errors: a track that switches its object off
// before its clip has played (a first key "false" after time 0 is held from the start). Warnings: a scale
// key more than 3 times the object's scale at rest, or a clip that leaves the object's scale or position
// far from its value at rest when the animator moves on to a state that does not animate it. `where` starts each message (the file).
void CheckAnimatorClips(GameObject* root, const std::string& where, std::vector<std::string>& errors,
                        std::vector<std::string>& warnings);

}  // namespace jp
