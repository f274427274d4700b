#pragma once
// The table of component types that scene files and clones can create, by name. Filled once, explicitly,
// at start (see app/component_table.cpp); no self-registering statics.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace jp {

class Component;

class ComponentRegistry {
public:
  template <class T>
  void Add(std::string name) {
    Add(std::move(name), std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); });
  }
  void Add(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> make);
  // A new component of the named type, or null when the name is unknown.
  std::unique_ptr<Component> Create(std::string_view name) const;
  // A new component of the same type as c; asserts that the type is registered.
  std::unique_ptr<Component> CreateLike(const Component& c) const;
  // The registered name of c's type, or null.
  const std::string* NameOf(const Component& c) const;
  bool Has(std::string_view name) const;
  std::vector<std::string> Names() const;

private:
  struct Entry {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> make;
  };
  std::vector<Entry> entries_;
};

// The registry of the program (lives for the whole run).
ComponentRegistry& Components();

}  // namespace jp
