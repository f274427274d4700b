#pragma once
// Each frame, writes whatever an earlier save could not (a lock held elsewhere, a full disk, a file
// that became writable again), paced by the store so a frame pays nothing while the cause lasts.
#include "platform/core/engine.h"

namespace jp {

// Adds the module that calls Storage::RetryPendingSaves at the end of each frame.
void InstallSaveRetry(Engine& engine);

}  // namespace jp
