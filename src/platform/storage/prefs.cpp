/*
 * Holds the program's one settings store in a file-level pointer and forwards the static calls to
 * it. Storage::Open or OpenInMemory fills the pointer and Close empties it. Prefs and SecurePrefs
 * reach the store through Storage::Current, which asserts when none is open; the exception is
 * SecurePrefs::IsInitialized, which tests the pointer itself. Protected readiness belongs to the
 * store, so SecurePrefs::Init has to follow each opening.
 */
#include "platform/storage/prefs.h"

#include <cstdlib>
#include <memory>

#include "platform/core/debug.h"
#include "platform/storage/settings_store.h"

#ifndef JP_PREFS_PASS_PHRASE
#error "JP_PREFS_PASS_PHRASE must be defined by the build"
#endif
#ifndef JP_PREFS_SALT
#error "JP_PREFS_SALT must be defined by the build"
#endif

namespace jp {
namespace {
std::unique_ptr<SettingsStore> g_store;
// Kept apart from the store, so the list outlives Close and can still be read for a report.
std::vector<Storage::ShownNotice> g_shown;
}  // namespace

void Storage::Open(const std::string& dataDir, std::chrono::system_clock::time_point now) {
  // Reset first: a plain assignment would build the new store while the old one was still open,
  // perhaps on the same file.
  g_store.reset();
  g_shown.clear();
  g_store = SettingsStore::Open(dataDir, now);
}

void Storage::OpenInMemory() {
  g_store.reset();
  g_shown.clear();
  g_store = SettingsStore::OpenInMemory();
}

void Storage::Close() {
  // A failed last save is only logged; the store is dropped either way, and a second Close does
  // nothing.
  if (g_store && !g_store->SaveBeforeClose()) Debug::LogError("Some saved settings could not be written before closing");
  g_store.reset();
}

void Storage::NoteShown(std::string kind, std::string text) { g_shown.push_back({std::move(kind), std::move(text)}); }
const std::vector<Storage::ShownNotice>& Storage::ShownNotices() { return g_shown; }

void Storage::KeepGoodCopy() {
  if (g_store && g_store->Durable()) g_store->KeepGoodCopy();
}

void Storage::RetryPendingSaves() {
  // Runs every frame, so having no store open is a normal case here and not an error.
  if (g_store) g_store->RetryPending();
}

bool Storage::IsOpen() { return g_store != nullptr; }

SettingsStore& Storage::Current() {
  JP_ASSERT(g_store, "saved settings used before Storage::Open or Storage::OpenInMemory");
  return *g_store;
}

bool Storage::HasSetAsideNotice() { return g_store && !g_store->PendingSetAsideNotice().empty(); }
std::string Storage::TakeSetAsideNotice() { return g_store ? g_store->TakeSetAsideNotice() : std::string(); }
std::string Storage::SetAsideNoticeKind() { return g_store ? g_store->PendingNoticeKind() : std::string(); }

std::string Storage::DefaultDataDir() {
  // A variable that is set but empty counts as unset: with XDG_DATA_HOME="" and HOME="/home/u" the
  // result is "/home/u/.local/share/jollyport". With neither, the path is relative to the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/jollyport";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/jollyport";
  return "jollyport-data";
}

std::string_view Storage::BuildPassPhrase() { return JP_PREFS_PASS_PHRASE; }
std::string_view Storage::BuildSalt() { return JP_PREFS_SALT; }

int Prefs::GetInt(std::string_view key, int def) { return Storage::Current().GetInt(key, def); }
std::string Prefs::GetString(std::string_view key, std::string_view def) {
  return Storage::Current().GetString(key, def);
}
void Prefs::SetInt(std::string_view key, int value) { Storage::Current().SetInt(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Storage::Current().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Storage::Current().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Storage::Current().DeleteKey(key); }
bool Prefs::Save() { return Storage::Current().Save(); }

void SecurePrefs::Init(std::string_view passPhrase, std::string_view salt) {
  Storage::Current().InitProtected(passPhrase, salt);
}
bool SecurePrefs::IsInitialized() { return g_store && g_store->ProtectedReady(); }
int SecurePrefs::GetInt(std::string_view key, int def) { return Storage::Current().GetProtectedInt(key, def); }
void SecurePrefs::SetInt(std::string_view key, int value) { Storage::Current().SetProtectedInt(key, value); }
long long SecurePrefs::GetInt64(std::string_view key, long long def) {
  return Storage::Current().GetProtectedInt64(key, def);
}
void SecurePrefs::SetInt64(std::string_view key, long long value) { Storage::Current().SetProtectedInt64(key, value); }
bool SecurePrefs::HasKey(std::string_view key) { return Storage::Current().HasProtected(key); }
bool SecurePrefs::Save() { return Storage::Current().Save(); }

}  // namespace jp
