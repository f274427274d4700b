// A save import or reset killed after any of its changes on disk leaves the old settings or the new
// ones: never none, never older ones (a good copy from before the last session).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/storage/prefs.h"
#include "platform/storage/save_commands.h"
#include "platform/storage/settings_file.h"
#include "platform/storage/settings_store.h"
#include "test_util.h"

namespace jp::test {
namespace {

constexpr int kOld = 50, kOlder = 42, kImported = 99;

std::unique_ptr<SettingsStore> OpenStore(const std::filesystem::path& dir) {
  auto store = SettingsStore::Open(dir, FixedNow());
  store->InitProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
  return store;
}

// A folder whose file holds kOld while its good copy still holds kOlder: the last session was killed.
void KilledSession(const std::filesystem::path& dir) {
  OpenStore(dir)->SetProtectedInt("numTickets", kOlder);
  const pid_t child = fork();
  if (child == 0) {
    OpenStore(dir)->SetProtectedInt("numTickets", kOld);
    _exit(0);
  }
  waitpid(child, nullptr, 0);
}

class KillCommandTest : public StorageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KillCommandTest, AtEveryWritePointLeavesTheOldOrTheNewSettings) {
  const std::string command = GetParam();
  const auto source = dir_.path() / "offered.db";
  {
    OpenStore(dir_.path() / "other")->SetProtectedInt("numTickets", kImported);
    std::ostringstream out, err;
    ASSERT_EQ(RunSaveCommand({"export", source.string()}, (dir_.path() / "other").string(), out, err, FixedNow()), 0);
  }
  const int expectedNew = command == "import" ? kImported : -1;
  int points = 0;
  for (int killAt = 1;; ++killAt) {
    const auto data = dir_.path() / ("data" + std::to_string(killAt));
    KilledSession(data);
    const pid_t child = fork();
    if (child == 0) {
      int seen = 0;
      storage_detail::SetWritePointHook([&](const char*) {
        if (++seen == killAt) _exit(0);
      });
      std::ostringstream out, err;
      std::vector<std::string> args = {command};
      if (command == "import") args.push_back(source.string());
      _exit(10 + RunSaveCommand(args, data.string(), out, err, FixedNow()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool finished = WEXITSTATUS(status) != 0;
    if (finished) ASSERT_EQ(WEXITSTATUS(status), 10) << "the command itself failed";
    const int tickets = OpenStore(data)->GetProtectedInt("numTickets", -1);
    if (finished) {
      EXPECT_EQ(tickets, expectedNew);
      break;
    }
    ++points;
    EXPECT_TRUE(tickets == kOld || tickets == expectedNew) << command << " killed at write point " << killAt
                                                           << " left " << tickets << " tickets";
    // And once the command is run again, the new settings stand.
    std::ostringstream out, err;
    std::vector<std::string> args = {command};
    if (command == "import") args.push_back(source.string());
    ASSERT_EQ(RunSaveCommand(args, data.string(), out, err, FixedNow()), 0) << err.str();
    EXPECT_EQ(OpenStore(data)->GetProtectedInt("numTickets", -1), expectedNew) << "rerun after a kill at " << killAt;
  }
  std::printf("%s: killed at each of %d write points\n", command.c_str(), points);
  EXPECT_GE(points, 6) << "every change on disk is a write point";
}

INSTANTIATE_TEST_SUITE_P(SaveCommands, KillCommandTest, ::testing::Values("import", "reset"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace jp::test
