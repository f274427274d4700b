/*
 * Turns scene JSON into component fields and handler calls through Reflector, the list a component
 * fills in by name. Reading a handler binding stores its name and argument at once but leaves the
 * target and the handler check to deferred steps, since the target may not exist yet. Invoke later
 * looks the handler up again by name and calls it. CopyFields uses the same lists to carry values
 * from one component to another.
 */
#include "platform/core/reflect.h"

#include <map>

#include "platform/core/asset.h"
#include "platform/core/debug.h"

namespace jp {

std::shared_ptr<Asset> LoadAssetCached(const std::string& fullPath, const std::type_info& type,
                                       const std::function<std::shared_ptr<Asset>(const std::string&, std::string&)>& load,
                                       std::string& error) {
  // Holds shared ownership, so a loaded asset stays alive until the program ends even when no
  // field uses it.
  static std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache;
  // The type is part of the key because callers cast the result statically to the type they asked
  // for; one path read as two types gives two entries.
  auto key = std::make_pair(fullPath, std::string(type.name()));
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Asset> a = load(fullPath, error);
  // A failure is not cached, so the next request for the same path runs the loader again.
  if (!a) {
    if (error.empty()) error = "cannot load asset " + fullPath;
    return nullptr;
  }
  cache[key] = a;
  return a;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadColor(const nlohmann::json& j, Color& c, std::string& e) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float v[4] = {1, 1, 1, 1};
      bool ok = true;
      // Takes two digits per channel: "#ff8000" gives 255, 128 and 0, so about (1, 0.5, 0), and
      // alpha keeps its preset 1. The length check above guarantees that both digits exist.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) ok = false;
        v[i] = float(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        c = {v[0], v[1], v[2], v[3]};
        return true;
      }
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // A three-number array leaves alpha at 1. Values are stored as given, without clamping.
    float v[4] = {1, 1, 1, 1};
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) ok = false;
      else v[i] = j[i].get<float>();
    }
    if (ok) {
      c = {v[0], v[1], v[2], v[3]};
      return true;
    }
  }
  e = "expected a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1)";
  return false;
}

bool ReadHandlerArg(const nlohmann::json& j, HandlerArg& arg, std::string& e) {
  // The integer test must come before the general number test, which also accepts integers: 3 is
  // stored as an int, 3.0 as a float.
  if (j.is_null()) arg = std::monostate{};
  else if (j.is_boolean()) arg = j.get<bool>();
  else if (j.is_number_integer()) arg = j.get<int>();
  else if (j.is_number()) arg = j.get<float>();
  else if (j.is_string()) arg = j.get<std::string>();
  else {
    e = "a handler argument is null, a number, a bool or a string";
    return false;
  }
  return true;
}

bool Codec<Callback>::Read(const nlohmann::json& j, Callback& v, LoadContext& ctx, std::string& e) {
  if (!j.is_object() || !j.contains("target") || !j.contains("handler") || !j["handler"].is_string()) {
    e = "expected a handler binding {\"target\": \"#Obj:Type\", \"handler\": \"Name\", \"arg\": value}";
    return false;
  }
  // Unknown keys are refused so that a misspelt "arg" is reported instead of being silently
  // dropped.
  for (auto& [k, _] : j.items())
    if (k != "target" && k != "handler" && k != "arg") {
      e = "unknown key \"" + k + "\" in a handler binding";
      return false;
    }
  v.handler = j["handler"].get<std::string>();
  if (j.contains("arg") && !ReadHandlerArg(j["arg"], v.arg, e)) return false;
  if (!Codec<Ref<Component>>::Read(j["target"], v.target, ctx, e)) return false;
  // Check that the handler exists once the target is known.
  Callback* cb = &v;
  // The lambda keeps the address of v, so the Callback must not move until deferred references are
  // resolved; the vector codec resizes before reading its elements for this reason.
  ctx.DeferRef(j["target"].get<std::string>(), [cb](GameObject*, const std::string&, std::string& err) {
    if (!cb->target) return true;  // reported by the reference itself
    Reflector r;
    cb->target->Reflect(r);
    const auto* h = r.FindHandler(cb->handler);
    if (!h) {
      const std::string* n = Components().NameOf(*cb->target.get());
      err = "no handler \"" + cb->handler + "\" on " + (n ? *n : std::string("the target"));
      return false;
    }
    int given = int(cb->arg.index());
    // Compares variant indices, letting an int (1) stand for a float (2): 3 suits a float handler,
    // but 3.5 does not suit an int one. The stored argument stays an int and is converted when
    // called.
    if (!(given == h->argKind || (given == 1 && h->argKind == 2))) {
      err = "handler \"" + cb->handler + "\" takes a different argument";
      return false;
    }
    return true;
  });
  return true;
}

void Codec<Callback>::Copy(const Callback& s, Callback& d, const CloneContext& ctx) {
  // A target inside the cloned hierarchy becomes its counterpart in the clone; one outside stays
  // shared with the source.
  Codec<Ref<Component>>::Copy(s.target, d.target, ctx);
  d.handler = s.handler;
  d.arg = s.arg;
}

bool Callback::Invoke() const {
  // An unbound callback is a normal state, so it returns false without logging.
  if (handler.empty()) return false;
  Component* c = target.get();
  if (!c) {
    Debug::LogWarning("handler \"" + handler + "\" not called: its target is gone");
    return false;
  }
  std::string err;
  if (!InvokeHandler(*c, handler, arg, err)) {
    Debug::LogError(err);
    return false;
  }
  return true;
}

// Compares text, not pointers, and the first match wins. The result points into this Reflector's
// vector, so it is valid only while the Reflector lives and gains no more fields.
const Reflector::FieldEntry* Reflector::FindField(std::string_view name) const {
  for (auto& f : fields_)
    if (name == f.name) return &f;
  return nullptr;
}
const Reflector::HandlerEntry* Reflector::FindHandler(std::string_view name) const {
  for (auto& h : handlers_)
    if (name == h.name) return &h;
  return nullptr;
}

bool InvokeHandler(Component& c, std::string_view name, const HandlerArg& arg, std::string& error) {
  // Built anew for this call; h points into it, so r has to outlive h->call below.
  Reflector r;
  c.Reflect(r);
  const auto* h = r.FindHandler(name);
  if (!h) {
    const std::string* n = Components().NameOf(c);
    error = "no handler \"" + std::string(name) + "\" on " + (n ? *n : std::string("component"));
    return false;
  }
  HandlerArg a = arg;
  if (h->argKind == 2 && a.index() == 1) a = float(std::get<int>(a));
  // The call unpacks the variant with std::get, which throws on a different kind, so a mismatch
  // must be stopped here.
  if (int(a.index()) != h->argKind) {
    error = "handler \"" + std::string(name) + "\" called with the wrong kind of argument";
    return false;
  }
  h->call(a);
  return true;
}

void CopyFields(Component& src, Component& dst, const CloneContext& ctx) {
  Reflector rs, rd;
  src.Reflect(rs);
  dst.Reflect(rd);
  // Fields are paired by position and copied through untyped addresses, so both components must be
  // of the same type and list their fields in the same order; this compares only the counts.
  JP_ASSERT(rs.fields().size() == rd.fields().size(), "Reflect must list the same fields every time");
  for (size_t i = 0; i < rs.fields().size(); ++i)
    rs.fields()[i].ops->copy(rs.fields()[i].address, rd.fields()[i].address, ctx);
}

}  // namespace jp
