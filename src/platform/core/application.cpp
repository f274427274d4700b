/*
 * Holds the background state beside the state last handed out, so that a change is reported only
 * while the two differ.
 */
#include "platform/core/application.h"

#include "platform/core/run_options.h"

namespace jp {
namespace {
bool g_paused = false;
bool g_announced = false;  // the state the game last heard
}  // namespace

bool Application::isPaused() { return g_paused; }
void Application::SetPaused(bool paused) { g_paused = paused; }

bool Application::TakeChange(bool& paused) {
  paused = g_paused;
  // Going away and coming back between two calls cancels out.
  if (g_paused == g_announced) return false;
  g_announced = g_paused;
  return true;
}

void Application::Quit() { RequestQuit(); }

void Application::Reset() { g_paused = g_announced = false; }

}  // namespace jp
