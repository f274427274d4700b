#pragma once
// Game time. Scaled values stop while the time scale is 0; the pause panel and tutorials rely on it.
namespace jp {

class Time {
public:
  // Scaled seconds since the run started.
  static float time();
  // Scaled seconds of this frame (real frame time, clamped to 1/3 s, times the time scale).
  static float deltaTime();
  // Real seconds since the run started, and of this frame.
  static float unscaledTime();
  static float unscaledDeltaTime();
  // The fixed physics step in scaled seconds (0.02).
  static float fixedDeltaTime() { return 0.02f; }
  static float timeScale();
  // Sets the time scale (>= 0); it lasts across scene loads.
  static void SetTimeScale(float s);
  // Frames begun since the run started (the first frame is 1).
  static long long frameCount();
  // Scaled time in double precision, for waits.
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  // The scaled clock (double) when input that arrived `age` real seconds before this frame read its input
  // came in: inside this frame's span, so a slow frame's motion keeps its own times.
  static double timeOfInput(double age);
};

}  // namespace jp
