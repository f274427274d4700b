#pragma once
// The player's "reduced motion" choice as the engine sees it: effects that exist only to move or flash
// (looping sparkles, flash bursts, decorative animator loops, camera shakes) hold still while it is on.
// The game sets it from its saved settings; the engine only reads it.
namespace jp::Motion {

// True while decorative motion is to be held still.
bool Reduced();
// Switches decorative motion off (true) or back on; takes effect on the next drawn frame.
void SetReduced(bool reduced);

}  // namespace jp::Motion
