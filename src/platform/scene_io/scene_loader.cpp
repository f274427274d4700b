/*
 * Builds game objects from JSON scene and prefab files. A FileBuilder walks one file: it creates
 * objects or instances of prefabs, sets their keys and component fields, and queues each reference
 * it meets. Only when the whole tree exists does ResolveAll look the references up, so an object
 * may point at one that comes later in the file. An error is thrown as a Failure and caught in
 * BuildScene or PrefabTemplate, which turn it into the caller's message. Engine callbacks stay
 * suspended during a build, and finished prefab templates live in a cache shared by all loaders.
 */
#include "platform/scene_io/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/debug.h"
#include "platform/core/json_text.h"
#include "platform/core/reflect.h"
#include "platform/core/registry.h"

namespace jp {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Refs, so that templates of an engine that has ended read as gone.
std::map<std::string, Ref<GameObject>>& PrefabCache() {
  static std::map<std::string, Ref<GameObject>> cache;
  return cache;
}

// Carries a finished message from any depth of the nested build calls to the catch in BuildScene
// or PrefabTemplate.
struct Failure {
  std::string message;
};

bool ReadJsonFile(const std::string& path, const std::string& shown, json& out, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    error = shown + ": cannot open file";
    return false;
  }
  return ParseJsonText(text, shown, out, error);
}

// Builds the objects of one file. Errors throw Failure inside and come out as one message.
class FileBuilder : public LoadContext {
public:
  // prefabRootScope is only tested for null: when given, references are read relative to the
  // prefab's root. The root itself does not exist yet and is handed over later with SetPrefabRoot.
  FileBuilder(SceneLoader& loader, std::string file, GameObject* prefabRootScope)
      : loader_(loader), file_(std::move(file)), isPrefab_(prefabRootScope != nullptr) {}

  std::string AssetPath(const std::string& rel) const override { return loader_.root() + "/assets/" + rel; }

  // Reached by field readers through the LoadContext that ApplyComponent passes them. where_ is
  // copied along, so a reference that fails later in ResolveAll still names the object, component
  // and field that held it.
  void DeferRef(const std::string& text, Assign assign) override {
    deferred_.push_back({text, std::move(assign), where_});
  }

  // Builds one entry and then its children, depth first. A null parent makes the object a root of
  // the file; parentPath serves only the messages. An entry with a "prefab" key takes the other
  // route, since it accepts "overrides" and needs no name.
  GameObject* BuildObject(const json& j, GameObject* parent, const std::string& parentPath) {
    if (!j.is_object()) Fail(parentPath, "", "", "an object entry must be a JSON object");
    if (j.contains("prefab")) return BuildInstance(j, parent, parentPath);
    if (!j.contains("name") || !j["name"].is_string()) Fail(parentPath, "", "", "an object needs a \"name\" string");
    std::string name = j["name"].get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Checked before Create, so an entry with an unknown key is refused before an object is made
    // for it.
    for (auto& [k, _] : j.items())
      if (k != "name" && k != "tag" && k != "active" && k != "transform" && k != "components" && k != "children")
        Fail(path, "", "", "unknown key \"" + k + "\"");
    GameObject* o = GameObject::Create(name, parent);
    // Recorded before keys and children are applied, so BuildScene can delete the object if one of
    // those fails.
    if (!parent) roots_.push_back(o);
    ApplyObjectKeys(j, o, path, false);
    if (j.contains("children")) {
      if (!j["children"].is_array()) Fail(path, "", "children", "\"children\" must be an array");
      for (auto& c : j["children"]) BuildObject(c, o, path);
    }
    return o;
  }

  void ResolveAll() {
    for (size_t i = 0; i < deferred_.size(); ++i) {  // assignments may defer more checks
      // A copy, because assign may call DeferRef, and a growing deferred_ could move its storage
      // and leave a reference dangling.
      auto d = deferred_[i];
      where_ = d.where;
      GameObject* target = nullptr;
      std::string typeName;
      const std::string& t = d.text;
      if (!t.empty() && t[0] == '#') {
        std::string path = t.substr(1);
        // The last colon splits off the type: "#Hud/Score:Label" gives the path "Hud/Score" and
        // the type "Label". Without a colon typeName stays empty and the reference means the
        // object itself.
        size_t colon = path.rfind(':');
        if (colon != std::string::npos) {
          typeName = path.substr(colon + 1);
          path = path.substr(0, colon);
          if (!Components().Has(typeName)) Fail("unknown component type \"" + typeName + "\" in reference \"" + t + "\"");
        }
        target = FindInScope(path);
        if (!target) Fail("reference \"" + t + "\" leads nowhere");
      } else if (t.size() > 5 && t.ends_with(".json")) {
        std::string err;
        // Yields the shared template itself, not an instance of it. A prefab that refers to its
        // own file here is still being built, so PrefabTemplate refuses it.
        target = loader_.PrefabTemplate(t, err);
        if (!target) Fail("prefab \"" + t + "\": " + err);
      } else {
        Fail("a reference is \"#Path\", \"#Path:Type\" or a prefab file, not \"" + t + "\"");
      }
      std::string err;
      // The target exists at this point, but only assign can tell whether it suits the field; its
      // refusal is reported at the place the reference was written.
      if (!d.assign(target, typeName, err)) Fail(err);
    }
  }

  const std::vector<GameObject*>& roots() const { return roots_; }
  void SetPrefabRoot(GameObject* r) { prefabRoot_ = r; }

private:
  struct Where {
    std::string object, component, field;
  };
  struct Deferred {
    std::string text;
    Assign assign;
    Where where;
  };

  // Joins the parts that are not empty, as in: scenes/a.scene.json: object "Hud/Score": component
  // Label: field "text": unknown field.
  [[noreturn]] void Fail(const std::string& object, const std::string& component, const std::string& field,
                         const std::string& msg) {
    std::string s = file_;
    if (!object.empty()) s += ": object \"" + object + "\"";
    if (!component.empty()) s += ": component " + component;
    if (!field.empty()) s += ": field \"" + field + "\"";
    throw Failure{s + ": " + msg};
  }
  [[noreturn]] void Fail(const std::string& msg) { Fail(where_.object, where_.component, where_.field, msg); }

  // In a prefab the path is tried below the root first, and only then with the root's own name as
  // its first part. Under a root "Hud", both "Score" and "Hud/Score" can reach the child, and a
  // child found as "Hud" wins over the root. SetPrefabRoot must have been called before.
  GameObject* FindInScope(const std::string& path) {
    if (isPrefab_) {
      JP_ASSERT(prefabRoot_ != nullptr, "prefab root not set");
      if (path.empty() || path == ".") return prefabRoot_;
      if (GameObject* g = prefabRoot_->Find(path)) return g;
      const std::string& rn = prefabRoot_->name();
      if (path == rn) return prefabRoot_;
      if (path.starts_with(rn + "/")) return prefabRoot_->Find(path.substr(rn.size() + 1));
      return nullptr;
    }
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    // Roots may share a name, so the search moves on to the next one when the rest of the path is
    // not found below this one. A bare name gives the first match.
    for (GameObject* r : roots_) {
      if (r->name() != head) continue;
      if (slash == std::string::npos) return r;
      if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
    }
    return nullptr;
  }

  // ok ends up false unless j is an array of exactly three numbers; the vector may then be partly
  // filled and must not be used.
  static glm::vec3 Vec3(const json& j, bool& ok) {
    glm::vec3 v(0);
    ok = j.is_array() && j.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) {
      if (!j[i].is_number()) ok = false;
      else v[int(i)] = j[i].get<float>();
    }
    return v;
  }

  // Serves new objects, prefab instances and override entries alike. An absent key leaves the
  // current value, which is how an instance keeps what its template set. isOverride allows a
  // rename and lets component entries change existing components instead of adding new ones.
  void ApplyObjectKeys(const json& j, GameObject* o, const std::string& path, bool isOverride) {
    where_ = {path, "", ""};
    if (j.contains("name") && isOverride) {
      if (!j["name"].is_string()) Fail(path, "", "name", "\"name\" must be a string");
      o->SetName(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) Fail(path, "", "tag", "\"tag\" must be a string");
      o->SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(path, "", "active", "\"active\" must be true or false");
      o->SetActive(j["active"].get<bool>());
    }
    if (j.contains("transform")) {
      const json& t = j["transform"];
      if (!t.is_object()) Fail(path, "", "transform", "\"transform\" must be an object");
      for (auto& [k, v] : t.items()) {
        bool ok = false;
        glm::vec3 x = Vec3(v, ok);
        if (!ok) Fail(path, "", "transform." + k, "expected an array of 3 numbers");
        if (k == "position") o->transform().SetLocalPosition(x);
        else if (k == "rotation") o->transform().SetLocalEulerAngles(x);
        else if (k == "scale") o->transform().SetLocalScale(x);
        else Fail(path, "", "transform", "unknown key \"" + k + "\" (position, rotation, scale)");
      }
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) Fail(path, "", "components", "\"components\" must be an array");
      std::map<std::string, int> seen;  // the n-th entry of a type overrides the n-th component of it
      for (auto& c : j["components"]) ApplyComponent(c, o, path, isOverride, seen);
    }
  }

  void ApplyComponent(const json& c, GameObject* o, const std::string& path, bool isOverride,
                      std::map<std::string, int>& seen) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      Fail(path, "", "", "a component entry needs a \"type\" string");
    std::string type = c["type"].get<std::string>();
    where_ = {path, type, ""};
    Component* comp = nullptr;
    if (isOverride) {
      // want counts down only on components of this type. For two "Label" entries it starts at 0
      // and 1, so the second skips the first Label; if there is no second one, the search ends
      // empty and a new component is added below.
      int want = seen[type]++;
      for (auto& existing : o->components()) {
        const std::string* n = Components().NameOf(*existing);
        if (n && *n == type && want-- == 0) {
          comp = existing.get();
          break;
        }
      }
    }
    if (!comp) {
      auto made = Components().Create(type);
      if (!made) Fail(path, type, "", "unknown component type \"" + type + "\"");
      comp = o->AddComponent(std::move(made));
    }
    // Reflect lists the component's fields with their addresses, so the read below writes each
    // value straight into comp.
    Reflector r;
    comp->Reflect(r);
    for (auto& [k, v] : c.items()) {
      if (k == "type") continue;
      if (k == "enabled") {
        if (!v.is_boolean()) Fail(path, type, k, "expected true or false");
        comp->SetEnabled(v.get<bool>());
        continue;
      }
      const auto* f = r.FindField(k);
      if (!f) Fail(path, type, k, "unknown field");
      // Must be set before the read, because a reference deferred during it takes its place from
      // where_.
      where_ = {path, type, k};
      std::string err;
      if (!f->ops->read(v, f->address, *this, err)) Fail(path, type, k, err);
    }
  }

  // Copies the template, then applies the instance's own keys, then "overrides" by path, and last
  // builds the extra children. Because of that order an override path is looked up before the
  // children listed in this entry exist.
  GameObject* BuildInstance(const json& j, GameObject* parent, const std::string& parentPath) {
    if (!j["prefab"].is_string()) Fail(parentPath, "", "prefab", "\"prefab\" must be a file name");
    std::string pf = j["prefab"].get<std::string>();
    for (auto& [k, _] : j.items())
      if (k != "prefab" && k != "name" && k != "tag" && k != "active" && k != "transform" && k != "components" &&
          k != "children" && k != "overrides")
        Fail(parentPath, "", "", "unknown key \"" + k + "\" in a prefab instance");
    std::string err;
    GameObject* tpl = loader_.PrefabTemplate(pf, err);
    if (!tpl) Fail(parentPath, "", "prefab", err);
    GameObject* o = Instantiate(tpl, parent);
    if (!parent) roots_.push_back(o);
    // Renamed early so that path, and with it every later message, uses the instance's name. A
    // name that is not a string is passed over here and refused in ApplyObjectKeys.
    if (j.contains("name") && j["name"].is_string()) o->SetName(j["name"].get<std::string>());
    std::string path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
    ApplyObjectKeys(j, o, path, true);
    if (j.contains("overrides")) {
      if (!j["overrides"].is_object()) Fail(path, "", "overrides", "\"overrides\" must be an object");
      for (auto& [sub, entry] : j["overrides"].items()) {
        GameObject* target = o->Find(sub);
        if (!target) Fail(path, "", "overrides", "no object \"" + sub + "\" in prefab " + pf);
        if (!entry.is_object()) Fail(path + "/" + sub, "", "", "an override must be an object");
        for (auto& [k, _] : entry.items())
          if (k != "name" && k != "tag" && k != "active" && k != "transform" && k != "components")
            Fail(path + "/" + sub, "", "", "unknown key \"" + k + "\" in an override");
        ApplyObjectKeys(entry, target, path + "/" + sub, true);
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) Fail(path, "", "children", "\"children\" must be an array");
      for (auto& c : j["children"]) BuildObject(c, o, path);
    }
    return o;
  }

  SceneLoader& loader_;
  std::string file_;
  bool isPrefab_;
  GameObject* prefabRoot_ = nullptr;
  std::vector<GameObject*> roots_;
  std::vector<Deferred> deferred_;
  Where where_;

  friend class jp::SceneLoader;
};

// Each root is switched off before Destroy, so it is inactive for as long as it still exists.
void DeleteRoots(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) {
    r->SetActive(false);
    Destroy(r);
  }
}

}  // namespace

// Entries are gathered in a local list and handed to the SceneManager only after the last one has
// passed, so a failure leaves the earlier build table in place.
bool SceneLoader::LoadBuildTable(std::string& error) {
  json j;
  if (!ReadJsonFile(root_ + "/scenes/build.json", "scenes/build.json", j, error)) return false;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    error = "scenes/build.json: expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
    return false;
  }
  std::vector<BuildEntry> entries;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const json& e = j["scenes"][i];
    std::string at = "scenes/build.json: entry " + std::to_string(i);
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
      error = at + ": needs a \"name\" string";
      return false;
    }
    BuildEntry b{e["name"].get<std::string>(), ""};
    // A missing or null "file" leaves b.file empty and skips the existence test, so a scene can be
    // listed before its file is there.
    if (e.contains("file") && !e["file"].is_null()) {
      if (!e["file"].is_string()) {
        error = at + ": \"file\" is a file name or null";
        return false;
      }
      b.file = e["file"].get<std::string>();
      if (!fs::exists(root_ + "/scenes/" + b.file)) {
        error = at + " (\"" + b.name + "\"): file scenes/" + b.file + " does not exist";
        return false;
      }
    }
    for (auto& other : entries)
      if (other.name == b.name) {
        error = at + ": the name \"" + b.name + "\" appears twice";
        return false;
      }
    entries.push_back(std::move(b));
  }
  SceneManager::SetBuildTable(std::move(entries));
  return true;
}

bool SceneLoader::BuildScene(const std::string& file, std::string& error) {
  json j;
  std::string shown = "scenes/" + file;
  if (!ReadJsonFile(root_ + "/" + shown, shown, j, error)) return false;
  Engine& e = Engine::Get();
  bool was = e.callbacksSuspended();
  e.SuspendCallbacks(true);
  FileBuilder b(*this, shown, nullptr);
  bool ok = true;
  try {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      throw Failure{shown + ": a scene file is {\"objects\": [...]}"};
    for (auto& [k, _] : j.items())
      if (k != "objects") throw Failure{shown + ": unknown key \"" + k + "\""};
    for (auto& o : j["objects"]) b.BuildObject(o, nullptr, "");
    b.ResolveAll();
  } catch (const Failure& f) {
    error = f.message;
    ok = false;
  }
  // Done while callbacks are still suspended, before the earlier state is put back.
  if (!ok) DeleteRoots(b.roots());
  e.SuspendCallbacks(was);
  return ok;
}

// Returns the cached template while it lives, otherwise builds it under the engine's template
// holder. Null comes with a message in error; a failed build is not cached, so the next call reads
// the file again.
GameObject* SceneLoader::PrefabTemplate(const std::string& file, std::string& error) {
  // The root folder is part of the key, so loaders with different roots do not get each other's
  // templates for the same file name.
  std::string key = root_ + "|" + file;
  auto& cache = PrefabCache();
  if (auto it = cache.find(key); it != cache.end()) {
    // An entry whose template is gone or being destroyed is dropped and the file is built anew.
    if (GameObject* t = it->second.get(); t && !t->destroying()) return t;
    cache.erase(it);
  }
  // A prefab that names itself, directly or through others, would never end.
  static std::vector<std::string> building;
  for (auto& b : building)
    if (b == key) {
      error = "scenes/" + file + ": the prefab contains itself";
      return nullptr;
    }
  json j;
  std::string shown = "scenes/" + file;
  if (!ReadJsonFile(root_ + "/" + shown, shown, j, error)) return nullptr;
  Engine& e = Engine::Get();
  // The earlier state is restored at the end instead of plain false, because builds nest: a scene
  // can ask for a prefab while its own callbacks are still held back.
  bool was = e.callbacksSuspended();
  e.SuspendCallbacks(true);
  // If a.json uses b.json and b.json uses a.json, the list holds both when a.json is asked for
  // again, and that call is refused. The pop comes after the catch, so a Failure does not leave
  // the key behind.
  building.push_back(key);
  FileBuilder b(*this, shown, e.templateHolder());
  GameObject* root = nullptr;
  try {
    if (j.is_object() && j.contains("objects"))
      throw Failure{shown + ": a prefab file holds one object, not {\"objects\": ...}"};
    root = b.BuildObject(j, e.templateHolder(), "");
    b.SetPrefabRoot(root);
    b.ResolveAll();
  } catch (const Failure& f) {
    error = f.message;
    if (root) DeleteRoots({root});
    root = nullptr;
  }
  building.pop_back();
  e.SuspendCallbacks(was);
  // Stored only after its references are resolved, so a half-built template is not handed out.
  if (root) cache[key] = Ref<GameObject>(root);
  return root;
}

// Carries on after a refused file, so one run reports on the whole folder. Scenes are built and
// deleted again, while prefab templates stay in the cache.
bool SceneLoader::CheckAll(std::vector<std::string>& errors, std::vector<std::string>* warnings) {
  std::vector<std::string> ignored;
  std::vector<std::string>& told = warnings ? *warnings : ignored;
  auto further = [&](const std::vector<GameObject*>& roots, const std::string& file) {
    for (auto& check : checks_) check(roots, file, errors, told);
  };
  std::string err;
  if (!LoadBuildTable(err)) errors.push_back(err);
  std::vector<std::string> files;
  std::error_code ec;
  // With ec given, a missing scenes folder makes the walk empty instead of throwing.
  for (auto& d : fs::recursive_directory_iterator(root_ + "/scenes", ec)) {
    if (!d.is_regular_file()) continue;
    // Relative with forward slashes, the form that prefab names take inside the files, so both
    // lead to the same cache key.
    std::string rel = fs::relative(d.path(), root_ + "/scenes").generic_string();
    if (rel == "build.json" || d.path().extension() != ".json") continue;
    files.push_back(rel);
  }
  // Directory order is unspecified; sorting keeps the messages in the same order from run to run.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    err.clear();
    if (f.ends_with(".scene.json")) {
      // BuildScene does not return its roots, so they are taken to be those past this count. That
      // relies on the engine adding new roots at the end of its list.
      size_t before = Engine::Get().roots().size();
      if (!BuildScene(f, err)) {
        errors.push_back(err);
        continue;
      }
      std::vector<GameObject*> built;
      for (size_t i = before; i < Engine::Get().roots().size(); ++i) built.push_back(Engine::Get().roots()[i].get());
      further(built, "scenes/" + f);
      DeleteRoots(built);
    } else if (GameObject* t = PrefabTemplate(f, err)) {
      further({t}, "scenes/" + f);
    } else {
      errors.push_back(err);
    }
  }
  return errors.empty();
}

void SceneLoader::Install(Engine& e) {
  // The builder captures this, so the loader must live for as long as the engine may build scenes
  // with it.
  e.SetSceneBuilder([this](const BuildEntry& entry, std::string& error) { return BuildScene(entry.file, error); });
}

}  // namespace jp
