// The save import: any bytes offered as a settings file are refused or taken whole, and the saved game
// they would replace always reads back afterwards. Never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/storage/save_commands.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = fs::temp_directory_path() / ("jp_fuzz_import_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::path offered = dir / "offered.db";
  std::ofstream(offered, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::ostringstream out, err;
  std::string dataDir = (dir / "data").string();
  jp::RunSaveCommand({"import", offered.string()}, dataDir, out, err);
  if (jp::RunSaveCommand({"show"}, dataDir, out, err) != 0) std::abort();  // the save must stay readable
  return 0;
}
