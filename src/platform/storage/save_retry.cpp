/*
 * Hooks the storage layer's retry into the engine's frame loop through a stateless module the
 * engine owns.
 */
#include "platform/storage/save_retry.h"

#include <memory>

#include "platform/storage/prefs.h"

namespace jp {
namespace {
class SaveRetry : public Module {
public:
  void EndFrame() override { Storage::RetryPendingSaves(); }
};
}  // namespace

void InstallSaveRetry(Engine& engine) { engine.AddModule(std::make_unique<SaveRetry>()); }

}  // namespace jp
