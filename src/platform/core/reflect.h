#pragma once
// Reflection of a component's public fields and handlers. A component lists them once, in Reflect:
//   void Reflect(Reflector& r) override { r.Field("velocidad", velocidad); r.Handler("ClickOk", [this] { ClickOk(); }); }
// Scene files set these fields, clones copy them (remapping references inside the cloned hierarchy),
// buttons and animation events call the handlers by name.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace jp {

class Asset;

// The value a handler may be called with.
using HandlerArg = std::variant<std::monostate, int, float, bool, std::string>;

// Colour with components in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  glm::vec4 vec() const { return {r, g, b, a}; }
  // The colour written 0xRRGGBB, with alpha a in [0, 1].
  static constexpr Color Hex(unsigned rgb, float a = 1) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, a};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

// What a field reader needs from the scene loader.
class LoadContext {
public:
  virtual ~LoadContext() = default;
  // Resolves a reference text ("#Path", "#Path:Type", "prefabs/x.json") once every object is built; assign
  // gets the object and the component type name after ':' (empty when none) and returns false with a message.
  using Assign = std::function<bool(GameObject* target, const std::string& typeName, std::string& error)>;
  virtual void DeferRef(const std::string& text, Assign assign) = 0;
  // Full path of an asset given relative to assets/.
  virtual std::string AssetPath(const std::string& relative) const = 0;
};

// What a field copier needs from the cloner.
class CloneContext {
public:
  virtual ~CloneContext() = default;
  // The clone's counterpart of an object inside the cloned hierarchy, or o itself when outside.
  virtual Object* Remap(Object* o) const = 0;
};

struct FieldOps {
  bool (*read)(const nlohmann::json& j, void* field, LoadContext& ctx, std::string& error);
  void (*copy)(const void* src, void* dst, const CloneContext& ctx);
};

// Loads an asset of type T through T::Load(fullPath, error), cached by path for the whole run.
std::shared_ptr<Asset> LoadAssetCached(const std::string& fullPath, const std::type_info& type,
                                       const std::function<std::shared_ptr<Asset>(const std::string&, std::string&)>& load,
                                       std::string& error);

template <class T, class = void>
struct Codec;  // specialised below for every field type a scene may set

#define JP_PLAIN_CODEC(TYPE, CHECK)                                                              \
  template <>                                                                                    \
  struct Codec<TYPE> {                                                                           \
    static bool Read(const nlohmann::json& j, TYPE& v, LoadContext&, std::string& e) {           \
      if (!(CHECK)) {                                                                            \
        e = "expected " #TYPE;                                                                   \
        return false;                                                                            \
      }                                                                                          \
      v = j.get<TYPE>();                                                                         \
      return true;                                                                               \
    }                                                                                            \
    static void Copy(const TYPE& s, TYPE& d, const CloneContext&) { d = s; }                     \
  };
JP_PLAIN_CODEC(bool, j.is_boolean())
JP_PLAIN_CODEC(int, j.is_number_integer())
JP_PLAIN_CODEC(float, j.is_number())
JP_PLAIN_CODEC(double, j.is_number())
JP_PLAIN_CODEC(std::string, j.is_string())
#undef JP_PLAIN_CODEC

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Read(const nlohmann::json& j, T& v, LoadContext&, std::string& e) {
    if (!j.is_number_integer()) {
      e = "expected an enumeration value (integer)";
      return false;
    }
    v = T(j.get<int>());
    return true;
  }
  static void Copy(const T& s, T& d, const CloneContext&) { d = s; }
};

template <int N, class V>
bool ReadFloats(const nlohmann::json& j, V& v, std::string& e) {
  if (!j.is_array() || j.size() != N) {
    e = "expected an array of " + std::to_string(N) + " numbers";
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) {
      e = "expected an array of " + std::to_string(N) + " numbers";
      return false;
    }
    v[i] = j[i].get<float>();
  }
  return true;
}

template <>
struct Codec<glm::vec2> {
  static bool Read(const nlohmann::json& j, glm::vec2& v, LoadContext&, std::string& e) { return ReadFloats<2>(j, v, e); }
  static void Copy(const glm::vec2& s, glm::vec2& d, const CloneContext&) { d = s; }
};
template <>
struct Codec<glm::vec3> {
  static bool Read(const nlohmann::json& j, glm::vec3& v, LoadContext&, std::string& e) { return ReadFloats<3>(j, v, e); }
  static void Copy(const glm::vec3& s, glm::vec3& d, const CloneContext&) { d = s; }
};
template <>
struct Codec<glm::vec4> {
  static bool Read(const nlohmann::json& j, glm::vec4& v, LoadContext&, std::string& e) { return ReadFloats<4>(j, v, e); }
  static void Copy(const glm::vec4& s, glm::vec4& d, const CloneContext&) { d = s; }
};

// Colours: "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in [0, 1].
bool ReadColor(const nlohmann::json& j, Color& c, std::string& e);
template <>
struct Codec<Color> {
  static bool Read(const nlohmann::json& j, Color& v, LoadContext&, std::string& e) { return ReadColor(j, v, e); }
  static void Copy(const Color& s, Color& d, const CloneContext&) { d = s; }
};

template <class T>
struct Codec<Ref<T>> {
  static bool Read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx, std::string& e) {
    if (j.is_null()) {
      v = nullptr;
      return true;
    }
    if (!j.is_string()) {
      e = "expected a reference (\"#Path\", \"#Path:Type\" or a prefab file)";
      return false;
    }
    Ref<T>* field = &v;
    ctx.DeferRef(j.get<std::string>(), [field](GameObject* go, const std::string& typeName, std::string& err) {
      if constexpr (std::is_same_v<T, GameObject>) {
        if (!typeName.empty()) {
          err = "a reference to an object takes no component type";
          return false;
        }
        *field = go;
        return true;
      } else {
        T* found = nullptr;
        for (auto& c : go->components()) {
          if (!typeName.empty()) {
            const std::string* n = Components().NameOf(*c);
            if (!n || *n != typeName) continue;
          }
          if ((found = dynamic_cast<T*>(c.get()))) break;
        }
        if (!found) {
          err = "object \"" + go->Path() + "\" has no component of the required type" +
                (typeName.empty() ? std::string() : " " + typeName);
          return false;
        }
        *field = found;
        return true;
      }
    });
    return true;
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, const CloneContext& ctx) {
    d = Ref<T>(dynamic_cast<T*>(ctx.Remap(s.get())));
  }
};

template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static bool Read(const nlohmann::json& j, std::shared_ptr<T>& v, LoadContext& ctx, std::string& e) {
    if (j.is_null()) {
      v = nullptr;
      return true;
    }
    if (!j.is_string()) {
      e = "expected an asset path";
      return false;
    }
    auto a = LoadAssetCached(
        ctx.AssetPath(j.get<std::string>()), typeid(T),
        [](const std::string& path, std::string& err) -> std::shared_ptr<Asset> { return T::Load(path, err); }, e);
    v = std::static_pointer_cast<T>(a);
    return v != nullptr;
  }
  static void Copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const CloneContext&) { d = s; }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool Read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx, std::string& e) {
    if (!j.is_array()) {
      e = "expected an array";
      return false;
    }
    v.clear();
    v.resize(j.size());  // stable addresses for deferred references
    for (size_t i = 0; i < j.size(); ++i) {
      if (!Codec<T>::Read(j[i], v[i], ctx, e)) {
        // Built by appending: GCC 12 warns (wrongly, -Wrestrict) about a literal + string here.
        std::string where = "[";
        where += std::to_string(i);
        where += "]: ";
        e = where + e;
        return false;
      }
    }
    return true;
  }
  static void Copy(const std::vector<T>& s, std::vector<T>& d, const CloneContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(s[i], d[i], ctx);
  }
};

template <class T>
const FieldOps* OpsFor() {
  static const FieldOps ops{
      [](const nlohmann::json& j, void* f, LoadContext& ctx, std::string& e) {
        return Codec<T>::Read(j, *static_cast<T*>(f), ctx, e);
      },
      [](const void* s, void* d, const CloneContext& ctx) {
        Codec<T>::Copy(*static_cast<const T*>(s), *static_cast<T*>(d), ctx);
      }};
  return &ops;
}

// A handler bound in a scene file: {"target": "#Obj:Type", "handler": "Name", "arg": value}.
struct Callback {
  Ref<Component> target;
  std::string handler;
  HandlerArg arg;
  // Calls the handler; logs and returns false when the target is gone or has no such handler.
  bool Invoke() const;
  bool empty() const { return handler.empty(); }
};
template <>
struct Codec<Callback> {
  static bool Read(const nlohmann::json& j, Callback& v, LoadContext& ctx, std::string& e);
  static void Copy(const Callback& s, Callback& d, const CloneContext& ctx);
};
// Reads a handler argument from JSON (null, integer, number, bool or string).
bool ReadHandlerArg(const nlohmann::json& j, HandlerArg& arg, std::string& e);

class Reflector {
public:
  struct FieldEntry {
    const char* name;
    void* address;
    const FieldOps* ops;
  };
  struct HandlerEntry {
    const char* name;
    int argKind;  // index into HandlerArg: 0 none, 1 int, 2 float, 3 bool, 4 string
    std::function<void(const HandlerArg&)> call;
  };

  template <class T>
  void Field(const char* name, T& value) {
    fields_.push_back({name, &value, OpsFor<T>()});
  }
  template <class F>
  void Handler(const char* name, F f) {
    using A = typename ArgOf<decltype(&F::operator())>::type;
    if constexpr (std::is_void_v<A>) {
      handlers_.push_back({name, 0, [f](const HandlerArg&) { f(); }});
    } else {
      using D = std::decay_t<A>;
      constexpr int kind = std::is_same_v<D, int> ? 1 : std::is_same_v<D, float> ? 2 : std::is_same_v<D, bool> ? 3 : 4;
      static_assert(std::is_same_v<D, int> || std::is_same_v<D, float> || std::is_same_v<D, bool> ||
                        std::is_same_v<D, std::string>,
                    "handlers take no argument or one int, float, bool or std::string");
      handlers_.push_back({name, kind, [f](const HandlerArg& a) { f(std::get<D>(a)); }});
    }
  }

  const std::vector<FieldEntry>& fields() const { return fields_; }
  const std::vector<HandlerEntry>& handlers() const { return handlers_; }
  const FieldEntry* FindField(std::string_view name) const;
  const HandlerEntry* FindHandler(std::string_view name) const;

private:
  template <class M>
  struct ArgOf;
  template <class C, class R>
  struct ArgOf<R (C::*)() const> { using type = void; };
  template <class C, class R, class A>
  struct ArgOf<R (C::*)(A) const> { using type = A; };
  template <class C, class R>
  struct ArgOf<R (C::*)()> { using type = void; };
  template <class C, class R, class A>
  struct ArgOf<R (C::*)(A)> { using type = A; };

  std::vector<FieldEntry> fields_;
  std::vector<HandlerEntry> handlers_;
};

// Calls a named handler of c with arg (an int is accepted where a float is taken); false with a message
// when there is no such handler or the argument does not fit.
bool InvokeHandler(Component& c, std::string_view name, const HandlerArg& arg, std::string& error);

// Copies every reflected field of src into dst (same type), remapping references through ctx.
void CopyFields(Component& src, Component& dst, const CloneContext& ctx);

}  // namespace jp
