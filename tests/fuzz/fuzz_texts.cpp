// The text file reader: any bytes give a table or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/debug.h"
#include "text/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jp::Debug::SetEcho(false);
  Texts::Texts table;
  std::string error;
  table.Load(std::string_view(reinterpret_cast<const char*>(data), size), "Textos.csv", error);
  jp::Debug::Clear();
  return 0;
}
