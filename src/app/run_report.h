#pragma once
// The report of a run (--report FILE, and what tests read): the scene, frames and time it ended at, the
// log, and every object shown with its text and where it is drawn on the screen.
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace jp {

// The report of engine's run as it stands now; where an object is drawn is in script units (reference
// units, origin bottom-left).
nlohmann::json MakeReport(Engine& e);
// Every analytics event the run logged, as the events file holds them: {"event", "parameters"}.
nlohmann::json AnalyticsReport();

}  // namespace jp
