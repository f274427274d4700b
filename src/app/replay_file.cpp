/*
 * Turns a played session into a JSON replay file and back, refusing files that cannot be played
 * again as recorded. Going out, ReplayStart captures the seed, scene, services and saved settings,
 * MakeReplay joins them with the recorded steps and events, and WriteReplay writes Body with a
 * check over it. Coming in, ReadReplay tests format, version and check, then copies the members
 * into a Replay one by one; RestoreSaved puts the saved settings into the open store. RestoreSaved
 * tests nothing itself, so its data has to pass ReadSaved, which ReadReplay calls, first.
 */
#include "app/replay_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/json_text.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"

#ifndef JP_VERSION
#define JP_VERSION "0.0.0"
#endif

namespace jp {
namespace {
using json = nlohmann::json;
// ReadReplay refuses any other number and converts nothing, so raising it shuts out the replays
// written before.
constexpr int kFormat = 1;

// Writes each byte as two lower-case digits, high half first: byte 79 becomes "4f". The sealed
// rows go through this because JSON strings must be valid UTF-8, which raw bytes need not be.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Undoes Hex: "4f" gives 4 * 16 + 15 = 79. Odd lengths and any character Hex does not write,
// upper-case A to F included, are refused; empty text is valid and gives no bytes. After a failure
// out may hold the bytes read so far.
bool Unhex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = hex[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out += char(v);
  }
  return true;
}

// A check over the canonical text (object keys sorted), so any edit that still parses is caught too.
std::string Check(const json& body) {
  uint64_t h = 1469598103934665603ull;
  // dump() without arguments gives compact text, so the file's own indentation does not affect the
  // result. Both constants are part of the file format: with others, files written earlier would
  // fail their check.
  for (unsigned char c : body.dump()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The one list of the file's members, without the check. A member added here is written and
// covered by the check with no more code, but ReadReplay has to read it as well.
json Body(const Replay& r) {
  return {{"replay", "jollyport"},
          {"format", kFormat},
          {"version", r.version},
          {"seed", r.seed},
          {"scene", r.scene},
          {"services", r.services},
          {"setup", r.setup},
          {"language", r.language},
          {"country", r.country},
          {"clock", std::chrono::duration_cast<std::chrono::nanoseconds>(r.clock.time_since_epoch()).count()},
          {"screen", {r.screenWidth, r.screenHeight}},
          {"saved", r.saved},
          {"steps", r.steps},
          {"events", r.events}};
}

bool ReadSaved(const json& saved, std::string& why) {
  if (!saved.is_object() || !saved.contains("plain") || !saved["plain"].is_object() || !saved.contains("protected") ||
      !saved["protected"].is_array()) {
    why = "\"saved\" must be {\"plain\": {...}, \"protected\": [...]}";
    return false;
  }
  for (auto it = saved["plain"].begin(); it != saved["plain"].end(); ++it) {
    if (it.key().empty()) {
      why = "\"saved\".\"plain\" holds a value under an empty key";
      return false;
    }
    // The unsigned test comes first because a value above long long's range would turn negative in
    // the conversion: 18446744073709551615 would read as -1 and pass both limits. What passes fits
    // the int that RestoreSaved asks for.
    const bool whole = it->is_number_integer() && !(it->is_number_unsigned() && it->get<unsigned long long>() > INT32_MAX) &&
                       it->get<long long>() >= INT32_MIN && it->get<long long>() <= INT32_MAX;
    if (!it->is_string() && !whole) {
      why = "\"saved\".\"plain\".\"" + it.key() + "\" must be a whole number or a string";
      return false;
    }
  }
  for (size_t i = 0; i < saved["protected"].size(); ++i) {
    const json& row = saved["protected"][i];
    std::string b;
    bool ok = row.is_array() && row.size() == 3;
    // Each string is decoded only to see that it can be; b is thrown away and RestoreSaved decodes
    // again.
    for (size_t k = 0; ok && k < 3; ++k) ok = row[k].is_string() && Unhex(row[k].get<std::string>(), b);
    if (!ok) {
      why = "\"saved\".\"protected\" row " + std::to_string(i) + " must be three hex strings";
      return false;
    }
  }
  return true;
}
}  // namespace

json ReplayStart(uint32_t seed, const std::string& scene, bool desktop) {
  json saved = {{"plain", json::object()}, {"protected", json::array()}};
  if (Storage::IsOpen()) {
    for (const auto& [k, v] : Storage::Current().PlainValues()) {
      if (const int* i = std::get_if<int>(&v))
        saved["plain"][k] = *i;
      else
        saved["plain"][k] = std::get<std::string>(v);
    }
    for (const auto& row : Storage::Current().SealedRows())
      saved["protected"].push_back({Hex(row.id), Hex(row.name), Hex(row.value)});
  }
  json start = {{"seed", seed},
                {"scene", scene},
                {"services", desktop ? "desktop" : "scripted"},
                {"setup", desktop ? Services::DesktopAsScript() : json::array()},
                {"saved", saved}};
  // Without services the three members are left out, and MakeReplay then uses empty strings and a
  // clock of 0.
  if (Services::IsSetUp()) {
    start["language"] = Services::App().SystemLanguageName();
    start["country"] = Services::App().CountryCode();
    start["clock"] = std::chrono::duration_cast<std::chrono::nanoseconds>(Services::App().UtcNow().time_since_epoch()).count();
  }
  return start;
}

Replay MakeReplay(const SessionRecording& rec) {
  Replay r;
  r.version = JP_VERSION;
  const json& s = rec.start;
  r.seed = s.value("seed", 0u);
  r.scene = s.contains("scene") ? s["scene"].get<std::string>() : rec.scene;
  r.services = s.value("services", std::string("scripted"));
  r.setup = s.value("setup", json::array());
  r.language = s.value("language", std::string());
  r.country = s.value("country", std::string());
  r.clock = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(s.value("clock", 0LL))));
  if (s.contains("saved")) r.saved = s["saved"];
  r.screenWidth = rec.screenWidth;
  r.screenHeight = rec.screenHeight;
  r.steps = rec.steps;
  r.events = rec.events;
  return r;
}

bool WriteReplay(const std::string& file, const Replay& replay, std::string& error) {
  json body = Body(replay);
  // The check is taken over a body without the check member, which is why ReadReplay erases it
  // before comparing.
  body["check"] = Check(Body(replay));
  std::ofstream out(file, std::ios::binary);
  out << body.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
  // A file that failed to open leaves the stream failed through the write, so this test reports
  // that too.
  if (!out) {
    error = "cannot write the replay to " + file;
    return false;
  }
  return true;
}

bool ReadReplay(const std::string& file, Replay& r, std::string& error) {
  const std::string where = "--replay " + file;
  std::string text;
  if (!ReadWholeFile(file, text)) {
    error = where + ": cannot open the file";
    return false;
  }
  json j;
  if (!ParseJsonText(text, where, j, error)) {
    error += " (the replay file is damaged)";
    return false;
  }
  if (!j.is_object() || j.value("replay", json()) != "jollyport") {
    error = where + ": not a Jollyport replay file";
    return false;
  }
  // Format and version are tested before the check, so a file from another build gets a message
  // that says so, not one about damage.
  if (!j.contains("format") || j["format"] != kFormat) {
    error = where + ": a replay of format " + (j.contains("format") ? j["format"].dump() : std::string("?")) +
            "; this program reads format " + std::to_string(kFormat);
    return false;
  }
  if (!j.contains("version") || !j["version"].is_string() || j["version"].get<std::string>() != JP_VERSION) {
    error = where + ": recorded by Jollyport " + (j.contains("version") ? j["version"].dump() : std::string("of unknown version")) +
            "; this is " + JP_VERSION + ", which cannot replay it exactly";
    return false;
  }
  if (!j.contains("check") || !j["check"].is_string()) {
    error = where + ": the replay file is damaged (its check is missing)";
    return false;
  }
  json body = j;
  body.erase("check");
  if (Check(body) != j["check"].get<std::string>()) {
    error = where + ": the replay file is damaged (its contents do not match its check)";
    return false;
  }
  // The check holds, so the members were written by us; their shapes are still checked so that a file
  // built by hand is refused clearly rather than replayed wrongly.
  auto bad = [&](const std::string& what) {
    error = where + ": " + what;
    return false;
  };
  // j is not const, so [] adds a null for a missing member, which the kind tests below then refuse
  // with their own message. r is filled as the tests pass, so after a failure it is only partly
  // set.
  try {
    r.version = j["version"];
    if (!j["seed"].is_number_unsigned() || j["seed"].get<uint64_t>() > 0xffffffffull) return bad("\"seed\" must be a whole number from 0 to 4294967295");
    r.seed = j["seed"].get<uint32_t>();
    if (!j["scene"].is_string()) return bad("\"scene\" must be a string");
    r.scene = j["scene"];
    // A file from someone else names a scene of this program, never a path elsewhere on this computer.
    if (r.scene.find_first_of("/\\") != std::string::npos || r.scene.starts_with("."))
      return bad("\"scene\" must name a scene of scenes/build.json or a file in scenes/, not \"" + r.scene + "\"");
    if (j["services"] != "desktop" && j["services"] != "scripted") return bad("\"services\" must be \"desktop\" or \"scripted\"");
    r.services = j["services"];
    if (!j["setup"].is_array()) return bad("\"setup\" must be a list of service commands");
    r.setup = j["setup"];
    if (!j["language"].is_string() || !j["country"].is_string()) return bad("\"language\" and \"country\" must be strings");
    r.language = j["language"];
    r.country = j["country"];
    // Later times are added to it: a clock past 2100 (or before 1970) would overflow them.
    constexpr long long kLatestClock = 4102444800LL * 1000000000LL;  // 2100-01-01 00:00:00 UTC
    // The limit is about 4.1e18, below the 9.2e18 a long long can hold, which leaves some 160
    // years of nanoseconds to add. An unsigned value above that range turns negative when read and
    // fails the first comparison.
    if (!j["clock"].is_number_integer() || j["clock"].get<long long>() < 0 || j["clock"].get<long long>() > kLatestClock)
      return bad("\"clock\" must be whole nanoseconds from 1970 to 2100 (0 to " + std::to_string(kLatestClock) + ")");
    r.clock = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::nanoseconds(j["clock"].get<long long>())));
    const json& sc = j["screen"];
    if (!sc.is_array() || sc.size() != 2 || !sc[0].is_number_integer() || !sc[1].is_number_integer() || sc[0] < 1 ||
        sc[1] < 1 || sc[0] > 16384 || sc[1] > 16384)
      return bad("\"screen\" must be [width, height] in pixels");
    r.screenWidth = sc[0];
    r.screenHeight = sc[1];
    std::string why;
    if (!ReadSaved(j["saved"], why)) return bad(why);
    r.saved = j["saved"];
    if (!j["steps"].is_array()) return bad("\"steps\" must be a list of seconds");
    r.steps.clear();
    for (size_t i = 0; i < j["steps"].size(); ++i) {
      const json& s = j["steps"][i];
      if (!s.is_number() || s.get<double>() < 0 || s.get<double>() > 1) return bad("step " + std::to_string(i) + " must be seconds from 0 to 1");
      r.steps.push_back(s.get<double>());
    }
    if (!j["events"].is_array()) return bad("\"events\" must be a list of session script events");
    r.events = j["events"];
  } catch (const json::exception& e) {
    return bad(std::string("a member is missing or of the wrong kind (") + e.what() + ")");
  }
  return true;
}

void RestoreSaved(const json& saved) {
  SettingsStore& store = Storage::Current();
  // Only the keys in saved are written; this loop removes none that the store already has.
  for (auto it = saved["plain"].begin(); it != saved["plain"].end(); ++it) {
    if (it->is_string())
      store.SetString(it.key(), it->get<std::string>());
    else
      store.SetInt(it.key(), it->get<int>());
  }
  std::vector<SettingsStore::SealedRow> rows;
  // Unhex's result is not looked at, because ReadSaved has already decoded the same three strings.
  // The rows are handed over together in one call.
  for (const json& row : saved["protected"]) {
    SettingsStore::SealedRow r;
    Unhex(row[0], r.id);
    Unhex(row[1], r.name);
    Unhex(row[2], r.value);
    rows.push_back(std::move(r));
  }
  store.PutSealedRows(rows);
}

}  // namespace jp
