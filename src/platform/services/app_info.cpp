/*
 * Tells the application's version, language, country and time, finds text resources and opens web
 * addresses, for the real desktop and for scripted runs. The desktop class settles language and
 * country once in its constructor, from the locale and then from the explicit options, so later
 * queries return stored strings. OpenWebAddress checks the address list before handing over to the
 * derived Open, and UtcNow uses the derived Clock unless a frame clock is set. Both classes share
 * one file lookup for text resources, which the scripted one tries after its own table.
 */
#include "platform/services/app_info.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif
#include <fstream>
#include <sstream>

#include "platform/core/debug.h"

#ifndef JP_VERSION
#error "JP_VERSION must be defined by the build"
#endif

namespace jp {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The languages a desktop locale is likely to name.
const std::map<std::string, std::string>& Languages() {
  // Keys are lower case, so callers must lower the code first, as LanguageEnglishName does.
  // Several codes may share a name: nb, nn and no are all Norwegian.
  static const std::map<std::string, std::string> table = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
      {"cs", "Czech"},     {"da", "Danish"},    {"de", "German"},     {"el", "Greek"},     {"en", "English"},
      {"es", "Spanish"},   {"et", "Estonian"},  {"eu", "Basque"},     {"fi", "Finnish"},   {"fo", "Faroese"},
      {"fr", "French"},    {"he", "Hebrew"},    {"hi", "Hindi"},      {"hr", "Croatian"},  {"hu", "Hungarian"},
      {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},
      {"lt", "Lithuanian"}, {"lv", "Latvian"},  {"nb", "Norwegian"},  {"nl", "Dutch"},     {"nn", "Norwegian"},
      {"no", "Norwegian"}, {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},
      {"sk", "Slovak"},    {"sl", "Slovenian"}, {"sr", "Serbian"},    {"sv", "Swedish"},   {"th", "Thai"},
      {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"},
  };
  return table;
}

// Resource names are plain relative names: letters, digits, '_', '-', '.', '/' and no "..".
bool SafeResourceName(std::string_view name) {
  // Any ".." refuses the name, even inside a word such as "a..b". Backslashes and colons fail the
  // character test below.
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/';
  });
}

std::optional<std::string> ReadResourceFile(const std::filesystem::path& dir, std::string_view name) {
  if (dir.empty() || !SafeResourceName(name)) return std::nullopt;
  // The exact name is tried first, then each extension in this order: "Textos" looks for Textos,
  // Textos.csv, Textos.txt and Textos.json. The first regular file wins, and a read error on it
  // ends the search instead of moving on.
  for (const char* ext : {"", ".csv", ".txt", ".json"}) {
    const std::filesystem::path p = dir / (std::string(name) + ext);
    std::error_code ec;
    // With the error code overload, a path that cannot be examined counts as not found instead of
    // throwing.
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LanguageEnglishName(std::string_view code) {
  const auto& table = Languages();
  if (auto it = table.find(Lower(code)); it != table.end()) return it->second;
  return std::nullopt;
}

bool AppInfo::OpenWebAddress(std::string_view url) {
  // The match is exact, so an address differing by a trailing slash or by case is refused.
  if (std::find(allowed_.begin(), allowed_.end(), url) == allowed_.end()) {
    Debug::LogWarning("Refused to open an address that is not in the settings: " + std::string(url));
    return false;
  }
  return Open(std::string(url));
}

// --- desktop ---

DesktopAppInfo::DesktopAppInfo(DesktopAppOptions options) : options_(std::move(options)) {
  std::string locale;
  if (options_.locale) {
    locale = *options_.locale;
  } else {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      // A variable that is set but empty counts as unset, and the next one is tried.
      if (const char* v = std::getenv(var); v && *v) {
        locale = v;
        break;
      }
    }
  }
  // "ll_CC.encoding@modifier"
  const std::string base = locale.substr(0, locale.find_first_of(".@"));
  // "es_ES.UTF-8" has the base "es_ES", giving code "es" and country "ES". "C.UTF-8" has the base
  // "C", which means English and no country. Without an underscore, find returns npos and the
  // whole base is the code.
  const std::string code = base.substr(0, base.find('_'));
  const std::string cc = base.find('_') == std::string::npos ? "" : base.substr(base.find('_') + 1);
  if (code.empty() || code == "C" || code == "POSIX") {
    language_ = "English";
  } else {
    language_ = LanguageEnglishName(code).value_or("Unknown");
  }
  // Only two-character regions are kept: "es_419" leaves the country empty.
  country_ = cc.size() == 2 ? Upper(cc) : "";
  // An explicit language replaces the one from the locale: "es" becomes "Spanish", while text that
  // is not in the table, such as "Spanish" itself, is kept as given.
  if (options_.language) {
    if (auto name = LanguageEnglishName(*options_.language)) {
      language_ = *name;
    } else {
      language_ = *options_.language;  // already an English name
    }
  }
  if (options_.country) country_ = Upper(*options_.country);
}

std::string DesktopAppInfo::Version() const { return JP_VERSION; }

std::optional<std::string> DesktopAppInfo::ReadTextResource(std::string_view name) const {
  return ReadResourceFile(options_.assetsDir, name);
}

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
namespace {
// Opens the address with the desktop's opener as SDL would, but with its output (and the browser's,
// which inherits it) in the game's log instead of the player's terminal. The address is one argument of
// its own, never read by a shell.
bool OpenWithDesktop(const std::string& url) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // These actions run in the child before the program starts, so the game's own descriptors stay
  // untouched. The child reads end of file on its input.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const int log = Debug::LogFileDescriptor();
  for (int fd : {1, 2}) {
    if (log >= 0) posix_spawn_file_actions_adddup2(&files, log, fd);
    else posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_WRONLY, 0);
  }
  // argv needs writable char pointers, hence local copies instead of the literal and the const
  // url.
  std::string program = "xdg-open", address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawnp returns the error number itself, so strerror takes rc and not errno. Zero means
  // the opener was launched, not that a page has appeared.
  if (rc != 0) {
    Debug::LogWarning("Could not open " + url + ": xdg-open: " + std::strerror(rc));
    return false;
  }
  // The opener may stay until the browser it started ends: it is reaped off the frame.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}
}  // namespace
#endif

bool DesktopAppInfo::Open(const std::string& url) {
  if (options_.openUrl) return options_.openUrl(url);
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  return OpenWithDesktop(url);
#else
  if (SDL_OpenURL(url.c_str()) != 0) {
    Debug::LogWarning("Could not open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
#endif
}

std::chrono::system_clock::time_point AppInfo::UtcNow() const {
  // The offset is part of WallNow only, so it does not shift the frame clock.
  if (!frameClock_) return WallNow();
  return *frameClock_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(frameElapsed_));
}

void AppInfo::SetFrameClock(std::chrono::system_clock::time_point now) {
  frameClock_ = now;
  // AdvanceFrameClock adds seconds even while no frame clock is set. Without this reset, the new
  // clock would start ahead of the given moment.
  frameElapsed_ = 0;
}

// --- scripted ---

ScriptedAppInfo::ScriptedAppInfo(std::chrono::system_clock::time_point start) : start_(start) {}

std::string ScriptedAppInfo::Version() const { return JP_VERSION; }

std::optional<std::string> ScriptedAppInfo::ReadTextResource(std::string_view name) const {
  // Counted before the lookup, so names that are not found count too. The map is mutable because
  // reading is a const operation.
  ++reads_[std::string(name)];
  if (auto it = resources_.find(name); it != resources_.end()) return it->second;
  return ReadResourceFile(assetsDir_, name);
}

void ScriptedAppInfo::Pump(double unscaledSeconds) { elapsed_ += unscaledSeconds; }

int ScriptedAppInfo::ReadCount(std::string_view name) const {
  // find is used so that asking about an unread name adds no entry.
  auto it = reads_.find(name);
  return it == reads_.end() ? 0 : it->second;
}

bool ScriptedAppInfo::Open(const std::string& url) {
  // Nothing is launched. OpenWebAddress calls this after its check, so refused addresses are not
  // recorded.
  opened_.push_back(url);
  return true;
}

std::chrono::system_clock::time_point ScriptedAppInfo::Clock() const {
  // After pumps of 0.5 and 0.25 seconds the clock reads start plus 0.75 seconds.
  return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      std::chrono::duration<double>(elapsed_));
}

}  // namespace jp
