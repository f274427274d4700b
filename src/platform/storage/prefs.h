#pragma once
// The saved settings as the game sees them: one store per run, opened by the program at start.
// Main thread only.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace jp {

class SettingsStore;

class Storage {
public:
  // Opens the settings database in dataDir for the rest of the run (closing any store already open).
  // A damaged database, or one that went back behind its last good copy, is set aside under a name dated
  // with `now` (UTC) and the last good copy restored (a fresh store when there is none).
  static void Open(const std::string& dataDir,
                   std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
  // Starts a run whose settings live only in memory (tests, headless runs without a data directory).
  static void OpenInMemory();
  // Closes the store; every value set so far is already on disk.
  static void Close();
  // Whether a store is open.
  static bool IsOpen();
  // The open store (owned by Storage, valid until Close); asserts when none is open.
  static SettingsStore& Current();
  // Whether the player still has to be told that their settings file was set aside.
  static bool HasSetAsideNotice();
  // The name the unusable file was given, once (empty afterwards and when there is none).
  static std::string TakeSetAsideNotice();
  // The kind of the pending notice (see SettingsStore::PendingNoticeKind); read it before taking it.
  static std::string SetAsideNoticeKind();
  // A notice the player was shown: its kind ("set_aside" for a fresh start) and its words on screen.
  struct ShownNotice {
    std::string kind, text;
  };
  // Notes that the player was shown a notice (by whoever draws it); kept for the run report.
  static void NoteShown(std::string kind, std::string text);
  // Every notice noted this run, oldest first (cleared by Open and OpenInMemory).
  static const std::vector<ShownNotice>& ShownNotices();
  // After a finished game: the newest good copy of the file becomes the file as it now stands.
  static void KeepGoodCopy();
  // Retries writes that failed earlier, at most every few seconds by the store's retry clock; for a
  // frame, so progress left unsaved by a lock or a full disk is written once the cause is gone.
  static void RetryPendingSaves();
  // "$XDG_DATA_HOME/jollyport", or "$HOME/.local/share/jollyport", or "./jollyport-data".
  static std::string DefaultDataDir();
  // The pass phrase of the protected store, fixed by the build (static storage).
  static std::string_view BuildPassPhrase();
  // The salt of the protected store, fixed by the build (static storage).
  static std::string_view BuildSalt();
};

// Plain settings: ints and strings by key, each write on disk when the call returns.
class Prefs {
public:
  // The int under key, or def when absent or holding a string.
  static int GetInt(std::string_view key, int def = 0);
  // The string under key, or def when absent or holding an int.
  static std::string GetString(std::string_view key, std::string_view def = "");
  // Sets key and writes it to disk before returning (a failure is logged; the run goes on); the value
  // it already holds writes nothing.
  static void SetInt(std::string_view key, int value);
  static void SetString(std::string_view key, std::string_view value);
  // Whether key holds a value of either kind.
  static bool HasKey(std::string_view key);
  // Removes key, written like a set.
  static void DeleteKey(std::string_view key);
  // Retries any write that failed; true when everything is on disk.
  static bool Save();
};

// Protected settings: encrypted ints by key. Init must come before the first read or write of a run.
class SecurePrefs {
public:
  // Derives the keys from the pair (normally Storage::BuildPassPhrase() and Storage::BuildSalt()).
  static void Init(std::string_view passPhrase, std::string_view salt);
  // Whether Init has been called on the open store.
  static bool IsInitialized();
  // The int under key, or def when absent or damaged (damage is logged once).
  static int GetInt(std::string_view key, int def = 0);
  // Encrypts and writes value under key before returning; the value it already holds writes nothing.
  static void SetInt(std::string_view key, int value);
  // A value that may need more than 32 bits (a time in seconds since 1970); a 32-bit value saved
  // under key reads back unchanged. def when absent or damaged.
  static long long GetInt64(std::string_view key, long long def = 0);
  static void SetInt64(std::string_view key, long long value);
  // Whether key was ever written: it has a row, readable or damaged.
  static bool HasKey(std::string_view key);
  // Same as Prefs::Save: both stores share one file.
  static bool Save();
};

}  // namespace jp
