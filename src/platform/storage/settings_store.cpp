#include "platform/storage/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <system_error>

#include "platform/core/debug.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/page_storage.h"
#include "platform/storage/protection.h"
#include "platform/storage/settings_file.h"

namespace jp {
namespace fs = std::filesystem;
using storage_detail::Protection;

namespace {

constexpr const char* kFormat = "1";
constexpr const char* kNoticeKey = "set_aside_notice";
// Counts the commits of a file, so a file that went back (its log lost) shows against its good copy.
constexpr const char* kSeqKey = "seq";
// How long a save made during a frame waits for a lock another process holds: a frame must not notice.
constexpr int kFrameBusyMs = 10;
// How long opening at start waits for it (a file held for good is read without waiting for it).
constexpr int kOpenBusyMs = 200;
// How long the save at close waits for it (no frame is running then).
constexpr int kQuietBusyMs = 2000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT);"
    "CREATE TABLE IF NOT EXISTS protected(id BLOB PRIMARY KEY, name BLOB NOT NULL, value BLOB NOT NULL);";

// One prepared statement, finalized with its owner.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
};

std::string Blob(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  return std::string(static_cast<const char*>(p), p ? size_t(sqlite3_column_bytes(s, col)) : 0);
}

std::string Text(sqlite3_stmt* s, int col) {
  const unsigned char* p = sqlite3_column_text(s, col);
  return std::string(reinterpret_cast<const char*>(p), p ? size_t(sqlite3_column_bytes(s, col)) : 0);
}

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

// A missing or empty file is a new database; anything else must start with SQLite's header.
bool LooksLikeDatabase(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return true;  // a new file
  // An emptied file is damage, unless its log still holds a first commit that was never folded in.
  if (size == 0) return fs::file_size(path.string() + "-wal", ec) > 0 && !ec;
  std::ifstream in(path, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// The device and inode of path (nothing when it cannot be read).
std::optional<std::pair<dev_t, ino_t>> IdentityOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

// Whether this process may write path (true when it does not exist yet). Asked before SQLite opens a
// file read-write: on a file it may not write, SQLite falls back to reading it and may later hand that
// same read-only descriptor to a read-write connection of this process.
bool Writable(const fs::path& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

}  // namespace

std::string UtcStamp(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  fs::path file;
  bool readOnly = false;
  bool degraded = false;   // meant to be on disk but could not be: values live in memory only
  // The file this store writes, as the system knows it: another one renamed into its place (a save
  // copied in by hand while the game runs) is neither written over nor kept as a good copy.
  std::optional<std::pair<dev_t, ino_t>> identity;
  long long seq = 0;       // commits of the file so far
  bool failing = false;    // the last write failed (logged once per run of failures)

  std::map<std::string, PlainValue, std::less<>> plain;
  struct Sealed {
    std::string name;
    std::string value;
  };
  std::map<std::string, Sealed> prot;  // by id

  std::map<std::string, std::optional<PlainValue>> pendingPlain;  // nullopt: delete
  std::map<std::string, Sealed> pendingProt;

  std::unique_ptr<Protection> protection;
  std::set<std::string> reportedDamage;
  std::string notice;
  std::string noticeKind;  // what became of the player's settings: "" fresh, "restored", "readonly"
  // Notices raised while the game runs (after the one above), each kind once a run: {file, kind}.
  std::deque<std::pair<std::string, std::string>> later;
  std::set<std::string> told;
  bool startCopyDue = false;  // a good copy of the file as opened is still to be kept
  std::unique_ptr<FolderLock> lock;  // held while this store may write the folder's file
  std::function<std::chrono::steady_clock::time_point()> retryClock = [] { return std::chrono::steady_clock::now(); };
  long long commits = 0;

  long long copiedSeq = -1;  // seq of the last good copy this run wrote

  ~Impl() {
    if (db && !readOnly && seq != copiedSeq) RefreshGoodCopy();
    const bool leaveLog = db && identity && IdentityOf(file) != identity;
    Close();
    if (leaveLog) {
      // The log left by name holds this store's writes to the file that was replaced; SQLite would
      // replay them into the file that now stands there.
      std::error_code ec;
      for (const char* suffix : {"-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    }
  }

  // Whether another file now stands where this store's file was (told once: this run saves no more).
  bool Replaced() {
    if (!identity || IdentityOf(file) == identity) return false;
    if (told.count("unsaved") == 0)
      Debug::LogError("Saved settings in " + file.string() +
                      " were replaced by another file while the game ran; this run saves no more, and that file is kept");
    Tell("unsaved", SettingsStore::kFileName);
    return true;
  }

  // Tells the player, once a run for each kind, through the notice shown over the game.
  void Tell(const std::string& kind, const std::string& fileName) {
    if (told.insert(kind).second) later.emplace_back(fileName, kind);
  }

  // Replaces the newest good copy with the file as it is now, after checking that it is still the
  // sound file this store wrote (same commits, every protected value readable): a file damaged or
  // replaced behind the store's back never becomes a good copy. False (logged) when it is not kept.
  bool RefreshGoodCopy() {
    if (!db || readOnly || degraded || Replaced()) return false;
    if (!reportedDamage.empty()) {
      Debug::LogWarning("Saved settings: no good copy is kept while a damaged value is unrepaired");
      return false;
    }
    std::string why;
    auto verify = [this](const fs::path& copy, std::string& bad) {
      Impl probe;
      bool damaged = false;
      if (!probe.OpenFile(copy, true, bad, damaged)) return false;
      if (probe.seq != seq) {
        bad = "the file holds " + std::to_string(probe.seq) + " saves, this run wrote " + std::to_string(seq);
        return false;
      }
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

  // The value under key from the newest good copy that holds it readable, with that copy's name.
  std::optional<std::pair<std::int64_t, std::string>> FromGoodCopy(const std::string& id, std::string_view key) const {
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
          if (step == SQLITE_ROW) v = protection->OpenValue(key, Blob(q.s, 0));
          sqlite3_finalize(q.s);
          q.s = nullptr;
          sqlite3_close_v2(c);
          if (step == SQLITE_ROW || step == SQLITE_DONE) break;
        } else {
          sqlite3_close_v2(c);
        }
      }
      if (v) return std::make_pair(*v, copy.filename().string());
    }
    return std::nullopt;
  }

  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // Opens file and reads it into memory. On failure leaves db closed and fills why; damaged tells
  // whether the file itself is bad (as opposed to out of reach).
  // immutable reads the main file alone, without locks or the log's shared memory: for a file another
  // process holds locked, or one in a folder where nothing can be created.
  bool OpenFile(const fs::path& path, bool readOnlyOpen, std::string& why, bool& damaged, bool immutable = false) {
    damaged = false;
    file = path;
    readOnly = readOnlyOpen || immutable;
    if (!LooksLikeDatabase(path)) {
      // Checked before SQLite sees the file, so it never resets a log that belongs to it.
      why = "not a settings database";
      damaged = true;
      return false;
    }
    if (!readOnly && !Writable(path)) {
      why = "the file cannot be written (its permissions or owner)";
      return false;
    }
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = immutable ? sqlite3_open_v2(storage_detail::ImmutableUri(path).c_str(), &db, flags | SQLITE_OPEN_URI, nullptr)
                       : sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    auto fail = [&](int code, const std::string& what) { return Failed(code, what, why, damaged); };
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenBusyMs);
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
      // SQLite falls back to reading a file it may not write (its mode, its owner): out of reach, not damaged.
      why = "the file cannot be written (its permissions or owner)";
      Close();
      return false;
    }
    if (!readOnly) {
      // Another program's database holds tables of its own and none of ours: never write into it (not
      // even the log mode in its header).
      bool foreign = false;
      {
        Stmt tables;
        rc = sqlite3_prepare_v2(db,
                                "SELECT total(name NOT IN ('meta', 'plain', 'protected')), total(name = 'meta') "
                                "FROM sqlite_master WHERE type = 'table'",
                                -1, &tables.s, nullptr);
        if (rc != SQLITE_OK || (rc = sqlite3_step(tables.s)) != SQLITE_ROW) return fail(rc, "cannot read");
        foreign = sqlite3_column_int(tables.s, 0) > 0 && sqlite3_column_int(tables.s, 1) == 0;
      }
      if (foreign) {
        why = "a database of another program";
        damaged = true;
        Close();
        return false;
      }
      if ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc, "cannot read");
      if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "cannot configure");
      // Every commit is folded into the main file at once: a log damaged or lost after a kill costs at
      // most the commit that was in flight.
      if ((rc = Exec("PRAGMA wal_autocheckpoint=1")) != SQLITE_OK) return fail(rc, "cannot configure");
    }
    {
      Stmt check;
      rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check.s, nullptr);
      if (rc != SQLITE_OK) return fail(rc, "cannot check");
      std::string result;
      while ((rc = sqlite3_step(check.s)) == SQLITE_ROW) result += (result.empty() ? "" : "; ") + Text(check.s, 0);
      if (rc != SQLITE_DONE) return fail(rc, "cannot check");
      if (result != "ok") {
        why = "integrity check failed: " + result.substr(0, 200);
        damaged = true;
        Close();
        return false;
      }
    }
    if (!readOnlyOpen) {
      if ((rc = Exec(kSchema)) != SQLITE_OK) return fail(rc, "cannot create tables");
    }
    std::string format;
    {
      Stmt meta;
      rc = sqlite3_prepare_v2(db, "SELECT key, value FROM meta", -1, &meta.s, nullptr);
      if (rc != SQLITE_OK) return fail(rc, "unexpected contents");
      while ((rc = sqlite3_step(meta.s)) == SQLITE_ROW) {
        const std::string key = Text(meta.s, 0);
        if (key == "format") format = Text(meta.s, 1);
        if (key == kNoticeKey) {
          // Stored as "<file>" or "<file>\n<kind>".
          notice = Text(meta.s, 1);
          if (size_t nl = notice.find('\n'); nl != std::string::npos) {
            noticeKind = notice.substr(nl + 1);
            notice.resize(nl);
          }
        }
        if (key == kSeqKey) seq = std::atoll(Text(meta.s, 1).c_str());
      }
      if (rc != SQLITE_DONE) return fail(rc, "cannot read");
    }
    if (format.empty() && !readOnlyOpen) {
      if ((rc = Exec("INSERT OR IGNORE INTO meta(key, value) VALUES('format', '1')")) != SQLITE_OK)
        return fail(rc, "cannot write");
      format = kFormat;
    }
    if (format != kFormat) {
      // A file from another program or a later version: not ours to move or change.
      why = "unknown settings format '" + format + "'";
      Close();
      return false;
    }
    if (!Load(why, damaged)) return false;
    sqlite3_busy_timeout(db, kFrameBusyMs);
    if (!readOnly) identity = IdentityOf(path);
    return true;
  }

  bool Load(std::string& why, bool& damaged) {
    Stmt p;
    int rc = sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM plain", -1, &p.s, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      if ((rc = sqlite3_step(p.s)) != SQLITE_ROW) break;
      const std::string key = Text(p.s, 0);
      if (sqlite3_column_type(p.s, 1) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(p.s, 1);
        if (v >= INT32_MIN && v <= INT32_MAX) {
          plain[key] = int(v);
          continue;
        }
      } else if (sqlite3_column_type(p.s, 2) == SQLITE_TEXT) {
        plain[key] = Text(p.s, 2);
        continue;
      }
      Debug::LogWarning("Saved setting '" + key + "' holds no usable value; it reads as absent");
      Tell("value_damaged", SettingsStore::kFileName);
    }
    if (rc != SQLITE_DONE) return Failed(rc, "cannot read plain settings", why, damaged);
    Stmt q;
    rc = sqlite3_prepare_v2(db, "SELECT id, name, value FROM protected", -1, &q.s, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      if ((rc = sqlite3_step(q.s)) != SQLITE_ROW) break;
      prot[Blob(q.s, 0)] = Sealed{Blob(q.s, 1), Blob(q.s, 2)};
    }
    if (rc != SQLITE_DONE) return Failed(rc, "cannot read protected settings", why, damaged);
    return true;
  }

  // Ends an open or load that SQLite refused with code: why names what failed and SQLite's reason,
  // damaged tells whether the file itself is at fault. Always false.
  bool Failed(int code, const std::string& what, std::string& why, bool& damaged) {
    why = what + ": " + Error();
    damaged = IsDamageCode(code);
    Close();
    return false;
  }

  // Writes every pending change in one transaction; on failure nothing on disk changes and the
  // changes stay pending for the next attempt.
  bool Flush(bool waitForLock = false) {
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

  // A store opened read only tries, at most every few seconds, to become writable again (the disk was
  // freed, the other process let go), so that progress is saved as soon as it can be.
  bool TryWritable() {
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
  std::optional<std::chrono::steady_clock::time_point> lastWritableTry;
  std::optional<std::chrono::steady_clock::time_point> lastRetry;  // of RetryPending
  std::optional<std::chrono::steady_clock::time_point> lockedAt;   // the last save that met a lock held elsewhere

  void SetPlain(std::string_view key, std::optional<PlainValue> value) {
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
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

namespace {
// Reads file into impl without writing anything, the log included when the folder is out of reach.
bool ReadOnlyInto(std::unique_ptr<SettingsStore::Impl>& impl, const fs::path& file, std::string& why);
}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dataDir, std::chrono::system_clock::time_point now) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  auto lock = std::make_unique<FolderLock>(dataDir);
  const fs::path path = dataDir / kFileName;
  if (!lock->Held()) {
    // Another running copy owns the folder: this one shows the saved values and never writes, so
    // neither copy overwrites the other's tickets.
    auto impl = std::make_unique<Impl>();
    std::string why;
    if (!fs::exists(path, ec) || !ReadOnlyInto(impl, path, why)) impl = std::make_unique<Impl>();
    impl->Close();
    impl->readOnly = false;  // nothing to retry: this run never writes
    impl->file = path;
    impl->degraded = true;
    impl->notice.clear();  // a pending notice belongs to the copy that owns the file
    impl->noticeKind.clear();
    impl->Tell("copy_running", kFileName);
    Debug::LogError("Saved settings in " + path.string() +
                    " are in use by another running copy of the game; this copy plays without saving");
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
  }
  auto store = OpenOwned(dataDir, now);
  store->impl_->lock = std::move(lock);
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenOwned(const fs::path& dataDir, std::chrono::system_clock::time_point now) {
  auto impl = std::make_unique<Impl>();
  std::error_code ec;
  const fs::path path = dataDir / kFileName;
  std::string why;
  bool damaged = false;
  const auto good = storage_detail::NewestGoodCopy(path);
  // The last resort: the run keeps its settings in memory, starting from the last good copy when one
  // can be read (the file itself is out of reach or damaged beyond setting aside), and says so.
  auto inMemory = [&](const std::string& state) {
    impl = std::make_unique<Impl>();
    std::string copyWhy;
    const bool fromCopy = good && ReadOnlyInto(impl, good->path, copyWhy);
    if (!fromCopy) impl = std::make_unique<Impl>();
    impl->Close();
    impl->readOnly = false;  // nothing to retry: this run never writes
    impl->file = path;
    impl->degraded = true;
    impl->notice.clear();
    impl->noticeKind.clear();
    impl->Tell("unsaved", kFileName);
    Debug::LogError("Saved settings in " + path.string() + " " + state + " (" + why + "); this run keeps its settings in memory only" +
                    (fromCopy ? ", starting from the last good copy " + good->path.filename().string() : std::string()));
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
  };
  if (impl->OpenFile(path, false, why, damaged)) {
    if (!good || good->seq <= impl->seq) {
      // Kept once the pair is known, so that every protected value is checked first (InitProtected).
      impl->startCopyDue = true;
      return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    }
    // Fewer commits than its own copy: the file lost its latest writes (a log deleted or damaged).
    why = "it went back to " + std::to_string(impl->seq) + " saves while its good copy holds " +
          std::to_string(good->seq);
    damaged = true;
    impl->Close();
  }

  if (damaged) {
    impl = std::make_unique<Impl>();
    std::string moveError;
    if (auto aside = storage_detail::MoveAside(path, "damaged", now, moveError)) {
      const std::string asideName = aside->filename().string();
      auto keepNotice = [&](const std::string& kind) {
        impl->notice = asideName;
        impl->noticeKind = kind;
        const std::string stored = kind.empty() ? asideName : asideName + "\n" + kind;
        const std::string sql = "INSERT OR REPLACE INTO meta(key, value) VALUES('" + std::string(kNoticeKey) + "', ?1)";
        Stmt s;
        if (sqlite3_prepare_v2(impl->db, sql.c_str(), -1, &s.s, nullptr) == SQLITE_OK) {
          sqlite3_bind_text(s.s, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_step(s.s);
        }
      };
      std::string why2, copyWhy;
      if (good && storage_detail::CopyDatabase(good->path, path, copyWhy) && impl->OpenFile(path, false, why2, damaged)) {
        Debug::LogError("Saved settings in " + path.string() + " could not be used (" + why + "); the file was kept as " +
                        asideName + " and the last good copy (" + good->path.filename().string() + ") was restored");
        keepNotice("restored");
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
      }
      impl = std::make_unique<Impl>();
      fs::remove(path, ec);  // a restore that failed half-way
      if (impl->OpenFile(path, false, why2, damaged)) {
        Debug::LogError("Saved settings in " + path.string() + " could not be used (" + why +
                        "); the file was kept as " + asideName + " and new settings were started");
        keepNotice("");
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
      }
      why = why2;
    } else {
      why += "; and it could not be set aside: " + moveError;
    }
    return inMemory("are unusable");
  }

  // Out of reach (permissions, locked, full disk, newer format): the file is left alone. Read what
  // can be read so the player still sees their progress; writes will be logged as failing.
  impl = std::make_unique<Impl>();
  std::string roWhy;
  if (fs::exists(path, ec) && ReadOnlyInto(impl, path, roWhy)) {
    Debug::LogError("Saved settings in " + path.string() + " cannot be written (" + why +
                    "); they are shown as saved, and this run keeps trying to write them");
    impl->notice.clear();
    impl->noticeKind.clear();
    impl->Tell("readonly", kFileName);  // told once, this run; there is nowhere to keep it
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
  }
  if (!roWhy.empty()) why += "; " + roWhy;
  return inMemory("cannot be opened");
}

namespace {
bool ReadOnlyInto(std::unique_ptr<SettingsStore::Impl>& impl, const fs::path& file, std::string& why) {
  bool damaged = false;
  if (impl->OpenFile(file, true, why, damaged)) return true;
  impl = std::make_unique<SettingsStore::Impl>();
  // immutable: no lock, no log index, for a folder where nothing can be created or a file held locked.
  if (impl->OpenFile(file, true, why, damaged, true)) return true;
  impl = std::make_unique<SettingsStore::Impl>();
  return false;
}
}  // namespace

bool SettingsStore::CreateEmpty(const fs::path& file, std::string& why) {
  std::error_code ec;
  if (fs::exists(file, ec)) {
    why = file.string() + " already exists";
    return false;
  }
  Impl impl;
  bool damaged = false;
  if (!impl.OpenFile(file, false, why, damaged)) return false;
  impl.copiedSeq = impl.seq;  // no good copy of a file that is not yet in place
  return true;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenExisting(const fs::path& file, std::string& why) {
  auto impl = std::make_unique<Impl>();
  bool damaged = false;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    why = "no such file";
    return nullptr;
  }
  if (!impl->OpenFile(file, true, why, damaged)) return nullptr;
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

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

bool SettingsStore::KeepGoodCopy() { return impl_->RefreshGoodCopy(); }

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

void SettingsStore::InitProtected(std::string_view passPhrase, std::string_view salt) {
  impl_->protection = std::make_unique<Protection>(passPhrase, salt);
  impl_->reportedDamage.clear();
  if (impl_->startCopyDue) {
    impl_->startCopyDue = false;
    impl_->RefreshGoodCopy();
  }
}

bool SettingsStore::ProtectedReady() const { return impl_->protection != nullptr; }

int SettingsStore::GetProtectedInt(std::string_view key, int def) {
  const std::int64_t v = GetProtectedInt64(key, def);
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
    SetProtectedInt64(key, restored->first);
    return restored->first;
  }
  if (impl_->reportedDamage.insert(id).second) {
    Debug::LogError("Protected setting '" + std::string(key) +
                    "' is damaged and cannot be read; it counts as absent until it is written again");
    impl_->Tell("value_damaged", kFileName);
  }
  return def;
}

bool SettingsStore::HasProtected(std::string_view key) const {
  JP_ASSERT(impl_->protection, "the protected store is read before InitProtected");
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

void SettingsStore::PutSealedRows(const std::vector<SealedRow>& rows) {
  for (const SealedRow& r : rows) {
    Impl::Sealed sealed{r.name, r.value};
    impl_->prot[r.id] = sealed;
    impl_->pendingProt[r.id] = std::move(sealed);
    impl_->reportedDamage.erase(r.id);
  }
  impl_->Flush();
}

fs::path SettingsStore::File() const { return impl_->file; }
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
  if (fs::exists(target, ec)) {
    why = target.string() + " already exists";
    return false;
  }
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
  const std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
  impl_->Exec(sql.c_str());
}

}  // namespace jp
