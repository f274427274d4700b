/*
 * Answers questions about the settings from memory and hands out the player's notices. The plain
 * getters read a map that a set updates before it writes, so a new value is seen even while its
 * write is pending. Taking a stored notice, exporting and the page limit go to SQLite through
 * impl_.
 */
#include "platform/storage/settings_store.h"

#include <system_error>

#include "platform/core/debug.h"
#include "platform/storage/settings_store_impl.h"

namespace jp {
namespace fs = std::filesystem;
using namespace storage_detail;

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
SettingsStore::~SettingsStore() = default;

int SettingsStore::GetInt(std::string_view key, int def) const {
  auto it = impl_->plain.find(key);
  if (it == impl_->plain.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  auto it = impl_->plain.find(key);
  if (it == impl_->plain.end()) return std::string(def);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

bool SettingsStore::HasKey(std::string_view key) const { return impl_->plain.find(key) != impl_->plain.end(); }

fs::path SettingsStore::File() const { return impl_->file; }
// A file open read-only counts as not durable; this turns true again once TryWritable has reopened
// it for writing.
bool SettingsStore::Durable() const { return impl_->db != nullptr && !impl_->readOnly; }
long long SettingsStore::CommitCount() const { return impl_->commits; }
std::string SettingsStore::PendingSetAsideNotice() const {
  if (!impl_->notice.empty()) return impl_->notice;
  return impl_->later.empty() ? std::string() : impl_->later.front().first;
}

std::string SettingsStore::PendingNoticeKind() const {
  if (!impl_->notice.empty()) return impl_->noticeKind;
  return impl_->later.empty() ? std::string() : impl_->later.front().second;
}

// Takes notices in the order the two Pending calls show them. Ask for the kind first: it is
// dropped together with the file name.
std::string SettingsStore::TakeSetAsideNotice() {
  if (impl_->notice.empty() && !impl_->later.empty()) {
    std::string file = std::move(impl_->later.front().first);
    impl_->later.pop_front();
    return file;
  }
  std::string notice = std::move(impl_->notice);
  impl_->notice.clear();
  impl_->noticeKind.clear();
  if (!notice.empty() && Durable()) {
    const std::string sql = "DELETE FROM meta WHERE key = '" + std::string(kNoticeKey) + "'";
    if (impl_->Exec(sql.c_str()) != SQLITE_OK)
      Debug::LogWarning("The set-aside notice could not be cleared: " + impl_->Error());
  }
  return notice;
}

bool SettingsStore::ExportTo(const fs::path& target, std::string& why) const {
  if (!impl_->db) {
    why = "the settings are not in a file";
    return false;
  }
  std::error_code ec;
  // VACUUM INTO accepts an existing empty file, so this check is what refuses one.
  if (fs::exists(target, ec)) {
    why = target.string() + " already exists";
    return false;
  }
  // SQLite reads through its log, so commits not yet folded into the main file are exported too;
  // values still pending after a failed write are not.
  Stmt s;
  if (sqlite3_prepare_v2(impl_->db, "VACUUM INTO ?1", -1, &s.s, nullptr) != SQLITE_OK) {
    why = impl_->Error();
    return false;
  }
  const std::string t = target.string();
  sqlite3_bind_text(s.s, 1, t.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s.s) != SQLITE_DONE) {
    why = impl_->Error();
    return false;
  }
  return true;
}

void SettingsStore::LimitPagesForTesting(int pages) {
  if (!impl_->db) return;
  // The limit belongs to this connection, and SQLite does not set it below the current size.
  const std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
  impl_->Exec(sql.c_str());
}

}  // namespace jp
