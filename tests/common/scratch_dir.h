#pragma once
// A fresh directory per test under the system temp dir, named after the test and the process (two trees'
// suites may run at once on one machine) and removed afterwards.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace jp::test {

class ScratchDir {
public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("jp_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The settings database of a data directory made here.
  std::filesystem::path db() const { return path_ / "settings.db"; }
  // Writes a file of text in the directory.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

private:
  std::filesystem::path path_;
};

}  // namespace jp::test
