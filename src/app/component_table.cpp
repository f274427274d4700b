#include "app/component_table.h"

#include "platform/core/registry.h"

namespace jp {

void RegisterAllComponentTypes() {
  [[maybe_unused]] ComponentRegistry& r = Components();
}

void InstallModules([[maybe_unused]] Engine& engine, [[maybe_unused]] const RunOptions& options) {}

}  // namespace jp
