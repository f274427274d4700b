/*
 * Keeps no copy of the choices: each question reads the settings again, and the two factors follow
 * from Relaxed().
 */
#include "frame/accessibility.h"

#include "platform/core/motion.h"
#include "platform/core/run_options.h"
#include "platform/storage/prefs.h"

using namespace jp;

namespace Accessibility {

// The run option wins over a saved 0, so SetRelaxed(false) cannot end relaxed play during such a
// run.
bool Relaxed() { return Options().relaxed || Prefs::GetInt(kRelaxedKey, 0) == 1; }

void SetRelaxed(bool on) {
  Prefs::SetInt(kRelaxedKey, on ? 1 : 0);
  Prefs::Save();
}

bool ReducedMotion() { return Prefs::GetInt(kReducedMotionKey, 0) == 1; }

void SetReducedMotion(bool on) {
  Prefs::SetInt(kReducedMotionKey, on ? 1 : 0);
  Prefs::Save();
  Apply();
}

void Apply() { Motion::SetReduced(ReducedMotion()); }

float ClockFactor() { return Relaxed() ? 1.5f : 1.0f; }

float MotionFactor() { return Relaxed() ? 2.0f / 3.0f : 1.0f; }

}  // namespace Accessibility
