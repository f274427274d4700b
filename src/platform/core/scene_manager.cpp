/*
 * Checks scene requests against the build table and passes accepted ones to the engine as an
 * index. The table has to be set before scenes are loaded by name or index, as an empty one
 * refuses them all.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/debug.h"
#include "platform/core/engine.h"

namespace jp {
namespace {
std::vector<BuildEntry> g_table;
Event<const SceneInfo&> g_loaded;
}  // namespace

void SceneManager::LoadScene(std::string_view name) {
  int idx = BuildIndexOf(name);
  if (idx < 0) {
    Debug::LogError("LoadScene: no scene named \"" + std::string(name) + "\" in the build table");
    return;
  }
  LoadScene(idx);
}

void SceneManager::LoadScene(int idx) {
  // The range is checked before IsShipped so that the message below can read g_table[idx].
  if (idx < 0 || idx >= int(g_table.size())) {
    Debug::LogError("LoadScene: no scene at build index " + std::to_string(idx));
    return;
  }
  if (!IsShipped(idx)) {
    Debug::LogError("LoadScene: scene \"" + g_table[idx].name + "\" has not shipped");
    return;
  }
  Engine::Get().RequestLoad(idx);
}

// Works without an engine, giving a default SceneInfo, whereas LoadScene and DontDestroyOnLoad go
// straight to Engine::Get().
SceneInfo SceneManager::GetActiveScene() { return Engine::Exists() ? Engine::Get().activeScene() : SceneInfo{}; }
Event<const SceneInfo&>& SceneManager::sceneLoaded() { return g_loaded; }
void SceneManager::DontDestroyOnLoad(GameObject* o) { Engine::Get().Persist(o); }
void SceneManager::SetBuildTable(std::vector<BuildEntry> e) { g_table = std::move(e); }
const std::vector<BuildEntry>& SceneManager::BuildTable() { return g_table; }
int SceneManager::sceneCountInBuildSettings() { return int(g_table.size()); }
// With duplicate names the lowest index wins; -1 means not found.
int SceneManager::BuildIndexOf(std::string_view name) {
  for (size_t i = 0; i < g_table.size(); ++i)
    if (g_table[i].name == name) return int(i);
  return -1;
}
// An entry with an empty file keeps its index but cannot be loaded.
bool SceneManager::IsShipped(int idx) { return idx >= 0 && idx < int(g_table.size()) && !g_table[idx].file.empty(); }

}  // namespace jp
