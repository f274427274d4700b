#pragma once
// Helpers shared by the storage tests: scratch directories, raw database access, log inspection.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/debug.h"
#include "../../common/scratch_dir.h"

namespace jp::test {

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a database file with a connection of its own; fails the test on error.
inline void RawExec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  std::string text = msg ? msg : "";
  sqlite3_free(msg);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// "ok" for a sound database file.
inline std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* r, int, char** v, char**) {
          *static_cast<std::string*>(r) += v[0] ? v[0] : "";
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

// How many log lines since the last Debug::Clear contain text.
inline int LogCount(const std::string& text) {
  int n = 0;
  for (const auto& line : Debug::Lines()) n += line.find(text) != std::string::npos;
  return n;
}

// A fixed moment: 2024-01-02 03:04:05 UTC.
inline std::chrono::system_clock::time_point FixedNow() {
  return std::chrono::system_clock::from_time_t(1704164645);
}

// Silences the log and starts each test with an empty one.
class StorageTest : public ::testing::Test {
protected:
  void SetUp() override {
    Debug::SetEcho(false);
    Debug::Clear();
  }
  ScratchDir dir_;
};

}  // namespace jp::test
