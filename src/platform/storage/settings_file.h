#pragma once
// File operations on settings databases (internal to the storage library).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace jp::storage_detail {

// A URI that opens path with immutable=1: the main file alone, without locks or the log's shared
// memory (for a file another process holds locked, or one in a folder where nothing can be created).
// Characters a URI gives meaning to are escaped.
std::string ImmutableUri(const std::filesystem::path& path);

// Renames file (with its -wal and -shm companions) to "<file>.<reason>-<UTC stamp>", adding "-2",
// "-3", ... when that name is taken, so nothing is ever overwritten. Returns the new path, or
// nullopt with why filled when the rename fails. A missing file is not an error: nullopt, empty why.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, const std::string& reason,
                                               std::chrono::system_clock::time_point now, std::string& why);

// Copies file (with its -wal and -shm companions) to the name MoveAside would give it, leaving the
// original in place. Returns the copy's path, or nullopt with why filled; a missing file: nullopt, empty why.
std::optional<std::filesystem::path> CopyAside(const std::filesystem::path& file, const std::string& reason,
                                               std::chrono::system_clock::time_point now, std::string& why);

// Folds the write-ahead log of a healthy database back into its main file, so the file alone
// holds everything before it is moved or copied.
bool Checkpoint(const std::filesystem::path& file, std::string& why);

// Copies the database at from into a new database file at to (which must not exist), in WAL mode.
bool CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);

// Last known good copies of a settings file, "<file>.good-1" (newest) and "<file>.good-2", written
// with SQLite's backup when a verified file is opened and when it is closed.
struct GoodCopy {
  std::filesystem::path path;
  long long seq = 0;  // commits of the file when it was copied
};
// The newest copy that opens and passes its integrity check; nullopt when there is none.
std::optional<GoodCopy> NewestGoodCopy(const std::filesystem::path& file);
// Rotates the copies and writes a new newest one from file; false with why when it cannot, or when
// verify (given the fresh copy before it takes the newest place) refuses it: nothing is rotated then.
bool KeepGoodCopy(const std::filesystem::path& file, std::string& why,
                  const std::function<bool(const std::filesystem::path&, std::string&)>& verify = nullptr);
// "<file>.good-<n>": n 1 the newest, 2 the one before.
std::filesystem::path GoodCopyPath(const std::filesystem::path& file, int n);
// Removes the copies, after the file was replaced or reset on purpose.
void DropGoodCopies(const std::filesystem::path& file);

// The number of commits recorded in a settings file (0 when none; nullopt when it cannot be read).
std::optional<long long> SeqOf(const std::filesystem::path& file);
// Records seq as the file's number of commits and clears any pending set-aside notice in it.
bool MarkFresh(const std::filesystem::path& file, long long seq, std::string& why);

// Called by the save commands after each change they make on disk, with its name; a kill there must
// leave the old settings or the new ones. The hook is for tests that stop the process at each one.
void WritePoint(const char* name);
void SetWritePointHook(std::function<void(const char*)> hook);

}  // namespace jp::storage_detail
