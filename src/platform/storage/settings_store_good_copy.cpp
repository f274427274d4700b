/*
 * Keeps spare copies of the live database and reads single protected values back out of them. A
 * new copy must agree with this run's commit count, and its protected rows must open, before it
 * takes the newest place. Lookups go from the newest copy to the older one.
 */
#include "platform/storage/settings_store_impl.h"

#include <system_error>

#include "platform/core/debug.h"
#include "platform/storage/settings_file.h"

namespace jp {
namespace fs = std::filesystem;
using namespace storage_detail;

// Flush asks this before writing through an open writable connection, and RefreshGoodCopy before
// copying. With no recorded identity there is nothing to compare, so the answer is false.
bool SettingsStore::Impl::Replaced() {
  if (!identity || IdentityOf(file) == identity) return false;
  if (told.count("unsaved") == 0)
    Debug::LogError("Saved settings in " + file.string() +
                    " were replaced by another file while the game ran; this run saves no more, and that file is kept");
  Tell("unsaved", SettingsStore::kFileName);
  return true;
}

bool SettingsStore::Impl::RefreshGoodCopy() {
  if (!db || readOnly || degraded || Replaced()) return false;
  // Each new copy pushes the older ones down, so copying a file with a damaged value could cost
  // the last copy where it still reads.
  if (!reportedDamage.empty()) {
    Debug::LogWarning("Saved settings: no good copy is kept while a damaged value is unrepaired");
    return false;
  }
  std::string why;
  auto verify = [this](const fs::path& copy, std::string& bad) {
    Impl probe;
    bool damaged = false;
    if (!probe.OpenFile(copy, true, bad, damaged)) return false;
    // With seq at 12, a copy counting 13 holds a commit made elsewhere and one counting 11 lacks
    // one of this run's; both are refused.
    if (probe.seq != seq) {
      bad = "the file holds " + std::to_string(probe.seq) + " saves, this run wrote " + std::to_string(seq);
      return false;
    }
    // One row that does not open refuses the whole copy; without keys the rows go unchecked.
    if (protection)
      for (const auto& [id, sealed] : probe.prot) {
        auto name = protection->OpenName(id, sealed.name);
        if (!name || !protection->OpenValue(*name, sealed.value)) {
          bad = "a protected value fails its check";
          return false;
        }
      }
    return true;
  };
  if (!storage_detail::KeepGoodCopy(file, why, verify)) {
    Debug::LogWarning("Saved settings: no good copy of " + file.string() + " was kept (" + why + ")");
    return false;
  }
  copiedSeq = seq;
  return true;
}

std::optional<std::pair<std::int64_t, std::string>> SettingsStore::Impl::FromGoodCopy(const std::string& id, std::string_view key) const {
  if (file.empty() || !protection) return std::nullopt;
  for (int n : {1, 2}) {
    const fs::path copy = storage_detail::GoodCopyPath(file, n);
    std::error_code ec;
    if (!fs::exists(copy, ec)) continue;
    std::optional<std::int64_t> v;
    for (bool immutable : {false, true}) {
      // immutable: a folder where not even the log's index can be made.
      sqlite3* c = nullptr;
      const int rc = immutable ? sqlite3_open_v2(storage_detail::ImmutableUri(copy).c_str(), &c,
                                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                               : sqlite3_open_v2(copy.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
      Stmt q;
      if (rc == SQLITE_OK &&
          sqlite3_prepare_v2(c, "SELECT value FROM protected WHERE id = ?1", -1, &q.s, nullptr) == SQLITE_OK) {
        sqlite3_bind_blob(q.s, 1, id.data(), int(id.size()), SQLITE_STATIC);
        const int step = sqlite3_step(q.s);
        // A value that does not open leaves v empty, and the search goes on to the older copy.
        if (step == SQLITE_ROW) v = protection->OpenValue(key, Blob(q.s, 0));
        sqlite3_finalize(q.s);
        q.s = nullptr;
        sqlite3_close_v2(c);
        // A row, or none found, means the copy could be read; only a failed open, prepare or step
        // leads to the immutable try.
        if (step == SQLITE_ROW || step == SQLITE_DONE) break;
      } else {
        sqlite3_close_v2(c);
      }
    }
    if (v) return std::make_pair(*v, copy.filename().string());
  }
  return std::nullopt;
}

bool SettingsStore::KeepGoodCopy() { return impl_->RefreshGoodCopy(); }

}  // namespace jp
