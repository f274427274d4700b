/*
 * Maps component types to names and factories in one list searched from the front, by name when a
 * scene asks for a component and by exact runtime type when a clone or an error message starts
 * from an existing one.
 */
#include "platform/core/registry.h"

#include "platform/core/component.h"
#include "platform/core/debug.h"

namespace jp {

void ComponentRegistry::Add(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> make) {
  for (auto& e : entries_) {
    // The first registration stands: a repeat is ignored even if it brings another name or
    // factory.
    if (e.type == type) return;  // already known (tests may register twice)
    JP_ASSERT(e.name != name, "two component types registered under one name: " + name);
  }
  entries_.push_back({std::move(name), type, std::move(make)});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  for (auto& e : entries_)
    if (e.name == name) return e.make();
  return nullptr;
}

std::unique_ptr<Component> ComponentRegistry::CreateLike(const Component& c) const {
  // Component is polymorphic, so typeid gives the most derived type; a subclass that was not
  // registered itself does not match its base's entry.
  std::type_index t(typeid(c));
  for (auto& e : entries_)
    if (e.type == t) return e.make();
  JP_ASSERT(false, std::string("component type not registered: ") + typeid(c).name());
}

// The pointer refers to the string inside entries_, so a later Add that grows the vector can
// invalidate it.
const std::string* ComponentRegistry::NameOf(const Component& c) const {
  std::type_index t(typeid(c));
  for (auto& e : entries_)
    if (e.type == t) return &e.name;
  return nullptr;
}

bool ComponentRegistry::Has(std::string_view name) const {
  for (auto& e : entries_)
    if (e.name == name) return true;
  return false;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& e : entries_) out.push_back(e.name);
  return out;
}

ComponentRegistry& Components() {
  static ComponentRegistry r;
  return r;
}

}  // namespace jp
