#pragma once
// What the saved-settings store holds while it is open, shared by the files that open, commit, copy and
// protect it (storage only: nothing outside this folder includes this).
#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <set>

#include "platform/storage/folder_lock.h"
#include "platform/storage/protection.h"
#include "platform/storage/settings_store.h"

namespace jp {
namespace storage_detail {

constexpr const char* kNoticeKey = "set_aside_notice";
// Counts the commits of a file, so a file that went back (its log lost) shows against its good copy.
constexpr const char* kSeqKey = "seq";
// How long a save made during a frame waits for a lock another process holds: a frame must not notice.
constexpr int kFrameBusyMs = 10;
// How long the save at close waits for it (no frame is running then).
constexpr int kQuietBusyMs = 2000;

// One prepared statement, finalized with its owner.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
};

// Column col of the current row as bytes (empty for NULL).
std::string Blob(sqlite3_stmt* s, int col);
// Column col of the current row as text (empty for NULL).
std::string Text(sqlite3_stmt* s, int col);
// The device and inode of path (nothing when it cannot be read).
std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::filesystem::path& path);
// Whether this process may write path (true when it does not exist yet). Asked before SQLite opens a
// file read-write: on a file it may not write, SQLite falls back to reading it and may later hand that
// same read-only descriptor to a read-write connection of this process.
bool Writable(const std::filesystem::path& path);

}  // namespace storage_detail

struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  std::filesystem::path file;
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

  std::unique_ptr<storage_detail::Protection> protection;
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

  std::optional<std::chrono::steady_clock::time_point> lastWritableTry;
  std::optional<std::chrono::steady_clock::time_point> lastRetry;  // of RetryPending
  std::optional<std::chrono::steady_clock::time_point> lockedAt;   // the last save that met a lock held elsewhere

  // Refreshes the good copy when this run wrote since the last one, and closes the file.
  ~Impl();
  void Close();
  // SQLite's message for the last failure on the file.
  std::string Error() const;
  // Runs sql on the file; SQLite's result code.
  int Exec(const char* sql);
  // Tells the player, once a run for each kind, through the notice shown over the game.
  void Tell(const std::string& kind, const std::string& fileName);

  // --- opening (settings_store_open.cpp) ---
  // Opens file and reads it into memory. On failure leaves db closed and fills why; damaged tells
  // whether the file itself is bad (as opposed to out of reach).
  // immutable reads the main file alone, without locks or the log's shared memory: for a file another
  // process holds locked, or one in a folder where nothing can be created.
  bool OpenFile(const std::filesystem::path& path, bool readOnlyOpen, std::string& why, bool& damaged, bool immutable = false);
  // Reads the plain and protected rows into memory (called by OpenFile).
  bool Load(std::string& why, bool& damaged);
  // Ends an open or load that SQLite refused with code: why names what failed and SQLite's reason,
  // damaged tells whether the file itself is at fault. Always false.
  bool Failed(int code, const std::string& what, std::string& why, bool& damaged);

  // --- commits and retry (settings_store_commit.cpp) ---
  // Writes every pending change in one transaction; on failure nothing on disk changes and the
  // changes stay pending for the next attempt.
  bool Flush(bool waitForLock = false);
  // A store opened read only tries, at most every few seconds, to become writable again (the disk was
  // freed, the other process let go), so that progress is saved as soon as it can be.
  bool TryWritable();
  // Sets or (nullopt) deletes a plain key and writes it.
  void SetPlain(std::string_view key, std::optional<PlainValue> value);

  // --- good copies (settings_store_good_copy.cpp) ---
  // Whether another file now stands where this store's file was (told once: this run saves no more).
  bool Replaced();
  // Replaces the newest good copy with the file as it is now, after checking that it is still the
  // sound file this store wrote (same commits, every protected value readable): a file damaged or
  // replaced behind the store's back never becomes a good copy. False (logged) when it is not kept.
  bool RefreshGoodCopy();
  // The value under key from the newest good copy that holds it readable, with that copy's name.
  std::optional<std::pair<std::int64_t, std::string>> FromGoodCopy(const std::string& id, std::string_view key) const;
};

}  // namespace jp
