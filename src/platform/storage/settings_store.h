#pragma once
// The saved settings of one player: a plain store (ints and strings by key) and a protected store
// (encrypted ints by key), kept in one database file so a save is one transaction for both.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jp {

// A plain value: an int or a string.
using PlainValue = std::variant<int, std::string>;

// What a read-only look at a protected store found under one pass phrase and salt.
struct ProtectedContents {
  std::map<std::string, std::int64_t> values;  // key name -> value
  int unreadable = 0;                 // rows that did not decrypt (damaged or under another pair)
};

class SettingsStore {
public:
  // Name of the database file inside the data directory.
  static constexpr const char* kFileName = "settings.db";

  // Opens (or creates) the database in dataDir, creating the directory when needed, and holds the
  // folder's lock while the store lives. A file that is not a database or fails its integrity check is
  // renamed aside with `now` (UTC) in its name and its last good copy (or a fresh one) started. Never
  // returns null: when the file cannot be used at all the store keeps its values in memory for this run
  // and logs why. While another store (another running copy) holds the folder, the values are read and
  // nothing is ever written. Each of these is a notice for the player (see PendingNoticeKind).
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataDir,
                                             std::chrono::system_clock::time_point now);
  // A store that lives only in memory (tests, runs without a data directory).
  static std::unique_ptr<SettingsStore> OpenInMemory();
  // Opens an existing database file read-only for the save tools; null with why filled when it is
  // missing, not a database, damaged or of an unknown format. Nothing is moved or changed.
  static std::unique_ptr<SettingsStore> OpenExisting(const std::filesystem::path& file, std::string& why);

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // --- plain store ---
  // The int under key, or def when absent or holding a string.
  int GetInt(std::string_view key, int def) const;
  // The string under key, or def when absent or holding an int.
  std::string GetString(std::string_view key, std::string_view def) const;
  // Whether key holds a plain value of either kind.
  bool HasKey(std::string_view key) const;
  // Sets key; written to disk before returning (a failed write is logged and retried on the next save).
  // Setting the value a key already holds writes nothing.
  void SetInt(std::string_view key, int value);
  // Sets key to a string, written like SetInt.
  void SetString(std::string_view key, std::string_view value);
  // Removes key; written like a set.
  void DeleteKey(std::string_view key);
  // Retries any write that failed; true when everything set so far is on disk. Waits at most a few
  // milliseconds for a lock another process holds: a save never stalls a frame.
  bool Save();
  // Save for the end of the run: waits up to 2 s for such a lock.
  bool SaveBeforeClose();
  // Replaces the newest good copy with the file as it stands, once it is checked to be the sound file
  // this store wrote (called after each finished game and at close); false when no copy was kept.
  bool KeepGoodCopy();
  // Writes what an earlier save could not, at most every 3 s of the retry clock (for each frame).
  void RetryPending();
  // The clock that paces the retries of a store that cannot write (default: the steady clock).
  void SetRetryClock(std::function<std::chrono::steady_clock::time_point()> clock);

  // --- protected store ---
  // Derives the keys from the pass phrase and salt; must come before any other protected call.
  // Calling it again with another pair switches to that pair (values of the old pair read as absent).
  void InitProtected(std::string_view passPhrase, std::string_view salt);
  // Whether InitProtected has been called.
  bool ProtectedReady() const;
  // The int under key, or def when absent, unreadable (logged once) or wider than 32 bits.
  int GetProtectedInt(std::string_view key, int def);
  // The value under key at either width (a 32-bit value reads back unchanged), or def as above.
  std::int64_t GetProtectedInt64(std::string_view key, std::int64_t def);
  // Whether key has a protected row, readable or not (a damaged row counts: it was written).
  bool HasProtected(std::string_view key) const;
  // Encrypts and writes value under key, durable like SetInt; the value it already holds writes nothing.
  void SetProtectedInt(std::string_view key, int value);
  // The same for a value that may need more than 32 bits (stored in 32 while it fits).
  void SetProtectedInt64(std::string_view key, std::int64_t value);

  // --- inspection ---
  // Every plain value, by key.
  std::map<std::string, PlainValue> PlainValues() const;
  // Every protected value readable under the given pair; does not change the store's own pair.
  ProtectedContents ReadProtected(std::string_view passPhrase, std::string_view salt) const;
  // Every protected value readable under the store's own pair (empty before InitProtected).
  ProtectedContents ReadProtected() const;
  // The database file, or empty for a store in memory.
  std::filesystem::path File() const;
  // Whether values are being written to a file (false: memory only).
  bool Durable() const;
  // Transactions committed to the file since it was opened (each one a sync of the disk).
  long long CommitCount() const;
  // The file the first notice not yet shown to the player is about (empty when none): where an
  // unusable database was moved when this store was opened (kept in the database so a crash does not
  // lose it), or one raised later in the run, each kind once a run.
  std::string PendingSetAsideNotice() const;
  // What the first pending notice tells: "" set aside and a fresh start, "restored" the last good copy
  // came back, "readonly" progress cannot be saved now (the file's permissions, a lock, a full disk; the
  // store keeps trying), "unsaved" this run cannot save at all (kept in memory), "copy_running" another
  // copy of the game owns the folder, "value_restored" a damaged value came back from the good copy
  // named, "value_damaged" a damaged value with no good copy reads as absent.
  std::string PendingNoticeKind() const;
  // Returns the first pending notice's file once and forgets it (also on disk).
  std::string TakeSetAsideNotice();

  // --- copies of the stored rows (a replay carries the settings its session started from) ---
  // A protected row as stored: its id, sealed name and sealed value (bytes, never opened here).
  struct SealedRow {
    std::string id, name, value;
  };
  // Every protected row as stored, by id.
  std::vector<SealedRow> SealedRows() const;
  // Puts rows copied from another store, written like a set; they read back under the pair they were
  // sealed with.
  void PutSealedRows(const std::vector<SealedRow>& rows);

  // Creates an empty settings database at file (which must not exist), for the save commands.
  static bool CreateEmpty(const std::filesystem::path& file, std::string& why);

  // Writes a consistent single-file copy of the database to target, which must not exist yet.
  bool ExportTo(const std::filesystem::path& target, std::string& why) const;

  // Limits the database to the given number of pages so writes fail as on a full disk (tests only).
  void LimitPagesForTesting(int pages);

  struct Impl;

private:
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  // Open, once the folder's lock is held.
  static std::unique_ptr<SettingsStore> OpenOwned(const std::filesystem::path& dataDir,
                                                  std::chrono::system_clock::time_point now);
  std::unique_ptr<Impl> impl_;
};

// "YYYYMMDD-HHMMSS" in UTC: the date stamp of names given to files set aside.
std::string UtcStamp(std::chrono::system_clock::time_point t);

}  // namespace jp
