#pragma once
// The "save" commands of the command line and the saved values as JSON (for reports).
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jp {

// Runs one save command on the settings in dataDir; args are the words after "save" (a leading
// "save" is skipped): "show", "export FILE", "import FILE" or "reset". Files replaced by import or
// reset are kept aside under names dated with `now` (UTC). Returns the exit status: 0 done,
// 1 refused or failed (with a message on err), 2 bad arguments.
int RunSaveCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                   std::ostream& err, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The open store's values as {"plain": {key: int or string}, "protected": {key: int}}, protected
// values decrypted; both objects are empty when no store is open. Strings are as stored: dump
// with error_handler_t::replace in case one is not UTF-8.
nlohmann::json SavedSnapshot();

}  // namespace jp
