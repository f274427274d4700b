#pragma once
// Scene and prefab files: JSON with comments under scenes/. A file is refused as a whole when it names
// an unknown type or field, gives a value of the wrong type or a reference that leads nowhere; the
// message names the file, the line where known, the object path, the component and the field.
//
// Scene file:   {"objects": [object, ...]}
// Prefab file:  object   (references inside it are relative to its root: "#" is the root, "#A/B" below it)
// Object:       {"name": "Hud", "tag": "Untagged", "active": true,
//                "transform": {"position": [x,y,z], "rotation": [ex,ey,ez] (degrees), "scale": [x,y,z]},
//                "components": [{"type": "Label", "text": "Hi", ...}], "children": [object, ...]}
// Prefab instance: {"prefab": "prefabs/hud.json", any object key to override the root,
//                   "overrides": {"Child/Path": {"active": false, "transform": {...}, "components": [...]}}}
//                  (a listed component type already on the object has its fields set, otherwise it is added)
// References:   "#Root/Child" an object, "#Root/Child:Type" a component on it, "prefabs/x.json" a template.
// Assets:       paths relative to assets/.
// Build table:  scenes/build.json: {"scenes": [{"name": "Jollyport", "file": "jollyport.scene.json"}, ...]}
//               ("file": null while a scene has not shipped).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace jp {

class SceneLoader {
public:
  // root: the folder holding scenes/ and assets/.
  explicit SceneLoader(std::string root) : root_(std::move(root)) {}

  // Reads scenes/build.json into the SceneManager's build table.
  bool LoadBuildTable(std::string& error);
  // Builds the objects of a scene file (relative to scenes/) at the root of the engine. On failure nothing
  // stays behind.
  bool BuildScene(const std::string& file, std::string& error);
  // The template of a prefab file (relative to scenes/), built once and kept, inactive, for the whole run.
  GameObject* PrefabTemplate(const std::string& file, std::string& error);
  // A further check of what a scene or prefab file built (its roots), run by CheckAll: `file` names it in
  // messages; errors refuse the file, warnings only tell.
  using BuiltCheck = std::function<void(const std::vector<GameObject*>& roots, const std::string& file,
                                        std::vector<std::string>& errors, std::vector<std::string>& warnings)>;
  void AddCheck(BuiltCheck check) { checks_.push_back(std::move(check)); }
  // Checks the build table, every scene file and every prefab file; one message per refused file, and
  // the further checks' errors and warnings (when `warnings` is given).
  bool CheckAll(std::vector<std::string>& errors, std::vector<std::string>* warnings = nullptr);
  // Installs this loader as the engine's scene builder.
  void Install(Engine& e);

  const std::string& root() const { return root_; }

private:
  std::string root_;
  std::vector<BuiltCheck> checks_;
};

}  // namespace jp
