#include "platform/core/run_options.h"

namespace jp {
namespace {
RunOptions g_options;
}
const RunOptions& Options() { return g_options; }
void SetOptions(const RunOptions& o) { g_options = o; }
}  // namespace jp
