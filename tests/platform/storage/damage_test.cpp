// Damaged protected values and damaged database files.
#include <functional>

#include <sqlite3.h>

#include "platform/storage/prefs.h"
#include "platform/storage/protection.h"
#include "platform/storage/settings_store.h"
#include "test_util.h"

namespace jp::test {
namespace {

constexpr const char* kPass = "gravel wind under quiet harbors";
constexpr const char* kSalt = "mint seven blue kites";

// The sealed value stored for a protected key, read and written behind the store's back.
std::string SealedValue(const std::filesystem::path& db, std::string_view key) {
  const std::string id = storage_detail::Protection(kPass, kSalt).IdOf(key);
  sqlite3* conn = nullptr;
  sqlite3_open(db.c_str(), &conn);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(conn, "SELECT value FROM protected WHERE id = ?1", -1, &s, nullptr);
  sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
  std::string out;
  if (sqlite3_step(s) == SQLITE_ROW)
    out.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(conn);
  return out;
}

void ReplaceSealedValue(const std::filesystem::path& db, std::string_view key, const std::string& value) {
  const std::string id = storage_detail::Protection(kPass, kSalt).IdOf(key);
  sqlite3* conn = nullptr;
  sqlite3_open(db.c_str(), &conn);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(conn, "UPDATE protected SET value = ?2 WHERE id = ?1", -1, &s, nullptr);
  sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
  sqlite3_bind_blob(s, 2, value.data(), int(value.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(conn), 1);
  sqlite3_finalize(s);
  sqlite3_close(conn);
}

struct ValueDamage {
  const char* name;
  // The new stored value of "numTickets", from its own and that of "numVidas".
  std::function<std::string(std::string own, const std::string& numVidas)> apply;
};

class DamagedValueTest : public StorageTest, public ::testing::WithParamInterface<ValueDamage> {};

TEST_P(DamagedValueTest, ReadsAsAbsentOnceLoggedAndLeavesTheOthersAlone) {
  const std::map<std::string, int> others = {{"numVidas", 7}, {"tUltimaRecarga", 1700000000}, {"tuto_topos", 1}};
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 42);
    for (const auto& [k, v] : others) store->SetProtectedInt(k, v);
    store->SetInt("record_topos", 77);
  }
  ReplaceSealedValue(dir_.db(), "numTickets",
                     GetParam().apply(SealedValue(dir_.db(), "numTickets"), SealedValue(dir_.db(), "numVidas")));
  ASSERT_EQ(IntegrityCheck(dir_.db()), "ok");  // the file is sound: only the value is wrong

  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  EXPECT_EQ(store->GetProtectedInt("numTickets", -1), -1);
  EXPECT_EQ(store->GetProtectedInt("numTickets", -2), -2);
  EXPECT_EQ(LogCount("'numTickets' is damaged"), 1);
  for (const auto& [k, v] : others) EXPECT_EQ(store->GetProtectedInt(k, -1), v) << k;
  EXPECT_EQ(store->GetInt("record_topos", 0), 77);
  EXPECT_EQ(store->ReadProtected().values.count("numTickets"), 0u);
  EXPECT_EQ(store->ReadProtected().unreadable, 1);

  // Writing the key again heals it.
  store->SetProtectedInt("numTickets", 5);
  store.reset();
  auto healed = SettingsStore::Open(dir_.path(), FixedNow());
  healed->InitProtected(kPass, kSalt);
  EXPECT_EQ(healed->GetProtectedInt("numTickets", -1), 5);
  EXPECT_EQ(healed->ReadProtected().unreadable, 0);
}

std::string Flip(std::string v, size_t at) {
  v.at(at) ^= 0x01;
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedValueTest,
    ::testing::Values(
        ValueDamage{"FlippedNonceByte", [](std::string v, const auto&) { return Flip(std::move(v), 0); }},
        ValueDamage{"FlippedCipherByte", [](std::string v, const auto&) { return Flip(std::move(v), 25); }},
        ValueDamage{"FlippedTagByte", [](std::string v, const auto&) { return Flip(v, v.size() - 1); }},
        ValueDamage{"Truncated", [](std::string v, const auto&) { return v.substr(0, v.size() - 1); }},
        ValueDamage{"Emptied", [](std::string, const auto&) { return std::string(); }},
        ValueDamage{"Lengthened", [](std::string v, const auto&) { return v + std::string(1, '\0'); }},
        ValueDamage{"SwappedFromAnotherKey", [](std::string, const std::string& numVidas) { return numVidas; }},
        ValueDamage{"WrittenUnderAnotherPair",
                    [](std::string, const auto&) {
                      return storage_detail::Protection("another phrase", kSalt).SealValue("numTickets", 42);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileDamage {
  const char* name;
  std::function<void(const std::filesystem::path& db)> apply;
};

class DamagedFileTest : public StorageTest, public ::testing::WithParamInterface<FileDamage> {};

void WriteSomeSettings(const std::filesystem::path& dir) {
  auto store = SettingsStore::Open(dir, FixedNow());
  store->InitProtected(kPass, kSalt);
  for (int i = 0; i < 200; ++i) store->SetString("filler_" + std::to_string(i), std::string(100, 'a' + i % 26));
  store->SetProtectedInt("numTickets", 42);
}

TEST_P(DamagedFileTest, IsSetAsideUntouchedAndAFreshStoreStarts) {
  WriteSomeSettings(dir_.path());
  GetParam().apply(dir_.db());
  const std::string damagedBytes = ReadBytes(dir_.db());
  const std::string asideName = "settings.db.damaged-20240102-030405";

  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    ASSERT_TRUE(store->Durable());
    EXPECT_EQ(LogCount("kept as " + asideName), 1);
    EXPECT_TRUE(ReadBytes(dir_.path() / asideName) == damagedBytes);
    EXPECT_EQ(store->PlainValues().size(), 0u);
    EXPECT_EQ(store->PendingSetAsideNotice(), asideName);
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numVidas", 3);
  }
  // The notice waits for the player across a restart, then is given once.
  Storage::Open(dir_.path().string(), FixedNow());
  EXPECT_TRUE(Storage::HasSetAsideNotice());
  EXPECT_EQ(Storage::TakeSetAsideNotice(), asideName);
  EXPECT_EQ(Storage::TakeSetAsideNotice(), "");
  Storage::Close();
  Storage::Open(dir_.path().string(), FixedNow());
  EXPECT_FALSE(Storage::HasSetAsideNotice());
  SecurePrefs::Init(kPass, kSalt);
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", 10), 3);
  Storage::Close();
  EXPECT_EQ(IntegrityCheck(dir_.db()), "ok");
}

void Overwrite(const std::filesystem::path& db, size_t offset, const std::string& bytes) {
  std::string all = ReadBytes(db);
  ASSERT_LE(offset + bytes.size(), all.size());
  all.replace(offset, bytes.size(), bytes);
  WriteBytes(db, all);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFileTest,
    ::testing::Values(FileDamage{"NotADatabase",
                                 [](const auto& db) { WriteBytes(db, "these are not the settings you are looking for"); }},
                      FileDamage{"HeaderWiped", [](const auto& db) { Overwrite(db, 0, std::string(100, '\0')); }},
                      FileDamage{"PageScrambled",
                                 [](const auto& db) { Overwrite(db, 4096 + 8, std::string(3000, '\xa5')); }},
                      FileDamage{"Emptied", [](const auto& db) { std::filesystem::resize_file(db, 0); }},
                      FileDamage{"Foreign",
                                 [](const auto& db) {
                                   std::filesystem::remove(db);
                                   sqlite3* other = nullptr;
                                   sqlite3_open(db.c_str(), &other);
                                   sqlite3_exec(other, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('x')",
                                                nullptr, nullptr, nullptr);
                                   sqlite3_close(other);
                                 }},
                      FileDamage{"Truncated",
                                 [](const auto& db) {
                                   std::filesystem::resize_file(db, std::filesystem::file_size(db) / 2);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, SetAsideFilesAreNeverOverwritten) {
  for (int round = 1; round <= 3; ++round) {
    WriteBytes(dir_.db(), "garbage " + std::to_string(round));
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    EXPECT_TRUE(store->Durable());
  }
  const std::string base = "settings.db.damaged-20240102-030405";
  EXPECT_EQ(ReadBytes(dir_.path() / base), "garbage 1");
  EXPECT_EQ(ReadBytes(dir_.path() / (base + "-2")), "garbage 2");
  EXPECT_EQ(ReadBytes(dir_.path() / (base + "-3")), "garbage 3");
}

TEST_F(StorageTest, TheLogOfADamagedFileGoesAsideWithItUntouched) {
  const auto wal = dir_.path() / "settings.db-wal";
  std::string walBytes;
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->SetInt("in_the_log", 1);
    walBytes = ReadBytes(wal);  // copied while the store is open: the log still holds the write
  }
  ASSERT_FALSE(walBytes.empty());
  Overwrite(dir_.db(), 0, std::string(16, 'x'));
  WriteBytes(wal, walBytes);
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  ASSERT_TRUE(store->Durable());
  EXPECT_FALSE(store->HasKey("in_the_log"));
  EXPECT_TRUE(ReadBytes(dir_.path() / "settings.db.damaged-20240102-030405-wal") == walBytes);
  store->SetInt("fresh", 1);
  store.reset();
  EXPECT_EQ(IntegrityCheck(dir_.db()), "ok");
}

}  // namespace
}  // namespace jp::test
