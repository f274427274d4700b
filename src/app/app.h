#pragma once
// The program's run: its backends and services set up, the frame loop, and the end that writes the
// report (the command line is in command_line.h, the session script in session_script.h).
#include <nlohmann/json.hpp>
#include <memory>

#include "app/command_line.h"

namespace jp {

// A run in progress (engine, scene loader, services and settings), owned on the heap.
struct RunSession;
struct RunSessionDeleter {
  void operator()(RunSession* s) const;
};
using RunSessionPtr = std::unique_ptr<RunSession, RunSessionDeleter>;
// Sets a run up as launched; null when it ends at once (exitCode tells how: --check-scenes, a bad file).
RunSessionPtr BeginRun(const Launch& launch, int& exitCode);
// Runs one frame; false (and no frame) once the run is over: quit asked, or its frame count reached.
bool StepRun(RunSession& session);
// Ends a run: writes the report where asked and closes everything; returns the exit status.
int EndRun(RunSessionPtr session, nlohmann::json* report = nullptr);
// Runs the game as launched; returns the exit status. report receives the run report when asked for.
int Run(const Launch& launch, nlohmann::json* report = nullptr);
// Runs from main's arguments.
int Main(int argc, char** argv);

}  // namespace jp
