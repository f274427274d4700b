#pragma once
// An advisory lock on a save folder, so one running copy of the game (or one save command) owns it at a
// time. The lock is the kernel's: it goes with the process, also when the process is killed.
#include <filesystem>

namespace jp {

class FolderLock {
public:
  // Tries to take the lock on folder without waiting. Held() tells whether it was taken; a folder that
  // cannot be opened at all (missing, no permission) counts as taken, since nobody else can hold it either.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False when another process (or another lock in this one) holds the folder.
  bool Held() const { return held_; }

private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace jp
