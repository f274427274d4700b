#pragma once
// The player's accessibility choices, saved in the plain settings: "relaxed" play (booths with a clock
// get half as much time again, moving targets go a third slower; tickets stay on the same ladders) and
// "reduced motion" (decorative sparkles, flashes, pulses and shakes hold still). `--relaxed` turns
// relaxed play on for one run without saving it.
namespace Accessibility {

inline constexpr const char* kRelaxedKey = "acc_relaxed";              // plain int, 1 on, absent/0 off
inline constexpr const char* kReducedMotionKey = "acc_reduced_motion";  // plain int, 1 on, absent/0 off

// Relaxed play: the saved choice, or --relaxed for this run.
bool Relaxed();
// Saves the relaxed choice at once; booths read it when they start.
void SetRelaxed(bool on);
// Reduced motion as saved.
bool ReducedMotion();
// Saves the reduced-motion choice at once and applies it to the engine from the next frame.
void SetReducedMotion(bool on);
// Hands the saved reduced-motion choice to the engine (at start and after the settings reopen).
void Apply();

// What a booth's clock is multiplied by: 1.5 in relaxed play, else 1.
float ClockFactor();
// What a moving target's speed is multiplied by: 2/3 in relaxed play, else 1. Durations of a target's
// moves (time up, time between turns) are divided by it.
float MotionFactor();

}  // namespace Accessibility
