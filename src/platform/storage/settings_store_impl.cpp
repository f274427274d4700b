/*
 * Reads columns and file facts for the store and handles its shutdown. Destruction refreshes the
 * good copy while the connection is open, closes it, then removes leftover logs if the file was
 * replaced. Tell queues notices for later display.
 */
#include "platform/storage/settings_store_impl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace jp {
namespace fs = std::filesystem;

namespace storage_detail {

std::string Blob(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  return std::string(static_cast<const char*>(p), p ? size_t(sqlite3_column_bytes(s, col)) : 0);
}

std::string Text(sqlite3_stmt* s, int col) {
  const unsigned char* p = sqlite3_column_text(s, col);
  // The text is fetched before its length, since fetching may convert the value and change its
  // byte count.
  return std::string(reinterpret_cast<const char*>(p), p ? size_t(sqlite3_column_bytes(s, col)) : 0);
}

std::optional<std::pair<dev_t, ino_t>> IdentityOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

bool Writable(const fs::path& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

}  // namespace storage_detail

using namespace storage_detail;

SettingsStore::Impl::~Impl() {
  if (db && !readOnly && seq != copiedSeq) RefreshGoodCopy();
  // Decided before Close nulls db. A vanished file also differs from identity; a read-only open
  // sets no identity, so its logs stay.
  const bool leaveLog = db && identity && IdentityOf(file) != identity;
  Close();
  if (leaveLog) {
    // The log left by name holds this store's writes to the file that was replaced; SQLite would
    // replay them into the file that now stands there.
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
  }
}

void SettingsStore::Impl::Close() {
  // A failing open can close while a Stmt is still alive; close_v2 keeps the connection until that
  // is finalized.
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

std::string SettingsStore::Impl::Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

int SettingsStore::Impl::Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void SettingsStore::Impl::Tell(const std::string& kind, const std::string& fileName) {
  if (told.insert(kind).second) later.emplace_back(fileName, kind);
}

}  // namespace jp
