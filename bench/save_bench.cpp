// What one save costs the frame that makes it: on a free file, while another process holds the write
// lock (the save must not wait for it), and the good copy kept after each finished game.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/core/debug.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path path = fs::temp_directory_path() / ("jp_save_bench_" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
    jp::Debug::SetEcho(false);
  }
  ~Folder() { fs::remove_all(path); }
};

std::unique_ptr<jp::SettingsStore> Store(const fs::path& dir) {
  auto store = jp::SettingsStore::Open(dir, std::chrono::system_clock::now());
  store->InitProtected(jp::Storage::BuildPassPhrase(), jp::Storage::BuildSalt());
  return store;
}

void BM_SaveOnAFreeFile(benchmark::State& state) {
  Folder f;
  auto store = Store(f.path);
  int i = 0;
  for (auto _ : state) store->SetProtectedInt("numTickets", ++i);
}
BENCHMARK(BM_SaveOnAFreeFile)->Unit(benchmark::kMillisecond);

void BM_SaveWhileAnotherProcessHoldsTheWriteLock(benchmark::State& state) {
  Folder f;
  auto store = Store(f.path);
  store->SetProtectedInt("numTickets", 0);
  sqlite3* other = nullptr;
  sqlite3_open((f.path / jp::SettingsStore::kFileName).c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  int i = 0;
  for (auto _ : state) store->SetProtectedInt("numTickets", ++i);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}
BENCHMARK(BM_SaveWhileAnotherProcessHoldsTheWriteLock)->Unit(benchmark::kMillisecond);

void BM_KeepGoodCopyAfterAFinishedGame(benchmark::State& state) {
  Folder f;
  auto store = Store(f.path);
  for (int k = 0; k < 40; ++k) store->SetProtectedInt("peluche_" + std::to_string(k), 1);
  int i = 0;
  for (auto _ : state) {
    store->SetProtectedInt("numTickets", ++i);  // the game's tickets, then its copy
    store->KeepGoodCopy();
  }
}
BENCHMARK(BM_KeepGoodCopyAfterAFinishedGame)->Unit(benchmark::kMillisecond);

}  // namespace
