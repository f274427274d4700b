#pragma once
// Reading JSON text (comments allowed) with errors that name the place: every JSON error, a number too
// large for a double included, comes back as a message instead of an exception.
#include <string>

#include <nlohmann/json.hpp>

namespace jp {

// The deepest nesting of lists and objects any JSON file of ours may have (the shipped ones stay under 20).
constexpr int kMaxJsonDepth = 256;

// Parses text into out. On failure returns false with an error that starts with where and gives the line
// and column; text nested deeper than kMaxJsonDepth is refused with the place; a number that overflows also names the key it belongs to when there is one.
bool ParseJsonText(const std::string& text, const std::string& where, nlohmann::json& out, std::string& error);
// The whole of the file at path, as bytes, into out; false (out untouched) when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace jp
