// Writes a settings database in which every booth's tutorial has been seen, so a windowed benchmark
// measures the booths as they play, not under their first tutorial.   seen_tutorials DATA_DIR
#include <cstdio>
#include <string>

#include "platform/storage/prefs.h"

using namespace jp;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seen_tutorials DATA_DIR\n");
    return 2;
  }
  Storage::Open(argv[1]);
  SecurePrefs::Init(Storage::BuildPassPhrase(), Storage::BuildSalt());
  for (const char* booth : {"dardos", "boxeo", "skeeball", "disparo", "tarros", "portero", "camellos", "topos"})
    SecurePrefs::SetInt(std::string("tuto_") + booth, 1);
  const bool saved = SecurePrefs::Save();
  Storage::Close();
  if (!saved) std::fprintf(stderr, "seen_tutorials: cannot save in %s\n", argv[1]);
  return saved ? 0 : 1;
}
