/*
 * Stores integers as sealed rows, held in memory under an id derived from the key and opened again
 * on each read. A write replaces the row in memory, queues it and flushes; a read that meets a
 * damaged row tries the good copies and writes back what it finds. InitProtected must run before
 * single values are read or written, while the sealed-row transfers work without it.
 */
#include "platform/storage/settings_store_impl.h"

#include "platform/core/debug.h"

namespace jp {
using storage_detail::Protection;

void SettingsStore::InitProtected(std::string_view passPhrase, std::string_view salt) {
  impl_->protection = std::make_unique<Protection>(passPhrase, salt);
  impl_->reportedDamage.clear();
  // The copy waits for the protection set above, which is needed to check each value. The flag
  // drops first, so a refused copy is not tried again by a later call.
  if (impl_->startCopyDue) {
    impl_->startCopyDue = false;
    impl_->RefreshGoodCopy();
  }
}

bool SettingsStore::ProtectedReady() const { return impl_->protection != nullptr; }

int SettingsStore::GetProtectedInt(std::string_view key, int def) {
  const std::int64_t v = GetProtectedInt64(key, def);
  // Out of range reads as def instead of wrapping: a stored 3000000000 read with def 5 gives 5.
  return v >= INT32_MIN && v <= INT32_MAX ? int(v) : def;
}

std::int64_t SettingsStore::GetProtectedInt64(std::string_view key, std::int64_t def) {
  JP_ASSERT(impl_->protection, "the protected store is read before InitProtected");
  const std::string id = impl_->protection->IdOf(key);
  auto it = impl_->prot.find(id);
  if (it == impl_->prot.end()) return def;
  if (auto v = impl_->protection->OpenValue(key, it->second.value)) return *v;
  // A value that fails its check comes back from the newest good copy that holds it, and is written
  // again at once so the next write of another value does not build on an absent one.
  if (auto restored = impl_->FromGoodCopy(id, key)) {
    Debug::LogError("Protected setting '" + std::string(key) + "' is damaged; its value was taken from the good copy " +
                    restored->second);
    impl_->Tell("value_restored", restored->second);
    // The damaged row cannot match the restored value, so the unchanged-value check lets this
    // write through.
    SetProtectedInt64(key, restored->first);
    return restored->first;
  }
  // Logged once per id until a write clears the entry, so repeated reads do not flood the log.
  if (impl_->reportedDamage.insert(id).second) {
    Debug::LogError("Protected setting '" + std::string(key) +
                    "' is damaged and cannot be read; it counts as absent until it is written again");
    impl_->Tell("value_damaged", kFileName);
  }
  return def;
}

bool SettingsStore::HasProtected(std::string_view key) const {
  JP_ASSERT(impl_->protection, "the protected store is read before InitProtected");
  // Tells only that a row exists: a damaged one counts here, though reading it may still give the
  // default.
  return impl_->prot.count(impl_->protection->IdOf(key)) != 0;
}

void SettingsStore::SetProtectedInt(std::string_view key, int value) { SetProtectedInt64(key, value); }

void SettingsStore::SetProtectedInt64(std::string_view key, std::int64_t value) {
  JP_ASSERT(impl_->protection, "the protected store is written before InitProtected");
  JP_ASSERT(!key.empty(), "a saved setting needs a key");
  const Protection& p = *impl_->protection;
  const std::string id = p.IdOf(key);
  // An unchanged value costs no write: each one is a sync of the disk.
  if (auto it = impl_->prot.find(id); it != impl_->prot.end())
    if (auto old = p.OpenValue(key, it->second.value); old && *old == value) return;
  Impl::Sealed sealed{p.SealName(id, key), p.SealValue(key, value)};
  // Reads use prot at once, while pendingProt holds the row for Flush. If the write fails, this
  // run still sees the new value.
  impl_->prot[id] = sealed;
  impl_->pendingProt[id] = std::move(sealed);
  impl_->reportedDamage.erase(id);
  impl_->Flush();
}

std::map<std::string, PlainValue> SettingsStore::PlainValues() const {
  return std::map<std::string, PlainValue>(impl_->plain.begin(), impl_->plain.end());
}

namespace {
ProtectedContents ReadAll(const Protection& p, const std::map<std::string, SettingsStore::Impl::Sealed>& rows);
}

ProtectedContents SettingsStore::ReadProtected(std::string_view passPhrase, std::string_view salt) const {
  return ReadAll(Protection(passPhrase, salt), impl_->prot);
}

ProtectedContents SettingsStore::ReadProtected() const {
  return impl_->protection ? ReadAll(*impl_->protection, impl_->prot) : ProtectedContents{};
}

namespace {
ProtectedContents ReadAll(const Protection& p, const std::map<std::string, SettingsStore::Impl::Sealed>& rows) {
  ProtectedContents out;
  for (const auto& [id, sealed] : rows) {
    auto name = p.OpenName(id, sealed.name);
    // The value is opened with the recovered name, so a row whose name fails is counted unreadable
    // without trying its value.
    auto value = name ? p.OpenValue(*name, sealed.value) : std::nullopt;
    if (value) {
      out.values[*name] = *value;
    } else {
      ++out.unreadable;
    }
  }
  return out;
}
}  // namespace

std::vector<SettingsStore::SealedRow> SettingsStore::SealedRows() const {
  std::vector<SealedRow> rows;
  for (const auto& [id, sealed] : impl_->prot) rows.push_back({id, sealed.name, sealed.value});
  return rows;
}

// Takes rows still sealed and does not check that they open. Rows with the same id are replaced,
// others stay, and one Flush covers the whole batch.
void SettingsStore::PutSealedRows(const std::vector<SealedRow>& rows) {
  for (const SealedRow& r : rows) {
    Impl::Sealed sealed{r.name, r.value};
    impl_->prot[r.id] = sealed;
    impl_->pendingProt[r.id] = std::move(sealed);
    impl_->reportedDamage.erase(r.id);
  }
  impl_->Flush();
}

}  // namespace jp
