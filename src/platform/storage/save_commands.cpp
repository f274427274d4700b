#include "platform/storage/save_commands.h"

#include <filesystem>
#include <ostream>
#include <system_error>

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

// Moves the current file aside (after folding its log in); false with a message when it cannot.
bool KeepAside(const fs::path& db, const std::string& reason, std::chrono::system_clock::time_point now,
               std::string& asideName, std::ostream& err) {
  std::error_code ec;
  if (!fs::exists(db, ec)) return true;
  std::string why;
  storage_detail::Checkpoint(db, why);  // a damaged file cannot be folded; it is kept as it is
  auto aside = storage_detail::MoveAside(db, reason, now, why);
  if (!aside) {
    err << "cannot set " << db.string() << " aside: " << why << "\n";
    return false;
  }
  if (!why.empty()) err << why << "\n";
  asideName = aside->filename().string();
  return true;
}

int Import(const fs::path& db, const fs::path& source, std::chrono::system_clock::time_point now, std::ostream& out,
           std::ostream& err) {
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
  fs::create_directories(db.parent_path(), ec);
  const fs::path temp = db.string() + ".importing";
  fs::remove(temp, ec);  // our own leftover from an interrupted import
  fs::remove(temp.string() + "-wal", ec);
  fs::remove(temp.string() + "-shm", ec);
  if (!storage_detail::CopyDatabase(source, temp, why)) {
    err << "cannot import " << source.string() << ": " << why << "\n";
    return 1;
  }
  // The current file stays in place until one rename replaces it, so a kill at any moment leaves either
  // the old settings or the new ones, never none. It is copied aside first, with its log folded in.
  std::string asideName;
  if (fs::exists(db, ec)) {
    storage_detail::Checkpoint(db, why);  // a damaged file cannot be folded; its log is copied with it
    auto aside = storage_detail::CopyAside(db, "before-import", now, why);
    if (!aside) {
      err << "cannot keep " << db.string() << " aside: " << why << "\n";
      fs::remove(temp, ec);
      return 1;
    }
    asideName = aside->filename().string();
    // The old log must not be replayed into the new file; folded or copied aside, it holds nothing needed.
    fs::remove(db.string() + "-wal", ec);
    fs::remove(db.string() + "-shm", ec);
  }
  fs::rename(temp, db, ec);
  if (ec) {
    err << "cannot put the imported settings in place: " << ec.message() << "\n";
    return 1;
  }
  storage_detail::DropGoodCopies(db);  // copies of the replaced settings must not be restored over these
  out << "saved settings imported from " << source.string();
  if (!asideName.empty()) out << "; the previous ones were kept as " << asideName;
  out << "\n";
  return 0;
}

int Reset(const fs::path& dir, const fs::path& db, std::chrono::system_clock::time_point now, std::ostream& out,
          std::ostream& err) {
  std::string asideName;
  if (!KeepAside(db, "reset", now, asideName, err)) return 1;
  storage_detail::DropGoodCopies(db);
  auto fresh = SettingsStore::Open(dir, now);
  if (!fresh->Durable()) {
    err << "cannot start new settings in " << dir.string() << "\n";
    return 1;
  }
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
  if (args.size() == 2 && args[0] == "import") return Import(db, args[1], now, out, err);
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
