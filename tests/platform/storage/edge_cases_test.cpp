// The saved game at its edges: a lock held elsewhere, two running copies, a full disk, files and
// folders the player may not write or read, a kill after a finished game. In every case either
// nothing is lost or the player is told.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/storage/settings_file.h"
#include "platform/storage/settings_store.h"
#include "test_util.h"

namespace jp::test {
namespace {

constexpr const char* kPass = "gravel wind under quiet harbors";
constexpr const char* kSalt = "mint seven blue kites";

// Each store gets the same pass phrase and salt, so a value written by one reads back in the next,
// in the forked children too. The store closes with its pointer: a temporary, as in
// OpenStore(...)->Set..., has closed the folder by the end of its statement.
std::unique_ptr<SettingsStore> OpenStore(const std::filesystem::path& dir) {
  auto store = SettingsStore::Open(dir, FixedNow());
  store->InitProtected(kPass, kSalt);
  return store;
}

// The default of -1 tells a missing value from a saved 0.
int Tickets(const std::filesystem::path& dir) { return OpenStore(dir)->GetProtectedInt("numTickets", -1); }

// Every notice a store has for the player, taken in order.
std::vector<std::string> TakeNotices(SettingsStore& store) {
  std::vector<std::string> kinds;
  // The kind is read before the notice is taken, since taking it moves the store on to the next
  // one. The store's list is empty afterwards, so a later call gives only newer notices.
  while (!store.PendingSetAsideNotice().empty()) {
    kinds.push_back(store.PendingNoticeKind());
    store.TakeSetAsideNotice();
  }
  return kinds;
}

using Clock = std::chrono::steady_clock;

TEST_F(StorageTest, ALockHeldElsewhereCostsASaveNoWaitAndTheSaveIsWrittenOnceItIsFree) {
  OpenStore(dir_.path())->SetProtectedInt("numTickets", 7);
  auto store = OpenStore(dir_.path());
  // The store reads its retry time from this variable by reference, so a test makes a retry due by
  // adding to it and never has to sleep.
  Clock::time_point clock = Clock::time_point{} + std::chrono::hours(1);
  store->SetRetryClock([&] { return clock; });
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.db().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would take none until
  // its first write. It stays held until the COMMIT below, so all sixteen saves meet it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Clock::duration longest{};
  for (int i = 1; i <= 16; ++i) {
    const auto start = Clock::now();
    // The last save asks for 7 + 16 = 23, the number expected after the lock is gone.
    store->SetProtectedInt("numTickets", 7 + i);
    longest = std::max(longest, Clock::now() - start);
  }
  // Measured, not asserted (bench/ holds the speed figures): before, each of these saves waited 2 s.
  std::printf("longest save under a held lock: %.1f ms\n", std::chrono::duration<double, std::milli>(longest).count());
  EXPECT_EQ(TakeNotices(*store), std::vector<std::string>{"readonly"}) << "told once, not once a save";
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  clock += std::chrono::seconds(3);
  store->RetryPending();  // a frame, with no save of its own
  EXPECT_EQ(LogCount("are being written again"), 1);
  // Closed first, because Tickets opens a store of its own and would otherwise be a second running
  // copy.
  store.reset();
  EXPECT_EQ(Tickets(dir_.path()), 23);
}

TEST_F(StorageTest, ASecondRunningCopyShowsTheSavedGameWritesNothingAndSaysSo) {
  auto first = OpenStore(dir_.path());
  first->SetProtectedInt("numTickets", 261);
  auto second = OpenStore(dir_.path());
  EXPECT_EQ(second->GetProtectedInt("numTickets", -1), 261);
  EXPECT_FALSE(second->Durable());
  EXPECT_EQ(TakeNotices(*second), std::vector<std::string>{"copy_running"});
  second->SetProtectedInt("numTickets", 0);
  // This key is what proves the second copy wrote nothing. A stray 0 in numTickets would be hidden
  // by the first copy's later save of 262, but the first copy never writes record_dardos.
  second->SetInt("record_dardos", 1);
  second.reset();
  first->SetProtectedInt("numTickets", 262);
  EXPECT_TRUE(TakeNotices(*first).empty());
  first.reset();
  auto after = OpenStore(dir_.path());
  EXPECT_EQ(after->GetProtectedInt("numTickets", -1), 262);
  EXPECT_FALSE(after->HasKey("record_dardos"));
  EXPECT_TRUE(after->Durable()) << "the folder is free again once the first copy closed";
}

TEST_F(StorageTest, AFullDiskIsToldOnceOverwritesNothingGoodAndIsWrittenOnceThereIsRoom) {
  auto store = OpenStore(dir_.path());
  store->SetProtectedInt("numTickets", 40);
  // Asserted because ReadBytes gives an empty string for a missing file: without a copy, the
  // comparison below would hold between two empty strings.
  ASSERT_TRUE(store->KeepGoodCopy());
  const std::string goodBefore = ReadBytes(storage_detail::GoodCopyPath(dir_.db(), 1));
  Clock::time_point clock = Clock::time_point{} + std::chrono::hours(1);
  store->SetRetryClock([&] { return clock; });
  // A cap on the file's pages stands for the full disk. The twenty strings below come to 60,000
  // characters, so the file would have to grow to hold them.
  store->LimitPagesForTesting(1);
  for (int i = 0; i < 20; ++i) store->SetString("filler_" + std::to_string(i), std::string(3000, 'x'));
  store->SetProtectedInt("numTickets", 41);
  EXPECT_EQ(TakeNotices(*store), std::vector<std::string>{"readonly"});
  EXPECT_EQ(ReadBytes(storage_detail::GoodCopyPath(dir_.db(), 1)), goodBefore);
  // Raising the cap is the moment when room is freed. Nothing is saved again after it;
  // RetryPending has to write what the store still holds.
  store->LimitPagesForTesting(100000);
  clock += std::chrono::seconds(3);
  store->RetryPending();
  store.reset();
  auto after = OpenStore(dir_.path());
  EXPECT_EQ(after->GetProtectedInt("numTickets", -1), 41);
  // Together with numTickets this shows that the refused saves were kept side by side, not just
  // the latest of them.
  EXPECT_EQ(after->GetString("filler_19", ""), std::string(3000, 'x'));
}

TEST_F(StorageTest, AGoodCopyIsKeptAfterAFinishedGameAndNeverFromAFileThatFailsItsChecks) {
  // A session killed after its second finished game: the damaged file comes back as it was then.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = OpenStore(dir_.path());
    for (int game = 1; game <= 2; ++game) {
      store->SetProtectedInt("numTickets", 10 * game);
      // Kept at 10 and again at 20, so the newest good copy holds 20 while the file goes on to 25.
      store->KeepGoodCopy();
    }
    store->SetProtectedInt("numTickets", 25);  // a game under way
    // _exit runs no destructors, so the store is never closed and gets no chance to copy the 25.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);
  WriteBytes(dir_.db(), "not a database any more");
  // The write-ahead log and its index go too, or SQLite could find the session's last writes
  // there. The good copy is then the one place left to recover from: 20, not 25.
  std::filesystem::remove(dir_.db().string() + "-wal");
  std::filesystem::remove(dir_.db().string() + "-shm");
  {
    auto store = OpenStore(dir_.path());
    EXPECT_EQ(store->GetProtectedInt("numTickets", -1), 20);
    EXPECT_EQ(store->PendingNoticeKind(), "restored");
    ASSERT_TRUE(store->KeepGoodCopy());
    // Behind the store's back the file's value is damaged: it must not become a good copy.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.db().c_str(), &other), SQLITE_OK);
    // Zeros of the same length leave a file that SQLite still reads as sound, so only a check of
    // the protected values themselves can notice the damage.
    ASSERT_EQ(sqlite3_exec(other, "UPDATE protected SET value = zeroblob(length(value))", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::string goodBefore = ReadBytes(storage_detail::GoodCopyPath(dir_.db(), 1));
    EXPECT_FALSE(store->KeepGoodCopy());
    EXPECT_EQ(ReadBytes(storage_detail::GoodCopyPath(dir_.db(), 1)), goodBefore);
  }
  // Nor at close, nor at the next start: the value comes back from the copy.
  auto store = OpenStore(dir_.path());
  EXPECT_EQ(store->GetProtectedInt("numTickets", -1), 20);
  const auto notices = TakeNotices(*store);
  // Searched for, not compared with the whole list, so other notices from the same start do not
  // fail the test.
  EXPECT_NE(std::find(notices.begin(), notices.end(), "value_restored"), notices.end());
}

TEST_F(StorageTest, AFileRenamedIntoPlaceWhileTheGameRunsIsNeitherWrittenOverNorKeptAsAGoodCopy) {
  // This store closes at the end of the statement, which matters because only settings.db is
  // copied below, without any write-ahead log beside it.
  OpenStore(dir_.path() / "other")->SetProtectedInt("numTickets", 99);
  auto store = OpenStore(dir_.path());
  store->SetProtectedInt("numTickets", 5);
  ASSERT_TRUE(store->KeepGoodCopy());
  const std::string goodBefore = ReadBytes(storage_detail::GoodCopyPath(dir_.db(), 1));
  std::filesystem::copy_file(dir_.path() / "other" / "settings.db", dir_.path() / "incoming.db");
  // A rename swaps the name in one step: the running store still has the old file open, while the
  // path now leads to the one holding 99.
  std::filesystem::rename(dir_.path() / "incoming.db", dir_.db());
  store->SetProtectedInt("numTickets", 6);
  EXPECT_FALSE(store->KeepGoodCopy());
  EXPECT_EQ(TakeNotices(*store), std::vector<std::string>{"unsaved"});
  // The good copy is compared after the close, so a copy made while closing would be caught as
  // well.
  store.reset();
  EXPECT_EQ(ReadBytes(storage_detail::GoodCopyPath(dir_.db(), 1)), goodBefore);
  std::string why;
  auto placed = SettingsStore::OpenExisting(dir_.db(), why);
  ASSERT_TRUE(placed) << why;
  EXPECT_EQ(placed->ReadProtected(kPass, kSalt).values.at("numTickets"), 99) << "the file put in place is untouched";
}

// --- as a player who is not root: permissions mean something ---

// The uid and gid of a user that is not root, or nothing when the machine has none (or we are not root).
std::optional<std::pair<uid_t, gid_t>> OtherUser() {
  // Only root can change to another user, so any other caller gets nothing and the tests that need
  // this are skipped. An account with uid 0 is turned down too, since permissions would not bind
  // it.
  if (geteuid() != 0) return std::nullopt;
  const passwd* pw = getpwnam("nobody");
  if (!pw || pw->pw_uid == 0) return std::nullopt;
  return std::make_pair(pw->pw_uid, pw->pw_gid);
}

// Runs body in a child process as that user; body returns 0 when every check held, else the failed
// check's number, which the parent reports.
int AsOtherUser(std::pair<uid_t, gid_t> user, const std::function<int()>& body) {
  // A failed gtest check in the child would not reach the parent's results, so the outcome travels
  // as an exit status: 0 for success, the body's own number for a failed check, 100 if the user
  // could not be changed, 200 if the child did not exit normally.
  const pid_t child = fork();
  if (child == 0) {
    // The groups go first and the uid last: after setuid the process no longer has the right to
    // change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(user.second) != 0 || setuid(user.first) != 0) _exit(100);
    // The body's locals, its store among them, are destroyed when it returns. _exit then skips the
    // test runner's and the fixture's cleanup, which belong to the parent.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

class AsPlayerTest : public StorageTest {
protected:
  void SetUp() override {
    StorageTest::SetUp();
    user_ = OtherUser();
    // A skip here leaves SetUp at once and keeps the test body from running, so the tests may use
    // user_ without checking it.
    if (!user_) GTEST_SKIP() << "needs root and a user 'nobody' to run a check as a player who is not root";
    // The player needs write access to the folder as well as the file, because SQLite creates its
    // journal files beside the database.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    // Written as root, so the files belong to root until a test hands them over with Chown.
    OpenStore(dir_.path())->SetProtectedInt("numTickets", 7);
  }
  void Chown(const std::filesystem::path& p, bool toPlayer) {
    ASSERT_EQ(chown(p.c_str(), toPlayer ? user_->first : 0, toPlayer ? user_->second : 0), 0);
  }
  std::optional<std::pair<uid_t, gid_t>> user_;
};

TEST_F(AsPlayerTest, AFileThePlayerCannotWriteIsToldAndWrittenOnceItCanBe) {
  // The player has to own the file to be allowed the chmod back to 0644 inside the child.
  Chown(dir_.db(), true);
  chmod(dir_.db().c_str(), 0444);
  const int failed = AsOtherUser(*user_, [&] {
    auto store = OpenStore(dir_.path());
    Clock::time_point clock = Clock::time_point{} + std::chrono::hours(1);
    store->SetRetryClock([&] { return clock; });
    if (store->GetProtectedInt("numTickets", -1) != 7) return 1;
    if (TakeNotices(*store) != std::vector<std::string>{"readonly"}) return 2;
    store->SetProtectedInt("numTickets", 8);
    if (chmod(dir_.db().c_str(), 0644) != 0) return 3;
    clock += std::chrono::seconds(3);
    store->RetryPending();
    // The save of 8 made no commit while the file was read-only. The retry makes the first one,
    // and the save of numVidas below goes straight through as the second.
    if (store->CommitCount() != 1 || !store->Durable()) return 4;
    store->SetProtectedInt("numVidas", 5);
    if (store->CommitCount() != 2) return 5;
    return 0;
  });
  ASSERT_EQ(failed, 0);
  auto store = OpenStore(dir_.path());
  EXPECT_EQ(store->GetProtectedInt("numTickets", -1), 8);
  EXPECT_EQ(store->GetProtectedInt("numVidas", -1), 5);
}

TEST_F(AsPlayerTest, AFileOwnedByRootIsShownAndToldAndLeftAlone) {
  // No Chown here: the file stays root's, so the player cannot make it writable and the bytes must
  // match at the end.
  const std::string before = ReadBytes(dir_.db());
  const int failed = AsOtherUser(*user_, [&] {
    auto store = OpenStore(dir_.path());
    if (store->GetProtectedInt("numTickets", -1) != 7) return 1;
    if (TakeNotices(*store) != std::vector<std::string>{"readonly"}) return 2;
    store->SetProtectedInt("numTickets", 8);
    return store->CommitCount() == 0 ? 0 : 3;
  });
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(ReadBytes(dir_.db()), before);
}

TEST_F(AsPlayerTest, ADamagedFileInAFolderThePlayerCanNeitherWriteNorReadStartsFromTheGoodCopyAndSaysSo) {
  // SetUp never calls KeepGoodCopy, so this copy comes from closing its store.
  ASSERT_TRUE(std::filesystem::exists(storage_detail::GoodCopyPath(dir_.db(), 1)));
  for (int n : {1, 2}) Chown(storage_detail::GoodCopyPath(dir_.db(), n), true);
  WriteBytes(dir_.db(), "damaged");
  Chown(dir_.db(), true);
  // With only the execute bits, files can still be opened by a known name, but the folder can't be
  // listed and nothing can be created or renamed in it.
  chmod(dir_.path().c_str(), 0111);
  const int failed = AsOtherUser(*user_, [&] {
    auto store = OpenStore(dir_.path());
    if (store->GetProtectedInt("numTickets", -1) != 7) return 1;
    if (TakeNotices(*store) != std::vector<std::string>{"unsaved"}) return 2;
    return 0;
  });
  // Put back before the assertion, which would leave the test with the folder still closed if it
  // failed.
  chmod(dir_.path().c_str(), 0755);
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(ReadBytes(dir_.db()), "damaged") << "nothing is written over the file";
}

}  // namespace
}  // namespace jp::test
