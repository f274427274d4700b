#pragma once
// The program: command line, backends, the frame loop and the run report.
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/run_options.h"

namespace jp {

struct Launch {
  RunOptions options;
  std::string scene;      // build-table name, or a scene file under scenes/ ending in .scene.json
  long long frames = -1;  // headless: frames to run (default 600)
  std::string reportFile;
  std::string language;   // --language: the saved language choice ("PP_language") to play in, upper case
  bool checkScenes = false;
  std::vector<std::string> saveArgs;  // "save show" and friends
  bool dataDirGiven = false;          // headless runs without --data-dir keep their settings in memory
  std::string recordFile;             // --record: the session is written there as a replay
  std::string replayFile;             // --replay: a recorded session to play again
};

// Reads the command line; false with a message naming the bad argument. help/version print and set exit.
bool ParseCommandLine(const std::vector<std::string>& args, Launch& launch, std::string& error, bool& exitNow,
                      std::string& printed);
// ParseCommandLine for a program's start: false when the program ends here, with its exit status in
// exitCode, the message of a bad argument on standard error (2) or help or version on standard output (0).
bool ReadCommandLine(const std::vector<std::string>& args, Launch& launch, int& exitCode);
// The folder holding scenes/ and assets/: $JP_ROOT, else the source tree the program was built from.
std::string DefaultRoot();
// The user's data folder: $XDG_DATA_HOME/jollyport or ~/.local/share/jollyport.
std::string DefaultDataDir();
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
