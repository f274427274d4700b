#include "platform/storage/save_commands.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "platform/storage/folder_lock.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_file.h"
#include "platform/storage/settings_store.h"

namespace jp {
namespace fs = std::filesystem;

namespace {

nlohmann::json Snapshot(const SettingsStore& store, const ProtectedContents& prot) {
  nlohmann::json plain = nlohmann::json::object();
  for (const auto& [key, value] : store.PlainValues()) {
    if (const int* i = std::get_if<int>(&value)) {
      plain[key] = *i;
    } else {
      plain[key] = std::get<std::string>(value);
    }
  }
  nlohmann::json secure = nlohmann::json::object();
  for (const auto& [key, value] : prot.values) secure[key] = value;
  return {{"plain", plain}, {"protected", secure}};
}

// A stored string that is not UTF-8 is shown with replacement characters rather than failing.
constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

constexpr const char* kUsage = "usage: jollyport [--data-dir DIR] save show | export FILE | import FILE | reset\n";

int Show(const fs::path& db, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::exists(db, ec)) {
    err << "no saved settings yet in " << db.parent_path().string() << "\n";
    out << Snapshot(*SettingsStore::OpenInMemory(), {}).dump(2, ' ', false, kReplace) << "\n";
    return 0;
  }
  std::string why;
  auto store = SettingsStore::OpenExisting(db, why);
  if (!store) {
    err << "cannot read " << db.string() << ": " << why << "\n";
    return 1;
  }
  const ProtectedContents prot = store->ReadProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
  out << Snapshot(*store, prot).dump(2, ' ', false, kReplace) << "\n";
  if (prot.unreadable > 0) err << prot.unreadable << " protected value(s) are damaged and could not be read\n";
  return 0;
}

int Export(const fs::path& db, const fs::path& target, std::ostream& out, std::ostream& err) {
  std::string why;
  auto store = SettingsStore::OpenExisting(db, why);
  if (!store) {
    err << "cannot export " << db.string() << ": " << why << "\n";
    return 1;
  }
  if (!store->ExportTo(target, why)) {
    err << "cannot export to " << target.string() << ": " << why << "\n";
    return 1;
  }
  out << "saved settings exported to " << target.string() << "\n";
  return 0;
}

// The folder's lock for a command that replaces the settings, or a refusal on err (null) while a copy
// of the game runs with them: its later saves would go to the file this command replaced.
std::unique_ptr<FolderLock> LockForCommand(const fs::path& dir, std::ostream& err) {
  auto lock = std::make_unique<FolderLock>(dir);
  if (lock->Held()) return lock;
  err << "refused: Jollyport is running with the saved settings in " << dir.string() << "; close it first\n";
  return nullptr;
}

void RemoveWithCompanions(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
}

// Puts the prepared file temp in the place of db in one rename, so a kill at any moment leaves either
// the old settings or the new ones. The current file is copied aside first (named for reason), with
// its log folded in. temp already counts more commits than db or any of its good copies, so it is never
// taken for a file that went back and lost writes. False with a message on err when it cannot.
bool Replace(const fs::path& db, const fs::path& temp, const std::string& reason, std::chrono::system_clock::time_point now,
             std::string& asideName, std::ostream& err) {
  std::error_code ec;
  std::string why;
  if (fs::exists(db, ec)) {
    storage_detail::Checkpoint(db, why);  // a damaged file cannot be folded; its log is copied with it
    storage_detail::WritePoint("fold the log");
    auto aside = storage_detail::CopyAside(db, reason, now, why);
    storage_detail::WritePoint("copy aside");
    if (!aside) {
      err << "cannot keep " << db.string() << " aside: " << why << "\n";
      RemoveWithCompanions(temp);
      return false;
    }
    asideName = aside->filename().string();
    // The old log must not be replayed into the new file; folded or copied aside, it holds nothing needed.
    for (const char* suffix : {"-wal", "-shm"}) {
      fs::remove(db.string() + suffix, ec);
      storage_detail::WritePoint("remove the log");
    }
  }
  fs::rename(temp, db, ec);
  storage_detail::WritePoint("rename into place");
  if (ec) {
    err << "cannot put the new settings in place: " << ec.message() << "\n";
    RemoveWithCompanions(temp);
    return false;
  }
  storage_detail::DropGoodCopies(db);  // copies of the replaced settings must not be restored over these
  return true;
}

// One more than the most commits db, its good copies or other hold.
long long NextSeq(const fs::path& db, const fs::path& other) {
  long long seq = 0;
  for (const fs::path& f : {db, storage_detail::GoodCopyPath(db, 1), storage_detail::GoodCopyPath(db, 2), other})
    seq = std::max(seq, storage_detail::SeqOf(f).value_or(0));
  return seq + 1;
}

int Import(const fs::path& dir, const fs::path& db, const fs::path& source, std::chrono::system_clock::time_point now,
           std::ostream& out, std::ostream& err) {
  std::string why;
  {
    auto incoming = SettingsStore::OpenExisting(source, why);
    if (!incoming) {
      err << "refused: " << source.string() << " is not a usable settings file (" << why << ")\n";
      return 1;
    }
    const ProtectedContents prot = incoming->ReadProtected(Storage::BuildPassPhrase(), Storage::BuildSalt());
    if (prot.unreadable > 0) {
      err << "refused: " << prot.unreadable << " protected value(s) in " << source.string()
          << " are damaged or were written by a build with another pass phrase\n";
      return 1;
    }
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  auto lock = LockForCommand(dir, err);
  if (!lock) return 1;
  const fs::path temp = db.string() + ".importing";
  RemoveWithCompanions(temp);  // our own leftover from an interrupted import
  if (!storage_detail::CopyDatabase(source, temp, why) || !storage_detail::MarkFresh(temp, NextSeq(db, source), why)) {
    err << "cannot import " << source.string() << ": " << why << "\n";
    RemoveWithCompanions(temp);
    return 1;
  }
  storage_detail::WritePoint("prepare");
  std::string asideName;
  if (!Replace(db, temp, "before-import", now, asideName, err)) return 1;
  out << "saved settings imported from " << source.string();
  if (!asideName.empty()) out << "; the previous ones were kept as " << asideName;
  out << "\n";
  return 0;
}

int Reset(const fs::path& dir, const fs::path& db, std::chrono::system_clock::time_point now, std::ostream& out,
          std::ostream& err) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  auto lock = LockForCommand(dir, err);
  if (!lock) return 1;
  const fs::path temp = db.string() + ".resetting";
  RemoveWithCompanions(temp);
  std::string why;
  if (!SettingsStore::CreateEmpty(temp, why) || !storage_detail::MarkFresh(temp, NextSeq(db, temp), why)) {
    err << "cannot start new settings in " << dir.string() << ": " << why << "\n";
    RemoveWithCompanions(temp);
    return 1;
  }
  storage_detail::WritePoint("prepare");
  std::string asideName;
  if (!Replace(db, temp, "reset", now, asideName, err)) return 1;
  out << "saved settings started afresh";
  if (!asideName.empty()) out << "; the previous ones were kept as " << asideName;
  out << "\n";
  return 0;
}

}  // namespace

int RunSaveCommand(const std::vector<std::string>& argsIn, const std::string& dataDir, std::ostream& out,
                   std::ostream& err, std::chrono::system_clock::time_point now) {
  std::vector<std::string> args = argsIn;
  if (!args.empty() && args.front() == "save") args.erase(args.begin());
  const fs::path dir = dataDir;
  const fs::path db = dir / SettingsStore::kFileName;
  if (args.size() == 1 && args[0] == "show") return Show(db, out, err);
  if (args.size() == 2 && args[0] == "export") return Export(db, args[1], out, err);
  if (args.size() == 2 && args[0] == "import") return Import(dir, db, args[1], now, out, err);
  if (args.size() == 1 && args[0] == "reset") return Reset(dir, db, now, out, err);
  err << kUsage;
  return 2;
}

nlohmann::json SavedSnapshot() {
  if (!Storage::IsOpen()) return Snapshot(*SettingsStore::OpenInMemory(), {});
  const SettingsStore& store = Storage::Current();
  return Snapshot(store, store.ProtectedReady()
                             ? store.ReadProtected()
                             : store.ReadProtected(Storage::BuildPassPhrase(), Storage::BuildSalt()));
}

}  // namespace jp
