#pragma once
// Replay files: a recorded session (platform/input/session_recorder.h) with what it started from, so that
// `--replay FILE` plays it again exactly. JSON:
//   {"replay": "jollyport", "format": 1, "version": "<program version>",
//    "seed": N, "scene": "<--scene, empty for the start of the build>",
//    "services": "desktop" | "scripted", "setup": [service commands that make the scripted providers
//    answer as the recording's did], "language": "English", "country": "ES",
//    "clock": <UTC wall clock at the start, nanoseconds since 1970>,
//    "screen": [w, h],
//    "saved": {"plain": {key: int or string}, "protected": [["<id hex>", "<name hex>", "<value hex>"], ...]},
//    "steps": [real seconds of every frame], "events": [session script events],
//    "check": "<FNV-1a 64 of the rest as compact JSON with sorted keys, 16 hex digits>"}
// Protected values stay sealed as they were stored; they open only in a build with the same pass phrase.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/session_recorder.h"

namespace jp {

struct Replay {
  std::string version;
  uint32_t seed = 0;
  std::string scene;
  std::string services = "scripted";
  nlohmann::json setup = nlohmann::json::array();  // Services::ApplyScriptCommand commands, before the scene
  std::string language, country;
  std::chrono::system_clock::time_point clock{};
  int screenWidth = 540, screenHeight = 1170;
  nlohmann::json saved = {{"plain", nlohmann::json::object()}, {"protected", nlohmann::json::array()}};
  std::vector<double> steps;
  nlohmann::json events = nlohmann::json::array();
};

// What a session starting now starts from: the seed and scene as given, the kind of services installed
// ("desktop" when desktop is true), the language, country and wall clock they report, and a copy of the
// open saved settings (empty when none is open). Kept by the recorder (SessionRecorder::SetStart).
nlohmann::json ReplayStart(uint32_t seed, const std::string& scene, bool desktop);
// The replay of a finished recording.
Replay MakeReplay(const SessionRecording& recording);
// Writes a replay; false with a message naming the file.
bool WriteReplay(const std::string& file, const Replay& replay, std::string& error);
// Reads a replay; false with a message naming the file and what is wrong with it (not a replay, damaged,
// written by another version, a bad member).
bool ReadReplay(const std::string& file, Replay& replay, std::string& error);
// Puts a replay's saved settings into the open store (meant for a store in memory).
void RestoreSaved(const nlohmann::json& saved);

}  // namespace jp
