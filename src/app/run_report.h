#pragma once
// The report of a run (--report FILE, and what tests read): the scene, frames and time it ended at, the
// log, every object shown with its text and where it is drawn on the screen, what is left saved, the
// notices shown and the analytics events.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"

namespace jp {

// The report of engine's run as it stands now; where an object is drawn is in script units (reference
// units, origin bottom-left).
nlohmann::json MakeReport(Engine& e);
// Adds what the run leaves behind: "saved" (the saved settings as they stand), "notices" (those the
// player was shown) and "analytics" (every event logged, as the events file holds them).
void AddSavedAndLogged(nlohmann::json& report);
// Writes report to file, two spaces an indent, text that is not UTF-8 replaced; false when it could not.
bool WriteReport(const std::string& file, const nlohmann::json& report);

}  // namespace jp
