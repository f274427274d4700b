/*
 * Derives three separate keys from the pass phrase and salt, then uses them to seal values, to
 * hash names into lookup ids and to seal the names. Seal and Unseal do the encryption for both
 * values and names; a sealed string is the nonce, the ciphertext and the tag, in that order. The
 * associated data is not stored, so the opener must supply the same name or id again. Failure to
 * open is reported as nullopt.
 */
#include "platform/storage/protection.h"

#include <sodium.h>

#include <cstdint>

#include "platform/core/debug.h"

namespace jp::storage_detail {
namespace {

// The array has one extra byte for the terminator. Changing this text, or the key numbers 1 to 3
// below, changes the derived keys, and data already saved would no longer open.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "jpprefs1";
constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string Seal(const std::array<unsigned char, 32>& key, std::string_view plain, std::string_view ad) {
  std::string out(kNonce + plain.size() + kTag, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  // A nonce must not repeat under one key; at 24 bytes, random ones are long enough not to collide
  // in practice.
  randombytes_buf(nonce, kNonce);
  unsigned long long len = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonce, &len, Bytes(plain), plain.size(), Bytes(ad), ad.size(),
                                             nullptr, nonce, key.data());
  out.resize(kNonce + len);
  return out;
}

std::optional<std::string> Unseal(const std::array<unsigned char, 32>& key, std::string_view sealed,
                                  std::string_view ad) {
  // Shorter input cannot hold a nonce and tag (24 + 16 = 40 bytes), and the unsigned subtraction
  // below would wrap to a huge size. Exactly 40 bytes is an empty plaintext.
  if (sealed.size() < kNonce + kTag) return std::nullopt;
  std::string plain(sealed.size() - kNonce - kTag, '\0');
  unsigned long long len = 0;
  const unsigned char* nonce = Bytes(sealed);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &len, nullptr,
                                                 nonce + kNonce, sealed.size() - kNonce, Bytes(ad), ad.size(), nonce,
                                                 key.data()) != 0) {
    return std::nullopt;
  }
  plain.resize(len);
  return plain;
}

}  // namespace

Protection::Protection(std::string_view passPhrase, std::string_view salt) {
  JP_ASSERT(sodium_init() >= 0, "libsodium could not start");
  // The salt (any length) is first hashed to a hash key, then keys the hash of the pass phrase.
  unsigned char saltKey[32];
  crypto_generichash(saltKey, sizeof saltKey, Bytes(salt), salt.size(), nullptr, 0);
  unsigned char master[crypto_kdf_KEYBYTES];
  crypto_generichash(master, sizeof master, Bytes(passPhrase), passPhrase.size(), saltKey, sizeof saltKey);
  crypto_kdf_derive_from_key(valueKey_.data(), valueKey_.size(), 1, kKdfContext, master);
  crypto_kdf_derive_from_key(idKey_.data(), idKey_.size(), 2, kKdfContext, master);
  crypto_kdf_derive_from_key(nameKey_.data(), nameKey_.size(), 3, kKdfContext, master);
  // The stack copies could rebuild all three keys, so they are wiped; sodium_memzero is not
  // optimized away as a plain memset may be.
  sodium_memzero(saltKey, sizeof saltKey);
  sodium_memzero(master, sizeof master);
}

Protection::~Protection() {
  sodium_memzero(valueKey_.data(), valueKey_.size());
  sodium_memzero(idKey_.data(), idKey_.size());
  sodium_memzero(nameKey_.data(), nameKey_.size());
}

// Uses no nonce, so the same name gives the same id under the same pair, which is what makes it
// usable for lookup.
std::string Protection::IdOf(std::string_view name) const {
  std::string id(32, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(id.data()), id.size(), Bytes(name), name.size(), idKey_.data(),
                     idKey_.size());
  return id;
}

std::string Protection::SealValue(std::string_view name, std::int64_t value) const {
  const bool narrow = value >= INT32_MIN && value <= INT32_MAX;
  const auto u = static_cast<std::uint64_t>(value);
  char plain[8];
  // Low byte first, whatever the machine's byte order: 300 becomes 2C 01 00 00 and is sealed as 4
  // bytes, while 3000000000 exceeds INT32_MAX and takes all 8.
  for (int i = 0; i < 8; ++i) plain[i] = char((u >> (8 * i)) & 0xff);
  return Seal(valueKey_, std::string_view(plain, narrow ? 4 : 8), name);
}

std::optional<std::int64_t> Protection::OpenValue(std::string_view name, std::string_view sealed) const {
  auto plain = Unseal(valueKey_, sealed, name);
  if (!plain || (plain->size() != 4 && plain->size() != 8)) return std::nullopt;
  const auto* b = Bytes(*plain);
  std::uint64_t u = 0;
  for (size_t i = 0; i < plain->size(); ++i) u |= std::uint64_t(b[i]) << (8 * i);
  // Goes through int32 to restore the sign: -1 is stored as FF FF FF FF, which would otherwise
  // read back as 4294967295.
  if (plain->size() == 4) return std::int64_t(static_cast<std::int32_t>(static_cast<std::uint32_t>(u)));
  return static_cast<std::int64_t>(u);
}

std::string Protection::SealName(std::string_view id, std::string_view name) const { return Seal(nameKey_, name, id); }

std::optional<std::string> Protection::OpenName(std::string_view id, std::string_view sealed) const {
  auto name = Unseal(nameKey_, sealed, id);
  // Opening proves the sealed name belongs with this id; hashing it again also proves that the id
  // is the one IdOf gives for it.
  if (!name || IdOf(*name) != id) return std::nullopt;
  return name;
}

}  // namespace jp::storage_detail
