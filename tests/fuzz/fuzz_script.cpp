// The session script reader: any bytes give events or an error naming where, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json_text.h"
#include "platform/input/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json script;
  std::string error;
  if (!jp::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script.json", script, error))
    return 0;
  std::vector<jp::ScriptEvent> events;
  jp::ParseScript(script, events, error);
  return 0;
}
