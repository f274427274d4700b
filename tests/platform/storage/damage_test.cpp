// Damaged protected values and damaged database files.
#include <chrono>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "platform/storage/prefs.h"
#include "platform/storage/protection.h"
#include "platform/storage/settings_store.h"
#include "platform/storage/settings_file.h"
#include "test_util.h"

namespace jp::test {
namespace {

// The stores and the direct SQL below must share this pair: row ids are derived from it, so
// another pair would look for rows that are not there.
constexpr const char* kPass = "gravel wind under quiet harbors";
constexpr const char* kSalt = "mint seven blue kites";

// The sealed value stored for a protected key, read and written behind the store's back.
std::string SealedValue(const std::filesystem::path& db, std::string_view key) {
  // Rows are found by a derived id, not by the key's name; a Protection built from the same pair
  // gives the id the store used.
  const std::string id = storage_detail::Protection(kPass, kSalt).IdOf(key);
  sqlite3* conn = nullptr;
  sqlite3_open(db.c_str(), &conn);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(conn, "SELECT value FROM protected WHERE id = ?1", -1, &s, nullptr);
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so id has to live until the
  // statement is done with it.
  sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
  std::string out;
  // The bytes are copied out before finalize, which ends the life of the column's memory. A key
  // with no row gives an empty string.
  if (sqlite3_step(s) == SQLITE_ROW)
    out.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(conn);
  return out;
}

// Puts raw bytes in place of a key's sealed value without going through the store, so nothing
// seals or checks them on the way in. The store should be closed first.
void ReplaceSealedValue(const std::filesystem::path& db, std::string_view key, const std::string& value) {
  const std::string id = storage_detail::Protection(kPass, kSalt).IdOf(key);
  sqlite3* conn = nullptr;
  sqlite3_open(db.c_str(), &conn);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(conn, "UPDATE protected SET value = ?2 WHERE id = ?1", -1, &s, nullptr);
  sqlite3_bind_blob(s, 1, id.data(), int(id.size()), SQLITE_STATIC);
  sqlite3_bind_blob(s, 2, value.data(), int(value.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  // An UPDATE that matches no row also ends in SQLITE_DONE; the count of changed rows proves that
  // the damage really landed.
  EXPECT_EQ(sqlite3_changes(conn), 1);
  sqlite3_finalize(s);
  sqlite3_close(conn);
}

// One way to spoil a sealed value. The name also becomes the suffix of the generated test, so it
// must be unique and made of characters allowed in a test name.
struct ValueDamage {
  const char* name;
  // The new stored value of "numTickets", from its own and that of "numVidas".
  std::function<std::string(std::string own, const std::string& numVidas)> apply;
};

class DamagedValueTest : public StorageTest, public ::testing::WithParamInterface<ValueDamage> {};

// Saved values the damaged one sits among, and a file where "numTickets" (42) then fails its check.
const std::map<std::string, int> kOthers = {{"numVidas", 7}, {"tUltimaRecarga", 1700000000}, {"tuto_topos", 1}};

// Saves 42 through a real store, closes it, and only then spoils the row. Closing leaves a good
// copy that still holds 42, which one of the tests below drops and the other restores from. It
// returns void because ASSERT_EQ can only be used in such a function.
void DamageTickets(const std::filesystem::path& dir, const std::filesystem::path& db, const ValueDamage& damage) {
  {
    auto store = SettingsStore::Open(dir, FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 42);
    for (const auto& [k, v] : kOthers) store->SetProtectedInt(k, v);
    store->SetInt("record_topos", 77);
  }
  ReplaceSealedValue(db, "numTickets", damage.apply(SealedValue(db, "numTickets"), SealedValue(db, "numVidas")));
  ASSERT_EQ(IntegrityCheck(db), "ok");  // the file is sound: only the value is wrong
}

TEST_P(DamagedValueTest, WithoutAGoodCopyReadsAsAbsentWithTheNoticeAndLeavesTheOthersAlone) {
  DamageTickets(dir_.path(), dir_.db(), GetParam());
  // With no good copy left there is nothing to restore from, so the damaged value has to read as
  // absent.
  storage_detail::DropGoodCopies(dir_.db());
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  // Two different defaults both come back, which shows that the key counts as absent and that no
  // leftover number is returned. Two reads still log the damage once.
  EXPECT_EQ(store->GetProtectedInt("numTickets", -1), -1);
  EXPECT_EQ(store->GetProtectedInt("numTickets", -2), -2);
  EXPECT_EQ(LogCount("'numTickets' is damaged"), 1);
  EXPECT_EQ(store->PendingNoticeKind(), "value_damaged");
  for (const auto& [k, v] : kOthers) EXPECT_EQ(store->GetProtectedInt(k, -1), v) << k;
  EXPECT_EQ(store->GetInt("record_topos", 0), 77);
  EXPECT_EQ(store->ReadProtected().values.count("numTickets"), 0u);
  EXPECT_EQ(store->ReadProtected().unreadable, 1);
  EXPECT_FALSE(store->KeepGoodCopy()) << "a file with a damaged value never becomes a good copy";

  // Writing the key again heals it.
  store->SetProtectedInt("numTickets", 5);
  // Closing and reopening makes the next reads come from disk, not from anything the first store
  // still held in memory.
  store.reset();
  auto healed = SettingsStore::Open(dir_.path(), FixedNow());
  healed->InitProtected(kPass, kSalt);
  EXPECT_EQ(healed->GetProtectedInt("numTickets", -1), 5);
  EXPECT_EQ(healed->ReadProtected().unreadable, 0);
}

TEST_P(DamagedValueTest, ComesBackFromTheNewestGoodCopyWithTheNotice) {
  DamageTickets(dir_.path(), dir_.db(), GetParam());
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  // The good copies are still in place here, so the read gives the saved 42 instead of the
  // default, and the notice names the copy it came from.
  EXPECT_EQ(store->GetProtectedInt("numTickets", -1), 42);
  EXPECT_EQ(store->PendingNoticeKind(), "value_restored");
  EXPECT_EQ(store->PendingSetAsideNotice(), "settings.db.good-1");
  for (const auto& [k, v] : kOthers) EXPECT_EQ(store->GetProtectedInt(k, -1), v) << k;
  // Builds on the restored number, 42 + 3 = 45. Reading 45 after a reopen shows that the repaired
  // value was saved and can be built upon like one that was never damaged.
  store->SetProtectedInt("numTickets", store->GetProtectedInt("numTickets", 0) + 3);  // a game's tickets
  store.reset();
  auto reopened = SettingsStore::Open(dir_.path(), FixedNow());
  reopened->InitProtected(kPass, kSalt);
  EXPECT_EQ(reopened->GetProtectedInt("numTickets", -1), 45);
  EXPECT_EQ(reopened->ReadProtected().unreadable, 0);
}

// Changes the lowest bit of one byte. XOR with 1 can never leave the byte as it was, and at()
// throws on an index past the end instead of writing there.
std::string Flip(std::string v, size_t at) {
  v.at(at) ^= 0x01;
  return v;
}

// The kinds cover a single changed bit at the start, inside and at the end, a wrong length in both
// directions, and values that are well formed but do not belong. SwappedFromAnotherKey stores the
// intact sealed value of numVidas under numTickets, so a seal must hold only for the key it was
// made for; otherwise the read would give 7.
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
                      // Right key and right number, sealed under a different phrase: it must be
                      // refused although it would hold the expected 42.
                      return storage_detail::Protection("another phrase", kSalt).SealValue("numTickets", 42);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// One way to spoil a whole database file. It gets the path after the store has closed, so no open
// connection sees the change happen.
struct FileDamage {
  const char* name;
  std::function<void(const std::filesystem::path& db)> apply;
};

class DamagedFileTest : public StorageTest, public ::testing::WithParamInterface<FileDamage> {};

// Writes 200 strings of 100 characters, at least 20000 bytes, so that the file is long enough for
// damage well past its first 4096 bytes. The store closes on return, which leaves a good copy
// behind.
void WriteSomeSettings(const std::filesystem::path& dir) {
  auto store = SettingsStore::Open(dir, FixedNow());
  store->InitProtected(kPass, kSalt);
  for (int i = 0; i < 200; ++i) store->SetString("filler_" + std::to_string(i), std::string(100, 'a' + i % 26));
  store->SetProtectedInt("numTickets", 42);
}

TEST_P(DamagedFileTest, IsSetAsideUntouchedAndTheLastGoodCopyComesBack) {
  WriteSomeSettings(dir_.path());
  GetParam().apply(dir_.db());
  // Read before the store opens, because opening moves the damaged file aside; these bytes are
  // what the file set aside must still hold.
  const std::string damagedBytes = ReadBytes(dir_.db());
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  ASSERT_TRUE(store->Durable());
  EXPECT_EQ(LogCount("kept as settings.db.damaged-20240102-030405 and the last good copy"), 1);
  EXPECT_TRUE(ReadBytes(dir_.path() / "settings.db.damaged-20240102-030405") == damagedBytes);
  // The 200 fillers are back; numTickets is protected and does not count among the plain values.
  EXPECT_EQ(store->PlainValues().size(), 200u);
  store->InitProtected(kPass, kSalt);
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 42);
  EXPECT_EQ(store->PendingSetAsideNotice(), "settings.db.damaged-20240102-030405");
}

TEST_P(DamagedFileTest, WithoutAGoodCopyIsSetAsideUntouchedAndAFreshStoreStarts) {
  WriteSomeSettings(dir_.path());
  GetParam().apply(dir_.db());
  // Removes both good copies, so opening can only set the file aside and begin with an empty
  // store.
  for (const char* copy : {"settings.db.good-1", "settings.db.good-2"}) std::filesystem::remove(dir_.path() / copy);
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
    // A value written to the fresh store, read back at the end through SecurePrefs with a default
    // of 10, so that 3 can only come from disk.
    store->SetProtectedInt("numVidas", 3);
  }
  // The notice waits for the player across a restart, then is given once.
  Storage::Open(dir_.path().string(), FixedNow());
  EXPECT_TRUE(Storage::HasSetAsideNotice());
  EXPECT_EQ(Storage::TakeSetAsideNotice(), asideName);
  EXPECT_EQ(Storage::TakeSetAsideNotice(), "");
  Storage::Close();
  // Opened once more after the notice was taken: that it was given has to be remembered on disk,
  // not just in the running process.
  Storage::Open(dir_.path().string(), FixedNow());
  EXPECT_FALSE(Storage::HasSetAsideNotice());
  SecurePrefs::Init(kPass, kSalt);
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", 10), 3);
  Storage::Close();
  EXPECT_EQ(IntegrityCheck(dir_.db()), "ok");
}

// Replaces bytes in place and keeps the file's length. The range must lie inside the file, or the
// assertion returns before anything is written; PageScrambled, for one, needs 4096 + 8 + 3000 =
// 7104 bytes.
void Overwrite(const std::filesystem::path& db, size_t offset, const std::string& bytes) {
  std::string all = ReadBytes(db);
  ASSERT_LE(offset + bytes.size(), all.size());
  all.replace(offset, bytes.size(), bytes);
  WriteBytes(db, all);
}

// Some of these still look fine to SQLite: it takes an empty file for a new database, and Foreign
// is a sound database with someone else's table. The store must turn them down itself.
// PageScrambled leaves the first 4096 bytes alone, so the file header is intact and the damage
// lies further in.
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
                                   // The old file has to go first, so that sqlite3_open creates a
                                   // new database instead of opening the settings.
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

// The clock is fixed, so all three rounds ask for the same name; the later files must get -2 and
// -3 instead of replacing the first.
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
  // Wipes only the 16 bytes that mark a file as an SQLite database. The log saved above is then
  // laid beside it, as closing the store has already dealt with the real one.
  Overwrite(dir_.db(), 0, std::string(16, 'x'));
  WriteBytes(wal, walBytes);
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  ASSERT_TRUE(store->Durable());
  EXPECT_TRUE(store->HasKey("in_the_log")) << "restored from the good copy written when the store closed";
  EXPECT_TRUE(ReadBytes(dir_.path() / "settings.db.damaged-20240102-030405-wal") == walBytes);
  store->SetInt("fresh", 1);
  store.reset();
  EXPECT_EQ(IntegrityCheck(dir_.db()), "ok");
}

}  // namespace
}  // namespace jp::test

namespace jp::test {
namespace {

// The files of a game killed while it ran: copied while its store is open, after its last write.
void KilledWithTicketsAndLives(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The store stays open until the function returns, so the copies are taken before closing can
  // tidy up the log or write a new good copy. Files that do not exist at that moment are skipped.
  auto store = SettingsStore::Open(from, FixedNow());
  store->InitProtected(kPass, kSalt);
  store->SetProtectedInt("numTickets", 7);
  store->SetProtectedInt("numVidas", 9);
  std::filesystem::create_directories(to);
  for (const char* f : {"settings.db", "settings.db-wal", "settings.db.good-1", "settings.db.good-2"})
    if (std::filesystem::exists(from / f)) std::filesystem::copy_file(from / f, to / f);
}

struct LogDamage {
  const char* name;
  std::function<void(const std::filesystem::path& wal)> apply;
};

class DamagedLogTest : public StorageTest, public ::testing::WithParamInterface<LogDamage> {};

// Opens the files of a killed game after spoiling the log. The values must then come from
// settings.db or a good copy, so a committed write may not depend on the log alone. The defaults,
// 0 and 10, differ from the saved 7 and 9, so a lost value would show.
TEST_P(DamagedLogTest, AfterAKillLosesNoCommittedValue) {
  const auto dir = dir_.path() / "killed";
  KilledWithTicketsAndLives(dir_.path() / "running", dir);
  if (std::filesystem::exists(dir / "settings.db-wal")) GetParam().apply(dir / "settings.db-wal");
  auto store = SettingsStore::Open(dir, FixedNow());
  ASSERT_TRUE(store->Durable());
  store->InitProtected(kPass, kSalt);
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 7);
  EXPECT_EQ(store->GetProtectedInt("numVidas", 10), 9);
  EXPECT_EQ(IntegrityCheck(dir / "settings.db"), "ok");
}

// Truncated keeps 100 bytes: the log's 32-byte header, one 24-byte frame header and 44 bytes of
// page, so not even one frame is whole.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedLogTest,
    ::testing::Values(LogDamage{"Truncated", [](const auto& wal) { std::filesystem::resize_file(wal, 100); }},
                      LogDamage{"Zeroed",
                                [](const auto& wal) {
                                  WriteBytes(wal, std::string(std::filesystem::file_size(wal), '\0'));
                                }},
                      LogDamage{"Flipped",
                                [](const auto& wal) {
                                  std::string b = ReadBytes(wal);
                                  // Starts after the 32-byte log header, which stays valid, and
                                  // changes every 97th byte, so the damage is spread over the
                                  // frames.
                                  for (size_t i = 32; i < b.size(); i += 97) b[i] = char(b[i] ^ 0x5a);
                                  WriteBytes(wal, b);
                                }},
                      LogDamage{"Deleted", [](const auto& wal) { std::filesystem::remove(wal); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, AFileThatWentBackBehindItsGoodCopyIsSetAsideAndTheCopyRestored) {
  const auto old = dir_.path() / "old.db";
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 3);
  }
  // Taken with the store closed, so this single file holds the complete earlier state, with 3
  // tickets.
  std::filesystem::copy_file(dir_.db(), old);
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 30);
  }
  // The old file is sound in itself; only comparison with the newer good copy, which holds 30, can
  // show that it is behind.
  std::filesystem::copy_file(old, dir_.db(), std::filesystem::copy_options::overwrite_existing);
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 30);
  EXPECT_EQ(LogCount("went back"), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "settings.db.damaged-20240102-030405"));
}

}  // namespace
}  // namespace jp::test

namespace jp::test {
namespace {

TEST_F(StorageTest, ASaveLockedByAnotherProcessShowsItsRealValuesAndIsWrittenOnceFree) {
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 7);
    store->SetProtectedInt("numVidas", 4);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.db().c_str(), &other), SQLITE_OK);
  // In exclusive locking mode a connection keeps its lock after COMMIT until it closes. The UPDATE
  // changes no data; it is there to make the connection take the write lock.
  sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE meta SET value = value; COMMIT", nullptr,
               nullptr, nullptr);
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  auto clock = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // The store reads time through this reference, so moving the local clock moves its retry timer
  // without any sleeping.
  store->SetRetryClock([&] { return clock; });
  store->InitProtected(kPass, kSalt);
  // The lock must not make the save look empty: the real 7 and 4 come back, not the defaults 0 and
  // 10.
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 7);
  EXPECT_EQ(store->GetProtectedInt("numVidas", 10), 4);
  EXPECT_EQ(store->PendingNoticeKind(), "readonly");
  EXPECT_EQ(LogCount("keeps trying to write"), 1);
  store->SetProtectedInt("numTickets", 8);  // cannot be written yet
  sqlite3_close(other);
  clock += std::chrono::milliseconds(2900);  // too soon for the next try
  store->RetryPending();
  EXPECT_EQ(LogCount("can be written again"), 0);
  // Now 2900 + 200 = 3100 ms have passed, and a retry is due. The next write sets it off by
  // itself, without a call to RetryPending.
  clock += std::chrono::milliseconds(200);
  store->SetProtectedInt("numVidas", 5);
  EXPECT_EQ(LogCount("can be written again"), 1);
  store.reset();
  auto reopened = SettingsStore::Open(dir_.path(), FixedNow());
  reopened->InitProtected(kPass, kSalt);
  // The 8 set while the file was locked was kept and written together with the later 5.
  EXPECT_EQ(reopened->GetProtectedInt("numTickets", 0), 8);
  EXPECT_EQ(reopened->GetProtectedInt("numVidas", 10), 5);
}

}  // namespace
}  // namespace jp::test
