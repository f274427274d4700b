// Plain and protected settings: persistence, the pass-phrase pair, failed writes, the facade.
#include "platform/storage/settings_store.h"

#include "platform/storage/prefs.h"
#include "test_util.h"

namespace jp::test {
namespace {

// This pair must stay equal to the built-in one, which FacadeUsesTheOpenStore checks. The near
// misses further down are spelled after it.
constexpr const char* kPass = "gravel wind under quiet harbors";
constexpr const char* kSalt = "mint seven blue kites";

using SettingsStoreTest = StorageTest;

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
  {
    // The inner block closes this store, so the second half can get its values only from the file.
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    ASSERT_TRUE(store->Durable());
    store->SetInt("record_topos", 120);
    store->SetString("PP_language", "ES");
    store->SetInt("gone", 1);
    store->DeleteKey("gone");
    store->SetString("kind", "text");
    store->SetInt("kind", 5);  // a key holds one value, of the kind last written
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 42);
    store->SetProtectedInt("numVidas", -3);
    store->SetProtectedInt("numVidas", 9);
  }
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  EXPECT_EQ(store->GetInt("record_topos", 0), 120);
  EXPECT_EQ(store->GetString("PP_language", "EN"), "ES");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetInt("kind", 0), 5);
  // A read of the wrong kind gives the caller's default, in both directions: "kind" now holds an
  // int and PP_language a string.
  EXPECT_EQ(store->GetString("kind", "none"), "none");
  EXPECT_EQ(store->GetInt("PP_language", -1), -1);
  store->InitProtected(kPass, kSalt);
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 42);
  EXPECT_EQ(store->GetProtectedInt("numVidas", 10), 9);
  EXPECT_EQ(store->GetProtectedInt("tUltimaRecarga", 0), 0);
  // SetUp emptied the log, so this means that ordinary use, including reads of absent keys, logs
  // nothing.
  EXPECT_EQ(Debug::Lines().size(), 0u);
}

TEST_F(SettingsStoreTest, ExtremeIntsRoundTrip) {
  // The directory is kept between rounds, so from the second value on each write also replaces an
  // earlier one. The default 7 used for reading is not in the list and can't pass for a value read
  // back.
  for (int v : {INT32_MIN, -1, 0, 1, INT32_MAX}) {
    {
      auto store = SettingsStore::Open(dir_.path(), FixedNow());
      store->InitProtected(kPass, kSalt);
      store->SetInt("plain", v);
      store->SetProtectedInt("secure", v);
    }
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    EXPECT_EQ(store->GetInt("plain", 7), v);
    EXPECT_EQ(store->GetProtectedInt("secure", 7), v);
  }
}

TEST_F(SettingsStoreTest, AValueAKeyAlreadyHoldsCostsNoCommit) {
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  store->SetInt("rate", 1);
  store->SetString("PP_language", "ES");
  store->SetProtectedInt("numVidas", 7);
  store->SetProtectedInt64("tUltimaRecarga", 1704067200);
  const long long commits = store->CommitCount();
  // One commit for each of the four first writes; opening the store and setting the pair add none
  // to the count.
  EXPECT_EQ(commits, 4);
  for (int i = 0; i < 50; ++i) {
    store->SetInt("rate", 1);
    store->SetString("PP_language", "ES");
    store->SetProtectedInt("numVidas", 7);
    store->SetProtectedInt64("tUltimaRecarga", 1704067200);
    // Deleting an absent key and saving with nothing pending must be free as well.
    store->DeleteKey("never_set");
    EXPECT_TRUE(store->Save());
  }
  EXPECT_EQ(store->CommitCount(), commits);
  // A change is still written at once.
  store->SetProtectedInt("numVidas", 8);
  store->SetInt("rate", 0);
  // Two changed values, two commits: the count goes from 4 to 6.
  EXPECT_EQ(store->CommitCount(), commits + 2);
}

TEST_F(SettingsStoreTest, ProtectedValuesPast32BitsRoundTripAnd32BitOnesReadAsSaved) {
  // 2147483648 is already one more than INT32_MAX. The LL suffix keeps the sum in 64 bits, where
  // it comes to 2147570048.
  const long long after2038 = 2147483648LL + 86400;  // 2038-01-20
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("today", 1704067200);  // saved the way every value was before
    store->SetProtectedInt64("later", after2038);
    // Below INT32_MIN, so both the sign and the upper half of the value must survive.
    store->SetProtectedInt64("far", -5000000000LL);
  }
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  EXPECT_EQ(store->GetProtectedInt64("today", 0), 1704067200);
  // 1704067200 still fits in 32 bits, so both readers return it, whichever width it was saved
  // with.
  EXPECT_EQ(store->GetProtectedInt("today", 0), 1704067200);
  EXPECT_EQ(store->GetProtectedInt64("later", 0), after2038);
  EXPECT_EQ(store->GetProtectedInt64("far", 0), -5000000000LL);
  EXPECT_EQ(store->GetProtectedInt("later", -1), -1);  // too wide for an int: absent to the int reader
  // Called without a pair, ReadProtected uses the one given to InitProtected. It returns the wide
  // value in full and doesn't count it as unreadable.
  EXPECT_EQ(store->ReadProtected().values.at("later"), after2038);
  EXPECT_EQ(store->ReadProtected().unreadable, 0);
}

TEST_F(SettingsStoreTest, ProtectedValuesReadBackOnlyUnderTheSamePair) {
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    store->SetProtectedInt("numTickets", 42);
  }
  struct Pair {
    const char* pass;
    const char* salt;
  };
  // One character missing from either half is enough to make the value absent. Swapping the halves
  // does so too, so the two are not interchangeable.
  for (Pair other : {Pair{"gravel wind under quiet harbor", kSalt}, Pair{kPass, "mint seven blue kite"},
                     Pair{kSalt, kPass}, Pair{"", ""}}) {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(other.pass, other.salt);
    // The rounds share one file, so this also shows that the 1 written under an earlier pair stays
    // hidden from the next.
    EXPECT_EQ(store->GetProtectedInt("numTickets", -1), -1) << other.pass << " / " << other.salt;
    store->SetProtectedInt("numTickets", 1);  // a value of the other pair lives beside, not over, ours
    EXPECT_EQ(store->GetProtectedInt("numTickets", -1), 1);
  }
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  // Still 42 after four other pairs wrote the same name.
  EXPECT_EQ(store->GetProtectedInt("numTickets", -1), 42);
  EXPECT_EQ(LogCount("damaged"), 0);  // another pair's value is absent, not damage
}

TEST_F(SettingsStoreTest, ProtectedNamesAndValuesNeverAppearInTheFile) {
  {
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    // 0x5a is the letter Z in ASCII, so this int stored unencrypted would show as ZZZZ in either
    // byte order.
    store->SetProtectedInt("numTickets", 0x5a5a5a5a);
    store->SetProtectedInt("peluche_12", 1);
    store->SetInt("record_dardos", 3);
  }
  // Recent writes may be only in the write-ahead log, so both files are searched. If closing the
  // store removed the log, ReadBytes gives an empty string for it.
  const std::string bytes = ReadBytes(dir_.db()) + ReadBytes(dir_.path() / "settings.db-wal");
  // A plain key must be found, or the searches below could pass on the wrong or an empty file.
  EXPECT_NE(bytes.find("record_dardos"), std::string::npos);
  for (const std::string secret : {"numTickets", "peluche_12", "ZZZZ", "gravel", "kites"})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
}

TEST_F(SettingsStoreTest, AFailedWriteIsLoggedAndDamagesNothing) {
  auto store = SettingsStore::Open(dir_.path(), FixedNow());
  store->InitProtected(kPass, kSalt);
  store->SetInt("record_boxeo", 10);
  store->SetProtectedInt("numTickets", 5);
  store->LimitPagesForTesting(1);  // as if the disk were full
  // 64 KiB is far more than the space left in the pages already there, so this write needs new
  // ones and fails.
  const std::string big(64 * 1024, 'x');
  store->SetString("big", big);
  // After the first failure these small writes also stay in memory, as the old values on disk show
  // below. One log line stands for all three.
  store->SetProtectedInt("numTickets", 6);
  store->SetInt("record_boxeo", 11);
  EXPECT_EQ(LogCount("could not be written"), 1);
  EXPECT_FALSE(store->Save());
  // The run goes on with the values it set.
  EXPECT_EQ(store->GetString("big", ""), big);
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 6);
  {
    std::string why;
    // A second connection sees only what was committed, while the first store still answers with
    // the newer values.
    auto onDisk = SettingsStore::OpenExisting(dir_.db(), why);
    ASSERT_TRUE(onDisk) << why;
    EXPECT_EQ(onDisk->GetInt("record_boxeo", 0), 10);
    EXPECT_FALSE(onDisk->HasKey("big"));
    EXPECT_EQ(onDisk->ReadProtected(kPass, kSalt).values.at("numTickets"), 5);
  }
  store->LimitPagesForTesting(1 << 30);  // space again: the next save writes everything
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(LogCount("written again"), 1);
  // Closing the store makes the next checks read the file and not the values held in memory.
  store.reset();
  auto reopened = SettingsStore::Open(dir_.path(), FixedNow());
  reopened->InitProtected(kPass, kSalt);
  EXPECT_EQ(reopened->GetString("big", ""), big);
  EXPECT_EQ(reopened->GetInt("record_boxeo", 0), 11);
  EXPECT_EQ(reopened->GetProtectedInt("numTickets", 0), 6);
  EXPECT_EQ(IntegrityCheck(dir_.db()), "ok");
}

TEST_F(SettingsStoreTest, AnUnreachableDirectoryKeepsTheRunGoingInMemory) {
  // No directory can be made below a regular file, whatever rights the tests run with; a directory
  // without write permission would not stop a privileged user.
  const auto blocker = dir_.path() / "not_a_dir";
  WriteBytes(blocker, "a file where the data directory should be");
  auto store = SettingsStore::Open(blocker / "sub", FixedNow());
  EXPECT_FALSE(store->Durable());
  store->SetInt("a", 1);
  EXPECT_EQ(store->GetInt("a", 0), 1);
  // The values work for this run, but Save reports that they won't outlast it.
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(LogCount("memory only"), 1);
  EXPECT_EQ(ReadBytes(blocker), "a file where the data directory should be");
}

TEST_F(SettingsStoreTest, FacadeUsesTheOpenStore) {
  // Prefs and SecurePrefs take no store; they act on the one that Storage has open. The protected
  // pair is given again after each opening.
  Storage::Open(dir_.path().string(), FixedNow());
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  EXPECT_EQ(Prefs::GetInt("partidas_jugadas"), 0);
  Prefs::SetInt("partidas_jugadas", 3);
  Prefs::SetString("PP_language", "FR");
  SecurePrefs::SetInt("numVidas", 4);
  EXPECT_TRUE(Prefs::Save());
  Storage::Close();
  EXPECT_FALSE(Storage::IsOpen());

  Storage::Open(dir_.path().string(), FixedNow());
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  EXPECT_EQ(Prefs::GetInt("partidas_jugadas"), 3);
  EXPECT_TRUE(Prefs::HasKey("PP_language"));
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", 10), 4);
  // An ordinary reopening must not tell the player that a damaged file was put away.
  EXPECT_FALSE(Storage::HasSetAsideNotice());
  Storage::Close();

  // The built-in pair is the one the game has always shipped with.
  EXPECT_EQ(Storage::BuildPassPhrase(), kPass);
  EXPECT_EQ(Storage::BuildSalt(), kSalt);

  Storage::OpenInMemory();
  SecurePrefs::Init(kPass, kSalt);
  // The file in the scratch directory holds 4 for this key, so the default 10 shows that the
  // memory store starts empty.
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", 10), 10);
  SecurePrefs::SetInt("numVidas", 1);
  EXPECT_EQ(SecurePrefs::GetInt("numVidas", 10), 1);
  // A store opened in memory on purpose saves successfully, unlike one that fell back to memory
  // because its directory was unreachable.
  EXPECT_TRUE(SecurePrefs::Save());
  Storage::Close();
}

TEST_F(SettingsStoreTest, UsingTheProtectedStoreBeforeInitIsAProgrammerError) {
  auto store = SettingsStore::OpenInMemory();
  // The statement runs in a child process, which must die with "InitProtected" in its error
  // output; the test process itself goes on.
  EXPECT_DEATH(store->GetProtectedInt("numVidas", 10), "InitProtected");
}

}  // namespace
}  // namespace jp::test
