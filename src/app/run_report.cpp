/*
 * Turns the state of a running engine into one JSON report and writes it to disk. MakeReport walks
 * the object tree from each root, and AddSavedAndLogged then adds to the same JSON what storage
 * and analytics hold. WriteReport only serializes what it is given, so both must have run before
 * it for a full report.
 */
#include "app/run_report.h"

#include <cmath>
#include <fstream>

#include "app/drawn_point.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/storage/save_commands.h"

namespace jp {
using nlohmann::json;

namespace {

void CollectObjects(GameObject* o, json& out) {
  // Returning here also leaves out the children of a hidden object, whereas an inactive one is
  // still listed with "active" false.
  if (o->hidden()) return;
  json entry = {{"active", o->activeInHierarchy()}};
  // The first component that reports a text wins; later ones are not asked.
  for (auto& c : o->components())
    if (const std::string* t = c->ReportText()) {
      entry["text"] = *t;
      break;
    }
  // Where a person sees it: reference units, origin bottom-left, as script points are given.
  if (auto p = DrawnScreenPoint(o)) {
    glm::dvec2 r = ScreenToScript(*p);
    // Rounded to a tenth of a unit: 123.456 becomes 1234.56, then 1235, then 123.5.
    entry["screen"] = {std::round(r.x * 10) / 10, std::round(r.y * 10) / 10};
  }
  out[o->Path()] = entry;
  for (auto& ch : o->children()) CollectObjects(ch.get(), out);
}

// Every analytics event the run logged, as the events file holds them: {"event", "parameters"}.
json AnalyticsReport() {
  json out = json::array();
  for (const AnalyticsEvent& e : Services::Analytics().LoggedEvents()) {
    json params = json::object();
    for (const auto& [k, v] : e.parameters) params[k] = v;
    out.push_back({{"event", e.name}, {"parameters", params}});
  }
  return out;
}

}  // namespace

json MakeReport(Engine& e) {
  json r;
  r["scene"] = e.activeScene().name;
  r["buildIndex"] = e.activeScene().buildIndex;
  r["frames"] = e.frameCount();
  r["time"] = Time::timeAsDouble();
  r["log"] = Debug::Lines();
  json objects = json::object();
  for (auto& root : e.roots()) CollectObjects(root.get(), objects);
  r["objects"] = objects;
  return r;
}

void AddSavedAndLogged(json& report) {
  report["saved"] = SavedSnapshot();
  json notices = json::array();
  for (const Storage::ShownNotice& n : Storage::ShownNotices()) notices.push_back({{"kind", n.kind}, {"text", n.text}});
  report["notices"] = notices;
  report["analytics"] = AnalyticsReport();
}

bool WriteReport(const std::string& file, const json& report) {
  std::ofstream out(file, std::ios::binary);
  // With the replace handler, dump does not throw on text that is not UTF-8.
  out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  return bool(out);
}

}  // namespace jp
