#include "platform/storage/settings_store_impl.h"

#include <algorithm>
#include <system_error>

#include "platform/core/debug.h"
#include "platform/storage/page_storage.h"

namespace jp {
namespace fs = std::filesystem;
using namespace storage_detail;

bool SettingsStore::Impl::Flush(bool waitForLock) {
  if (pendingPlain.empty() && pendingProt.empty()) return true;
  if (!db && !readOnly) return !degraded;
  // After a lock held elsewhere made a save wait, the saves of the next few seconds do not wait again:
  // they stay pending for RetryPending, so a frame with several saves pays for one wait at most.
  if (!waitForLock && lockedAt && retryClock() - *lockedAt < std::chrono::seconds(3)) return false;
  if (db && !readOnly && Replaced()) return false;
  auto failed = [&](const std::string& what) {
    const std::string msg = db ? Error() : "cannot be opened for writing";
    // The file became read-only under the store (its mode, its owner): reopened later, when it can be.
    if (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_READONLY) readOnly = true;
    if (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_BUSY) lockedAt = retryClock();
    if (db && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    if (!failing) {
      Debug::LogError("Saved settings could not be written (" + what + ": " + msg +
                      "); the game goes on and will try again at the next save");
    }
    failing = true;
    Tell("readonly", SettingsStore::kFileName);
    return false;
  };
  if (readOnly && !TryWritable()) return failed("read-only");
  if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) return failed("begin");
  {
    // The count goes on from the file's own, should something else have committed to it meanwhile
    // (while this store could only read it): a count that went back would look like lost writes.
    Stmt cur;
    if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'seq'", -1, &cur.s, nullptr) == SQLITE_OK &&
        sqlite3_step(cur.s) == SQLITE_ROW)
      seq = std::max(seq, std::atoll(Text(cur.s, 0).c_str()));
  }
  {
    Stmt up, del, prt;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO plain(key, int_value, text_value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO "
                           "UPDATE SET int_value = excluded.int_value, text_value = excluded.text_value",
                           -1, &up.s, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM plain WHERE key = ?1", -1, &del.s, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO protected(id, name, value) VALUES(?1, ?2, ?3)", -1, &prt.s,
                           nullptr) != SQLITE_OK) {
      return failed("prepare");
    }
    for (const auto& [key, value] : pendingPlain) {
      sqlite3_stmt* s = value ? up.s : del.s;
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
      if (value) {
        if (const int* i = std::get_if<int>(&*value)) {
          sqlite3_bind_int64(s, 2, *i);
          sqlite3_bind_null(s, 3);
        } else {
          const std::string& str = std::get<std::string>(*value);
          sqlite3_bind_null(s, 2);
          sqlite3_bind_text(s, 3, str.data(), int(str.size()), SQLITE_STATIC);
        }
      }
      if (sqlite3_step(s) != SQLITE_DONE) return failed("write");
    }
    for (const auto& [id, sealed] : pendingProt) {
      sqlite3_reset(prt.s);
      sqlite3_bind_blob(prt.s, 1, id.data(), int(id.size()), SQLITE_STATIC);
      sqlite3_bind_blob(prt.s, 2, sealed.name.data(), int(sealed.name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(prt.s, 3, sealed.value.data(), int(sealed.value.size()), SQLITE_STATIC);
      if (sqlite3_step(prt.s) != SQLITE_DONE) return failed("write");
    }
  }
  {
    Stmt sq;
    const std::string next = std::to_string(seq + 1);
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)", -1, &sq.s, nullptr) !=
        SQLITE_OK)
      return failed("prepare");
    sqlite3_bind_text(sq.s, 1, kSeqKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(sq.s, 2, next.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(sq.s) != SQLITE_DONE) return failed("write");
  }
  if (Exec("COMMIT") != SQLITE_OK) return failed("commit");
  ++seq;
  ++commits;
  PersistToPage();
  pendingPlain.clear();
  pendingProt.clear();
  if (failing) Debug::Log("Saved settings are being written again");
  failing = false;
  lockedAt.reset();
  return true;
}

bool SettingsStore::Impl::TryWritable() {
  const auto now = retryClock();
  if (lastWritableTry && now - *lastWritableTry < std::chrono::seconds(3)) return false;
  lastWritableTry = now;
  // The read-only connection goes first: the log's shared index it opened read-only would be shared
  // with the new one and refuse its writes. The values it read stay in memory.
  Close();
  // SQLite gives the log and its index the main file's mode when it creates them: made while the
  // file was read-only, they stay so after the file is writable again. They take its mode now.
  std::error_code ec;
  const auto mode = fs::status(file, ec).permissions();
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + suffix;
    if (!ec && Writable(file) && !Writable(companion)) fs::permissions(companion, mode, ec);
  }
  sqlite3* rw = nullptr;
  bool ok = Writable(file) && sqlite3_open_v2(file.c_str(), &rw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  // Opening read-write succeeds on a file that cannot be written; SQLite then reads it only.
  ok = ok && sqlite3_db_readonly(rw, "main") == 0;
  if (ok) {
    sqlite3_busy_timeout(rw, kFrameBusyMs);
    ok = sqlite3_exec(rw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(rw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(rw, "PRAGMA wal_autocheckpoint=1", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(rw, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!ok) {
    sqlite3_close_v2(rw);
    return false;
  }
  db = rw;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kFrameBusyMs);
  readOnly = false;
  identity = IdentityOf(file);
  Debug::Log("Saved settings in " + file.string() + " can be written again");
  return true;
}

void SettingsStore::Impl::SetPlain(std::string_view key, std::optional<PlainValue> value) {
  JP_ASSERT(!key.empty(), "a saved setting needs a key");
  // An unchanged value costs no write (and no sync of the disk).
  auto current = plain.find(key);
  if (value ? (current != plain.end() && current->second == *value) : current == plain.end()) return;
  if (value) {
    plain.insert_or_assign(std::string(key), *value);
  } else if (auto it = plain.find(key); it != plain.end()) {
    plain.erase(it);
  }
  pendingPlain.insert_or_assign(std::string(key), std::move(value));
  Flush();
}

void SettingsStore::SetInt(std::string_view key, int value) { impl_->SetPlain(key, PlainValue(value)); }
void SettingsStore::SetString(std::string_view key, std::string_view value) {
  impl_->SetPlain(key, PlainValue(std::string(value)));
}
void SettingsStore::DeleteKey(std::string_view key) { impl_->SetPlain(key, std::nullopt); }
bool SettingsStore::Save() { return impl_->Flush(); }

bool SettingsStore::SaveBeforeClose() {
  if (impl_->db) sqlite3_busy_timeout(impl_->db, kQuietBusyMs);
  const bool ok = impl_->Flush(true);
  if (impl_->db) sqlite3_busy_timeout(impl_->db, kFrameBusyMs);
  return ok;
}


void SettingsStore::RetryPending() {
  Impl& i = *impl_;
  if (i.pendingPlain.empty() && i.pendingProt.empty()) return;
  const auto now = i.retryClock();
  if (i.lastRetry && now - *i.lastRetry < std::chrono::seconds(3)) return;
  i.lastRetry = now;
  i.Flush();
}

void SettingsStore::SetRetryClock(std::function<std::chrono::steady_clock::time_point()> clock) {
  impl_->retryClock = std::move(clock);
}

}  // namespace jp
