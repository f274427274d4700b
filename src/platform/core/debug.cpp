#include "platform/core/debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace jp {
namespace {
std::vector<std::string> g_lines;
bool g_echo = true;
// The analytics dependency check may log from its worker thread.
std::mutex g_mutex;

void Write(std::string line) {
  std::lock_guard lock(g_mutex);
  if (g_echo) std::fprintf(stderr, "%s\n", line.c_str());
  g_lines.push_back(std::move(line));
}
}  // namespace

void Debug::Log(std::string_view line) { Write(std::string(line)); }
void Debug::LogError(std::string_view line) { Write("ERROR: " + std::string(line)); }
void Debug::LogWarning(std::string_view line) { Write("WARNING: " + std::string(line)); }
const std::vector<std::string>& Debug::Lines() { return g_lines; }
void Debug::Clear() {
  std::lock_guard lock(g_mutex);
  g_lines.clear();
}
void Debug::SetEcho(bool echo) { g_echo = echo; }

void AssertFailed(const char* cond, const char* file, int line, std::string_view message) {
  std::fprintf(stderr, "%s:%d: assertion failed (%s): %.*s\n", file, line, cond, int(message.size()), message.data());
  std::abort();
}

}  // namespace jp
