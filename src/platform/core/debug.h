#pragma once
// The debug log: single lines to standard error and to the run's report.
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
  // Whether lines also go to standard error (default true; tests may silence it).
  static void SetEcho(bool echo);
};

// Programmer errors: stops the program with the message when cond is false, in every build type.
[[noreturn]] void AssertFailed(const char* cond, const char* file, int line, std::string_view message);
#define JP_ASSERT(cond, msg) \
  do { if (!(cond)) ::jp::AssertFailed(#cond, __FILE__, __LINE__, (msg)); } while (0)

}  // namespace jp
