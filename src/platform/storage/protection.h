#pragma once
// Encryption of protected values (internal to the storage library).
// A value is sealed with XChaCha20-Poly1305 under a key derived from the pass phrase and salt with
// a keyed BLAKE2b hash (the pair is a constant of the build, so a slow password hash would only
// cost start-up time). The key name is bound as associated data, so a value copied under another
// key fails to open; the name itself is stored as a keyed hash (the lookup id) and, for the save
// tools, sealed under a separate key with the id as associated data.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jp::storage_detail {

class Protection {
public:
  // Derives every key from the pair; the object wipes them when destroyed.
  Protection(std::string_view passPhrase, std::string_view salt);
  ~Protection();
  Protection(const Protection&) = delete;
  Protection& operator=(const Protection&) = delete;

  // The lookup id of a key name (32 bytes).
  std::string IdOf(std::string_view name) const;
  // A sealed value for name, with a fresh random nonce: 4 bytes when it fits in 32 bits (the form every
  // value had before wider ones were needed), else 8.
  std::string SealValue(std::string_view name, std::int64_t value) const;
  // The value (either width), or nullopt when the bytes were altered, truncated, moved from another key
  // or made under another pair.
  std::optional<std::int64_t> OpenValue(std::string_view name, std::string_view sealed) const;
  // The key name sealed with the id as associated data, fresh nonce.
  std::string SealName(std::string_view id, std::string_view name) const;
  // The name, or nullopt when it does not open or does not hash back to id.
  std::optional<std::string> OpenName(std::string_view id, std::string_view sealed) const;

private:
  std::array<unsigned char, 32> valueKey_{};
  std::array<unsigned char, 32> idKey_{};
  std::array<unsigned char, 32> nameKey_{};
};

}  // namespace jp::storage_detail
