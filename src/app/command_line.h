#pragma once
// The command line: what a run is launched with, read from the program's arguments, and --help.
#include <string>
#include <vector>

#include "platform/core/run_options.h"

namespace jp {

// What a run is launched with: the engine's options and what the command line asks of the run itself.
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

}  // namespace jp
