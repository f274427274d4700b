/*
 * Sends each log line to up to three places: standard error, an open log file and a list kept in
 * memory. The logging methods only add a prefix and a Kind, then hand over to Write, which holds
 * one mutex across the three outputs, so lines from two threads keep the same order in each.
 */
#include "platform/core/debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace jp {
namespace {
std::vector<std::string> g_lines;
Debug::Echo g_echo = Debug::Echo::All;
std::FILE* g_file = nullptr;
// The analytics dependency check may log from its worker thread.
std::mutex g_mutex;

enum class Kind { Plain, Error, Notice };

void Write(std::string line, Kind kind) {
  std::lock_guard lock(g_mutex);
  if (g_echo == Debug::Echo::All || (g_echo == Debug::Echo::ErrorsAndNotices && kind != Kind::Plain))
    std::fprintf(stderr, "%s\n", line.c_str());
  if (g_file) {
    std::fprintf(g_file, "%s\n", line.c_str());
    // Flushed line by line, since AssertFailed ends in abort, which need not write out buffered
    // output.
    std::fflush(g_file);
  }
  g_lines.push_back(std::move(line));
}
}  // namespace

void Debug::Log(std::string_view line) { Write(std::string(line), Kind::Plain); }
void Debug::LogError(std::string_view line) { Write("ERROR: " + std::string(line), Kind::Error); }
// Passed as Plain, so a warning is not echoed at the ErrorsAndNotices level.
void Debug::LogWarning(std::string_view line) { Write("WARNING: " + std::string(line), Kind::Plain); }
void Debug::Notice(std::string_view line) { Write(std::string(line), Kind::Notice); }
const std::vector<std::string>& Debug::Lines() { return g_lines; }
void Debug::Clear() {
  std::lock_guard lock(g_mutex);
  g_lines.clear();
}
void Debug::SetEcho(bool echo) { g_echo = echo ? Echo::All : Echo::None; }
void Debug::SetEchoLevel(Echo level) { g_echo = level; }

bool Debug::SetLogFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  // The old file is closed first, so a failed open leaves no log file at all.
  if (g_file) std::fclose(g_file);
  g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
  return path.empty() || g_file;
}

int Debug::LogFileDescriptor() {
  std::lock_guard lock(g_mutex);
  return g_file ? fileno(g_file) : -1;
}

void AssertFailed(const char* cond, const char* file, int line, std::string_view message) {
  std::fprintf(stderr, "%s:%d: assertion failed (%s): %.*s\n", file, line, cond, int(message.size()), message.data());
  std::abort();
}

}  // namespace jp
