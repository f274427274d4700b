#include "app/run_report.h"

#include <cmath>

#include "app/drawn_point.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/services/services.h"

namespace jp {
using nlohmann::json;

namespace {

void CollectObjects(GameObject* o, json& out) {
  if (o->hidden()) return;
  json entry = {{"active", o->activeInHierarchy()}};
  for (auto& c : o->components())
    if (const std::string* t = c->ReportText()) {
      entry["text"] = *t;
      break;
    }
  // Where a person sees it: reference units, origin bottom-left, as script points are given.
  if (auto p = DrawnScreenPoint(o)) {
    glm::dvec2 r = ScreenToScript(*p);
    entry["screen"] = {std::round(r.x * 10) / 10, std::round(r.y * 10) / 10};
  }
  out[o->Path()] = entry;
  for (auto& ch : o->children()) CollectObjects(ch.get(), out);
}

}  // namespace

json AnalyticsReport() {
  json out = json::array();
  for (const AnalyticsEvent& e : Services::Analytics().LoggedEvents()) {
    json params = json::object();
    for (const auto& [k, v] : e.parameters) params[k] = v;
    out.push_back({{"event", e.name}, {"parameters", params}});
  }
  return out;
}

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

}  // namespace jp
