#pragma once
// Base of loaded files that fields may name by path (clips, sprites, fonts). Each asset type T provides
//   static std::shared_ptr<T> Load(const std::string& fullPath, std::string& error);
// Assets are shared and immutable once loaded; the cache keeps them for the whole run.
#include <string>

namespace jp {

class Asset {
public:
  virtual ~Asset() = default;
  // The path it was loaded from, relative to assets/ when it came from a scene file.
  std::string path;
};

}  // namespace jp
