#pragma once
// Engine-internal: what the engine's own files share (the frame loop, the scheduler of routines).

namespace jp {

class Component;

namespace engine_detail {

// Waits are compared with a little slack so that 30 frames of 1/60 s make 0.5 s.
inline constexpr double kTimeSlack = 1e-6;

// The registered type name of c for log lines ("component" when it has none); never null.
const char* TypeNameOf(Component* c);

}  // namespace engine_detail
}  // namespace jp
