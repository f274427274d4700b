// The scene loader: any bytes as a scene file are refused with a message or built and played for a few
// frames, never a crash. The scene sits in a scratch root that links the shipped prefabs and assets.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/headless_game.h"
#include "platform/core/engine.h"

namespace fs = std::filesystem;

namespace {
const fs::path& ScratchRoot() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / ("jp_fuzz_scene_" + std::to_string(::getpid()));
    fs::create_directories(r / "scenes");
    fs::path src(JP_SOURCE_ROOT);
    std::error_code ec;
    fs::create_directory_symlink(src / "assets", r / "assets", ec);
    fs::create_directory_symlink(src / "scenes" / "prefabs", r / "scenes" / "prefabs", ec);
    std::ofstream(r / "scenes" / "build.json") << R"({"scenes": [{"name": "Fuzz", "file": "fuzz.scene.json"}]})";
    return r;
  }();
  return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = ScratchRoot();
  std::ofstream(root / "scenes" / "fuzz.scene.json", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                           std::streamsize(size));
  jp::test::StartHeadlessServices();
  {
    jp::Engine engine;
    jp::SceneLoader loader(root.string());
    std::string error;
    if (loader.LoadBuildTable(error)) {
      jp::test::InstallHeadlessBackends(engine, loader);
      if (engine.LoadSceneNow(0, error))
        for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
    }
    jp::test::StopHeadlessServices();
  }
  jp::Debug::Clear();
  return 0;
}
