/*
 * Works on the settings database as files: setting it aside, copying it, keeping two verified good
 * copies and stamping its commit count. SQLite may keep recent commits in a "-wal" log with a
 * "-shm" index beside the main file, so these functions treat the three as one unit or fold the
 * log in first. A new good copy is built under a temporary name, checked by VerifiedSeq, then
 * renamed into place. Failures come back as false or nullopt, in many cases with the reason in
 * why. WritePoint calls a replaceable hook at named steps between file changes.
 */
#include "platform/storage/settings_file.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/storage/settings_store.h"

namespace jp::storage_detail {
namespace fs = std::filesystem;

std::string ImmutableUri(const fs::path& path) {
  std::string uri = "file:";
  // Unsigned, so that bytes from 0x80 up compare and print as 128 to 255 and not as negative
  // numbers.
  for (unsigned char c : path.string()) {
    // These would end the path early or be read as escapes in a URI: "a?b" becomes
    // "file:a%3Fb?immutable=1".
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    } else {
      uri += char(c);
    }
  }
  return uri + "?immutable=1";
}


namespace {
// A leftover log or index also makes a name taken, since SQLite would pair it with a database
// placed there.
bool Taken(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) || fs::exists(p.string() + "-wal", ec) || fs::exists(p.string() + "-shm", ec);
}

fs::path AsideName(const fs::path& file, const std::string& reason, std::chrono::system_clock::time_point now) {
  const std::string base = file.string() + "." + reason + "-" + UtcStamp(now);
  fs::path target = base;
  // A second set-aside with the same stamp gets "-2", the next "-3", so an earlier one is not
  // overwritten.
  for (int n = 2; Taken(target); ++n) target = base + "-" + std::to_string(n);
  return target;
}
}  // namespace

// An empty why with nullopt means there was no file to copy; a filled one means the copy failed.
std::optional<fs::path> CopyAside(const fs::path& file, const std::string& reason,
                                  std::chrono::system_clock::time_point now, std::string& why) {
  why.clear();
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  const fs::path target = AsideName(file, reason, now);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path from = file.string() + suffix;
    // Only the main file must exist; a missing log or index is normal.
    if (*suffix && !fs::exists(from, ec)) continue;
    fs::copy_file(from, target.string() + suffix, ec);
    if (ec) {
      why = "cannot copy " + from.filename().string() + " aside: " + ec.message();
      // A partial set is removed, because a main file without its log could lack recent commits.
      for (const char* s : {"", "-wal", "-shm"}) fs::remove(target.string() + s, ec);
      return std::nullopt;
    }
  }
  return target;
}

std::optional<fs::path> MoveAside(const fs::path& file, const std::string& reason,
                                  std::chrono::system_clock::time_point now, std::string& why) {
  why.clear();
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  const fs::path target = AsideName(file, reason, now);
  // The main file goes first: if this fails, nothing has moved and the database is still whole.
  fs::rename(file, target, ec);
  if (ec) {
    why = ec.message();
    return std::nullopt;
  }
  // The log and index belong to the old file: left behind, SQLite would replay them into a new one.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) {
      fs::rename(companion, target.string() + suffix, ec);
      if (ec) {
        // The target is still returned, so a caller can get a path and a filled why together.
        why = "moved " + target.filename().string() + " but not its " + suffix + " file: " + ec.message();
        std::error_code ignored;
        fs::remove(companion, ignored);
      }
    }
  }
  return target;
}

bool Checkpoint(const fs::path& file, std::string& why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close_v2(db);
  return rc == SQLITE_OK;
}

bool CopyDatabase(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  // Refused before anything is opened, so the cleanup at the end can only remove a file this call
  // created.
  if (fs::exists(to, ec)) {
    why = to.string() + " already exists";
    return false;
  }
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    why = src ? sqlite3_errmsg(src) : "out of memory";
  } else if (sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    why = dst ? sqlite3_errmsg(dst) : "out of memory";
  } else if (sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main"); b == nullptr) {
    why = sqlite3_errmsg(dst);
  } else {
    // The backup reads through SQLite, so commits still in the source's log are included. -1 asks
    // for all pages in one step, and only SQLITE_DONE means the copy is complete.
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
      why = sqlite3_errstr(rc);
    } else if (sqlite3_exec(dst, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(dst);
    } else {
      ok = true;
    }
  }
  sqlite3_close_v2(src);
  sqlite3_close_v2(dst);
  if (!ok) fs::remove(to, ec);
  return ok;
}

namespace {
fs::path GoodName(const fs::path& file, int n) { return file.string() + ".good-" + std::to_string(n); }

// Nullopt when the file is missing, cannot be read, fails the integrity check or has no meta
// table. A sound file whose meta table lacks a seq row counts as 0.
std::optional<long long> VerifiedSeq(const fs::path& copy) {
  std::error_code ec;
  if (!fs::exists(copy, ec)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<long long> seq;
  int rc = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // Opening alone reads nothing from the file; this query forces a real read, so that a failure
  // shows here and the fallback can run.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // A folder where nothing can be created (not even the log's index): the file alone is read.
    sqlite3_close_v2(db);
    db = nullptr;
    rc = sqlite3_open_v2(ImmutableUri(copy).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      ok = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
    s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'seq'", -1, &s, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) seq = std::atoll(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      if (rc == SQLITE_DONE) seq = 0;
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return seq;
}
}  // namespace

std::optional<GoodCopy> NewestGoodCopy(const fs::path& file) {
  // Copy 1 is the newer; copy 2 is used only when 1 is missing or fails its check.
  for (int n : {1, 2})
    if (auto seq = VerifiedSeq(GoodName(file, n))) return GoodCopy{GoodName(file, n), *seq};
  return std::nullopt;
}

fs::path GoodCopyPath(const fs::path& file, int n) { return GoodName(file, n); }

bool KeepGoodCopy(const fs::path& file, std::string& why,
                  const std::function<bool(const fs::path&, std::string&)>& verify) {
  std::error_code ec;
  const fs::path temp = file.string() + ".good-new";
  // The log and index of the copy come only from the read-only looks at it below, and hold nothing.
  auto removeTemp = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(temp.string() + suffix, ec);
  };
  removeTemp();
  if (!CopyDatabase(file, temp, why)) return false;
  // The caller's verify runs only after the integrity check has passed, and the existing good
  // copies are untouched until both accept the new one.
  const bool sound = VerifiedSeq(temp) && (!verify || verify(temp, why));
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(temp.string() + suffix, ec);
  if (!sound) {
    if (why.empty()) why = "the copy fails its integrity check";
    removeTemp();
    return false;
  }
  // Copy 1 replaces copy 2 before the new one becomes 1. If the run is killed between the renames,
  // the former copy 1 is still found as 2.
  if (fs::exists(GoodName(file, 1), ec)) fs::rename(GoodName(file, 1), GoodName(file, 2), ec);
  fs::rename(temp, GoodName(file, 1), ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  return true;
}

void DropGoodCopies(const fs::path& file) {
  std::error_code ec;
  for (int n : {1, 2}) {
    fs::remove(GoodName(file, n), ec);
    WritePoint("drop good copy");
  }
}

std::optional<long long> SeqOf(const fs::path& file) { return VerifiedSeq(file); }

// Gives a prepared file its commit count and drops any set-aside notice it carried over, both in
// one transaction. The checkpoint comes after COMMIT, as it cannot run inside a transaction, and
// moves the change into the main file, which is the only part a later rename carries.
bool MarkFresh(const fs::path& file, long long seq, std::string& why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    const std::string sql = "BEGIN; INSERT OR REPLACE INTO meta(key, value) VALUES('seq', '" + std::to_string(seq) +
                            "'); DELETE FROM meta WHERE key = 'set_aside_notice'; COMMIT; PRAGMA wal_checkpoint(TRUNCATE)";
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close_v2(db);
  return rc == SQLITE_OK;
}

namespace {
// A local static is built on first use, so the hook can be set or called during start-up whatever
// the initialisation order.
std::function<void(const char*)>& Hook() {
  static std::function<void(const char*)> hook;
  return hook;
}
}  // namespace

void WritePoint(const char* name) {
  // With no hook set this does nothing.
  if (Hook()) Hook()(name);
}

void SetWritePointHook(std::function<void(const char*)> hook) { Hook() = std::move(hook); }

}  // namespace jp::storage_detail
