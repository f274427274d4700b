#include "platform/storage/settings_store_impl.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/core/debug.h"
#include "platform/storage/settings_file.h"

namespace jp {
namespace fs = std::filesystem;
using namespace storage_detail;

namespace {

constexpr const char* kFormat = "1";

// How long opening at start waits for a lock another process holds (a file held for good is read
// without waiting for it).
constexpr int kOpenBusyMs = 200;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT);"
    "CREATE TABLE IF NOT EXISTS protected(id BLOB PRIMARY KEY, name BLOB NOT NULL, value BLOB NOT NULL);";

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

}  // namespace

std::string UtcStamp(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool SettingsStore::Impl::OpenFile(const fs::path& path, bool readOnlyOpen, std::string& why, bool& damaged, bool immutable) {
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

bool SettingsStore::Impl::Load(std::string& why, bool& damaged) {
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

bool SettingsStore::Impl::Failed(int code, const std::string& what, std::string& why, bool& damaged) {
  why = what + ": " + Error();
  damaged = IsDamageCode(code);
  Close();
  return false;
}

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

}  // namespace jp
