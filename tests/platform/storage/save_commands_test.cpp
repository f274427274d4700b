// The save commands: show, export, import, reset; and the snapshot for reports.
#include "platform/storage/save_commands.h"

#include <sstream>

#include "platform/storage/prefs.h"
#include "platform/storage/protection.h"
#include "platform/storage/settings_store.h"
#include "test_util.h"

namespace jp::test {
namespace {

// What one command leaves behind. In these tests status 0 means done, 1 refused and 2 bad
// arguments, with the reason in err.
struct Result {
  int status;
  std::string out, err;
};

class SaveCommandTest : public StorageTest {
protected:
  // Runs the command in this process, without a shell. The fixed time makes the names of files set
  // aside predictable: they end in 20240102-030405.
  Result Run(std::vector<std::string> args, const std::filesystem::path& dir) {
    std::ostringstream out, err;
    const int status = RunSaveCommand(args, dir.string(), out, err, FixedNow());
    return {status, out.str(), err.str()};
  }

  // A data directory with a known set of values.
  void Fill(const std::filesystem::path& dir, int tickets) {
    // Sealed with the phrase and salt from Storage, which the commands must share for show to
    // decrypt these values. The store closes on return, so a command run next finds the folder
    // free.
    auto store = SettingsStore::Open(dir, FixedNow());
    store->InitProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
    store->SetProtectedInt("numTickets", tickets);
    store->SetProtectedInt("peluche_3", 1);
    store->SetString("PP_language", "PT");
    store->SetInt("record_dardos", 12);
  }

  // Reads a folder back through the show command itself. Comparing parsed JSON leaves spacing and
  // key order out of it, and output that is not JSON throws, which fails the test.
  nlohmann::json Shown(const std::filesystem::path& dir) {
    const Result r = Run({"show"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out);
  }
};

TEST_F(SaveCommandTest, ShowGivesEveryValueWithProtectedOnesDecrypted) {
  Fill(dir_.path(), 42);
  EXPECT_EQ(Shown(dir_.path()), nlohmann::json::parse(R"({
      "plain": {"PP_language": "PT", "record_dardos": 12},
      "protected": {"numTickets": 42, "peluche_3": 1}})"));
  // A folder nobody has filled is no error: show succeeds with two empty groups.
  EXPECT_EQ(Shown(dir_.path() / "empty"), nlohmann::json::parse(R"({"plain": {}, "protected": {}})"));
}

TEST_F(SaveCommandTest, ExportThenImportRoundTripsAndKeepsTheReplacedFileAside) {
  Fill(dir_.path() / "a", 42);
  const auto file = dir_.path() / "copy.db";
  // The leading "save" is optional; the next call leaves it out and is understood just the same.
  Result r = Run({"save", "export", file.string()}, dir_.path() / "a");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Run({"export", file.string()}, dir_.path() / "a").status, 1);  // never overwrites a file

  Fill(dir_.path() / "b", 7);
  r = Run({"import", file.string()}, dir_.path() / "b");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Shown(dir_.path() / "b"), Shown(dir_.path() / "a"));
  // The replaced file keeps its full name, followed by the reason and the fixed time, so nothing
  // has to search for it.
  const auto aside = dir_.path() / "b" / "settings.db.before-import-20240102-030405";
  EXPECT_NE(r.out.find(aside.filename().string()), std::string::npos) << r.out;
  std::string why;
  auto old = SettingsStore::OpenExisting(aside, why);
  ASSERT_TRUE(old) << why;
  EXPECT_EQ(old->ReadProtected(Storage::BuildPassPhrase(), Storage::BuildSalt()).values.at("numTickets"), 7);

  // The imported store is a working one.
  auto store = SettingsStore::Open(dir_.path() / "b", FixedNow());
  store->InitProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
  EXPECT_EQ(store->GetProtectedInt("numTickets", 0), 42);
  store->SetProtectedInt("numTickets", 43);
  // The save of 43 just above has to reach the disk, so the imported file is shown to be writable
  // and not merely readable.
  EXPECT_TRUE(store->Durable());
}

TEST_F(SaveCommandTest, ImportAndResetAreRefusedWhileAGameRunsAndTakeItsLatestValuesOnceItStops) {
  Fill(dir_.path() / "a", 42);
  const auto file = dir_.path() / "copy.db";
  ASSERT_EQ(Run({"export", file.string()}, dir_.path() / "a").status, 0);
  // This open store plays the running game. It holds the folder until running.reset(), and both
  // commands must be refused for that long.
  auto running = SettingsStore::Open(dir_.path() / "b", FixedNow());
  running->InitProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
  running->SetProtectedInt("numTickets", 9);
  for (const std::vector<std::string>& command : {std::vector<std::string>{"import", file.string()}, {"reset"}}) {
    const Result refused = Run(command, dir_.path() / "b");
    EXPECT_EQ(refused.status, 1) << command[0];
    EXPECT_NE(refused.err.find("running"), std::string::npos) << refused.err;
  }
  // Show is not refused beside a running game. It sees the 9 saved a moment ago, which also proves
  // that the two refused commands changed nothing.
  EXPECT_EQ(Shown(dir_.path() / "b")["protected"]["numTickets"], 9);
  running.reset();
  const Result r = Run({"import", file.string()}, dir_.path() / "b");
  ASSERT_EQ(r.status, 0) << r.err;
  // No file under the import's working name may be left behind once it has succeeded.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "b" / "settings.db.importing"));
  std::string why;
  auto old = SettingsStore::OpenExisting(dir_.path() / "b" / "settings.db.before-import-20240102-030405", why);
  ASSERT_TRUE(old) << why;
  // The file set aside holds 9, the game's last save, so nothing saved before the close was lost
  // on the way.
  EXPECT_EQ(old->ReadProtected(Storage::BuildPassPhrase(), Storage::BuildSalt()).values.at("numTickets"), 9);
  EXPECT_EQ(Shown(dir_.path() / "b")["protected"]["numTickets"], 42);
  // The game's next start keeps the imported values: its older good copies never come back over them.
  auto next = SettingsStore::Open(dir_.path() / "b", FixedNow());
  next->InitProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
  EXPECT_EQ(next->GetProtectedInt("numTickets", 0), 42);
  // An empty kind means that this start had nothing to restore or report.
  EXPECT_EQ(next->PendingNoticeKind(), "");
}

TEST_F(SaveCommandTest, ABadImportIsRefusedAndChangesNothing) {
  Fill(dir_.path(), 42);
  const nlohmann::json before = Shown(dir_.path());
  const auto bad = dir_.path() / "bad.db";
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The cases run from a file that is absent to one that is a sound database with readable plain
  // structure but foreign protected values, so each needs a deeper check than a look at the file's
  // first bytes can give.
  const std::vector<Case> cases = {
      {"missing", [&] {}},
      {"not a database", [&] { WriteBytes(bad, "hello"); }},
      {"another program's database", [&] { RawExec(bad, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }},
      {"damaged",
       [&] {
         Run({"export", bad.string()}, dir_.path());
         std::string bytes = ReadBytes(bad);
         // Overwrites bytes 4104 to 6103. SQLite's 100-byte header at the start is untouched, so
         // the file still presents itself as a database and the damage shows only further in. A
         // file shorter than 4104 bytes would make replace throw.
         bytes.replace(4096 + 8, 2000, std::string(2000, '\x5a'));
         WriteBytes(bad, bytes);
       }},
      {"another pass phrase",
       [&] {
         // A sound file written by the store itself, under a different phrase. Only trying to
         // decrypt its values can tell it from a real save.
         auto other = SettingsStore::Open(dir_.path() / "other", FixedNow());
         other->InitProtected("not our phrase", "nor our salt");
         other->SetProtectedInt("numTickets", 9999);
         std::string why;
         ASSERT_TRUE(other->ExportTo(bad, why)) << why;
       }},
  };
  for (const Case& c : cases) {
    // Each case starts without the file: "missing" depends on that, and export refuses to write
    // over an existing one. Removing a file that isn't there is no error.
    std::filesystem::remove(bad);
    c.make();
    const Result r = Run({"import", bad.string()}, dir_.path());
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(Shown(dir_.path()), before) << c.name;
  }
  // A refusal has to come before the current file is moved aside, so no before-import file may
  // appear in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().find("before-import"), std::string::npos);
}

TEST_F(SaveCommandTest, ResetStartsAfreshAndKeepsTheOldFile) {
  Fill(dir_.path(), 42);
  const Result r = Run({"reset"}, dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Shown(dir_.path()), nlohmann::json::parse(R"({"plain": {}, "protected": {}})"));
  std::string why;
  auto old = SettingsStore::OpenExisting(dir_.path() / "settings.db.reset-20240102-030405", why);
  ASSERT_TRUE(old) << why;
  // A plain value reads back without InitProtected; only the protected ones need the phrase and
  // salt.
  EXPECT_EQ(old->GetInt("record_dardos", 0), 12);
}

TEST_F(SaveCommandTest, BadArgumentsGiveUsage) {
  // A lone "save" counts as no command at all, "show" takes no argument, and "wipe" is unknown.
  // Each gives 2, distinct from the 1 of a command that was understood but refused.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"save"}, {"export"}, {"import"}, {"show", "extra"}, {"wipe"}}) {
    const Result r = Run(args, dir_.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

TEST_F(SaveCommandTest, SnapshotOfTheOpenStore) {
  // With no store open the snapshot is two empty groups, not an error. This relies on earlier
  // tests having closed the shared store.
  EXPECT_EQ(SavedSnapshot(), nlohmann::json::parse(R"({"plain": {}, "protected": {}})"));
  Storage::OpenInMemory();
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  Prefs::SetInt("GDPR_SHOWN", 1);
  SecurePrefs::SetInt("numVidas", 9);
  SecurePrefs::SetInt("tuto_dardos", 1);
  EXPECT_EQ(SavedSnapshot(), nlohmann::json::parse(R"({
      "plain": {"GDPR_SHOWN": 1}, "protected": {"numVidas": 9, "tuto_dardos": 1}})"));
  // Storage is reached through static calls and outlives the fixture, so it is closed here for the
  // tests that follow.
  Storage::Close();
}

}  // namespace
}  // namespace jp::test
