#pragma once
// The session script of --script (and the events of a replay): pointer and key events for the scripted
// input, "services" commands for the scripted outside services at their times; and the recorded clock.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/session_recorder.h"

namespace jp {

// Reads the session script in file and adds its modules to engine; false with a message naming the file
// and the event.
bool LoadScript(Engine& engine, const std::string& file, std::string& error);
// A session script's events: pointer and key events to the scripted input, "services" commands to the
// scripted providers. where names the source in messages; followScreen as ScriptedInput's.
bool AddScript(Engine& engine, const nlohmann::json& script, const std::string& where, bool followScreen,
               std::string& error);
// While a session is recorded: keeps the frame clock within a second of the wall clock, noting in
// recorder (which must outlive the engine's modules) each time it is set again.
void AddRecordedClock(Engine& engine, SessionRecorder& recorder);

}  // namespace jp
