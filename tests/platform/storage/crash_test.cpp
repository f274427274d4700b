// A process killed while saving never loses a value it was told is saved, and never damages the file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "platform/storage/settings_store.h"
#include "test_util.h"

namespace jp::test {
namespace {

constexpr const char* kPass = "gravel wind under quiet harbors";
constexpr const char* kSalt = "mint seven blue kites";

// Child: counts up from the saved value, telling the parent each value once its saves returned.
[[noreturn]] void SaveForever(const std::filesystem::path& dir, int ackFd) {
  auto store = SettingsStore::Open(dir, FixedNow());
  store->InitProtected(kPass, kSalt);
  // Carries on from the saved value, so the numbers keep rising from round to round.
  for (int i = store->GetInt("counter", 0) + 1;; ++i) {
    store->SetInt("counter", i);
    store->SetProtectedInt("numTickets", i);
    store->SetString("note", "value " + std::to_string(i));
    // Sent only after all three saves have returned, so a number the parent reads stands for
    // values already saved.
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

TEST_F(StorageTest, KilledAtRandomPointsDuringSavesReopensWithTheLastOrNextValue) {
  // The fixed seed makes the series of pauses repeat from run to run.
  std::mt19937 random(20240102);
  std::uniform_int_distribution<int> pauseMicros(0, 15000);
  int previous = 0;
  for (int round = 0; round < 50; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SaveForever(dir_.path(), fds[1]);
    }
    // Without this close the parent would hold the pipe's write end itself, and the draining loop
    // below would never see the end of the data.
    close(fds[1]);
    int acked = 0;
    ASSERT_EQ(read(fds[0], &acked, sizeof acked), ssize_t(sizeof acked));  // the child is saving
    usleep(useconds_t(pauseMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Numbers sent before the kill may still wait in the pipe; the last one is the value that must
    // have survived.
    for (int v; read(fds[0], &v, sizeof v) == ssize_t(sizeof v);) acked = v;
    close(fds[0]);

    ASSERT_EQ(IntegrityCheck(dir_.db()), "ok") << "round " << round;
    auto store = SettingsStore::Open(dir_.path(), FixedNow());
    store->InitProtected(kPass, kSalt);
    const int counter = store->GetInt("counter", 0);
    const int tickets = store->GetProtectedInt("numTickets", 0);
    const std::string note = store->GetString("note", "");
    // With 41 as the last number read, counter may be 41 or 42; at 42 tickets may still be 41, and
    // the note may lag tickets by one in turn.
    EXPECT_TRUE(counter == acked || counter == acked + 1) << counter << " vs acked " << acked;
    EXPECT_TRUE(tickets == counter || tickets == counter - 1) << tickets << " vs " << counter;
    EXPECT_TRUE(note == "value " + std::to_string(tickets) || note == "value " + std::to_string(tickets - 1))
        << note;
    EXPECT_GT(acked, previous);
    EXPECT_EQ(store->ReadProtected().unreadable, 0);
    previous = counter;
  }
  EXPECT_EQ(LogCount("damaged"), 0);
}

}  // namespace
}  // namespace jp::test
