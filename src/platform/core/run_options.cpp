/*
 * Holds the run's options and its quit flag as global state; SetOptions replaces the whole struct
 * behind references already handed out.
 */
#include "platform/core/run_options.h"

namespace jp {
namespace {
RunOptions g_options;
}
const RunOptions& Options() { return g_options; }
void SetOptions(const RunOptions& o) { g_options = o; }
}  // namespace jp

namespace jp {
namespace {
bool g_quit = false;
}
void RequestQuit() { g_quit = true; }
bool QuitRequested() { return g_quit; }
void ResetQuit() { g_quit = false; }
}  // namespace jp
