#pragma once
// The debug log: single lines kept for the run's report, echoed to standard error (all of them, or only
// errors in a quiet run) and written to a log file when one is open.
#include <string>
#include <string_view>
#include <vector>

namespace jp {

class Debug {
public:
  // Writes one line of the game's debug log.
  static void Log(std::string_view line);
  // Writes one line marked as an error (shown with an "ERROR: " prefix).
  static void LogError(std::string_view line);
  // Writes one line marked as a warning (shown with a "WARNING: " prefix).
  static void LogWarning(std::string_view line);
  // Every line written since the last Clear, in order (the report carries them).
  static const std::vector<std::string>& Lines();
  // Forgets the lines kept so far (a new engine starts with an empty log).
  static void Clear();
  // One line for the person at the terminal (a game that runs silent): on standard error even in a quiet
  // run, and in the log like any other line.
  static void Notice(std::string_view line);
  // Whether lines also go to standard error (default true; tests may silence it). Same as SetEchoLevel
  // with All or None.
  static void SetEcho(bool echo);
  enum class Echo { All, ErrorsAndNotices, None };
  // What goes to standard error: every line, errors and notices only (a quiet release run), or nothing.
  static void SetEchoLevel(Echo level);
  // Writes every later line to this file as well (replacing its content); false when it cannot be
  // opened. An empty path closes the file.
  static bool SetLogFile(const std::string& path);
  // The log file's descriptor, for a program the game starts to write its output to (-1 when no file).
  static int LogFileDescriptor();
};

// Programmer errors: stops the program with the message when cond is false, in every build type.
[[noreturn]] void AssertFailed(const char* cond, const char* file, int line, std::string_view message);
#define JP_ASSERT(cond, msg) \
  do { if (!(cond)) ::jp::AssertFailed(#cond, __FILE__, __LINE__, (msg)); } while (0)

}  // namespace jp
