#pragma once
// Scenes by name and build index (scenes/build.json), loaded at the end of the frame that asks.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"

namespace jp {

class GameObject;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  bool IsValid() const { return buildIndex >= 0; }
};

struct BuildEntry {
  std::string name;
  std::string file;  // relative to scenes/; empty while the scene has not shipped
};

class SceneManager {
public:
  // Requests a load at the end of this frame; a later request in the same frame wins. Unknown or
  // unshipped scenes are logged and ignored.
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  static SceneInfo GetActiveScene();
  // Raised after a scene has been built and its objects woken, at the end of a frame.
  static Event<const SceneInfo&>& sceneLoaded();
  // Keeps the root of o across scene loads.
  static void DontDestroyOnLoad(GameObject* o);

  // The build table.
  static void SetBuildTable(std::vector<BuildEntry> entries);
  static const std::vector<BuildEntry>& BuildTable();
  static int sceneCountInBuildSettings();
  // Index of a scene name in the build table, or -1.
  static int BuildIndexOf(std::string_view name);
  // Whether the scene at that index has a file (has shipped).
  static bool IsShipped(int buildIndex);
};

}  // namespace jp
