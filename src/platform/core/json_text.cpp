#include "platform/core/json_text.h"

#include <fstream>
#include <sstream>

namespace jp {
namespace {

std::string LineAndColumn(const std::string& text, size_t byte) {
  byte = std::min(byte, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < byte; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(byte - lineStart + 1);
}

// The key whose value starts at byte, read back over `"key" :` (empty inside a list).
std::string KeyBefore(const std::string& text, size_t byte) {
  size_t i = byte;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r')) --i;
  if (i == 0 || text[i - 1] != ':') return {};
  --i;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  if (i == 0 || text[i - 1] != '"') return {};
  // end is the closing quote; i then moves back to the key's first character.
  size_t end = --i;
  while (i > 0 && text[i - 1] != '"') --i;
  return i == 0 ? std::string() : text.substr(i, end - i);
}

// The byte at which text first nests deeper than kMaxJsonDepth (npos when it never does). Strings and
// comments are skipped; what is not JSON is left for the parser to name.
size_t TooDeepAt(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) return std::string::npos;
      i = end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

bool ParseJsonText(const std::string& text, const std::string& where, nlohmann::json& out, std::string& error) {
  // Nesting costs stack in every reader that walks the result: refused before any of them sees it.
  if (const size_t at = TooDeepAt(text); at != std::string::npos) {
    error = where + ": " + LineAndColumn(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  try {
    out = nlohmann::json::parse(text, nullptr, true, true);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // what() carries "at line L, column C".
    error = where + ": syntax error: " + e.what();
  } catch (const nlohmann::json::out_of_range& e) {
    // The parser reports an overflowing number without its place: find the literal it quotes.
    std::string msg = e.what();
    size_t q1 = msg.find('\''), q2 = msg.rfind('\'');
    std::string literal = (q1 != std::string::npos && q2 > q1) ? msg.substr(q1 + 1, q2 - q1 - 1) : std::string();
    size_t at = literal.empty() ? std::string::npos : text.find(literal);
    if (at == std::string::npos) {
      error = where + ": number out of range: " + msg;
    } else {
      std::string key = KeyBefore(text, at);
      error = where + ": " + LineAndColumn(text, at) + ": number " + literal + " is out of range" +
              (key.empty() ? std::string() : " (field \"" + key + "\")");
    }
  } catch (const nlohmann::json::exception& e) {
    error = where + ": " + e.what();
  }
  return false;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // Binary mode keeps the bytes as stored, without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  // An empty file puts text in a failed state, yet str() is still empty and the result is true.
  text << in.rdbuf();
  out = text.str();
  return true;
}

}  // namespace jp
