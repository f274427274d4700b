/*
 * Turns comma-separated text into rows of typed cells. Read cuts the text into lines, the first
 * line into header names and each later line into raw fields, which ParseField strips of quotes
 * and turns into a whole number, a decimal or a string. Lines are cut before quotes are looked at,
 * so a quoted cell cannot span two lines. The functions keep no state between calls.
 */
#include "text/csv_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

std::vector<std::string> CSVReader::SplitLines(std::string_view t) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
      // A two-character ending counts once: CR LF or LF CR.
      if (i + 1 < t.size() && ((c == '\r' && t[i + 1] == '\n') || (c == '\n' && t[i + 1] == '\r'))) ++i;
    } else {
      cur += c;
    }
  }
  // Pushed even when empty, so a text ending in a line break yields one last empty line; Read
  // drops it for its empty first field.
  out.push_back(cur);
  return out;
}

std::vector<std::string> CSVReader::SplitFields(const std::string& line) {
  // quotesAfter[i]: number of '"' at positions > i.
  std::vector<int> quotesAfter(line.size() + 1, 0);
  // Filled from the right, so one pass gives every count. In a,"b,c" the first comma has two
  // quotes after it and splits; the second has one and stays in its field.
  for (size_t i = line.size(); i-- > 0;) quotesAfter[i] = quotesAfter[i + 1] + (i + 1 < line.size() && line[i + 1] == '"');
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',' && quotesAfter[i] % 2 == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += line[i];
    }
  }
  out.push_back(cur);
  return out;
}

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ReadsAsInt(std::string_view s, int& out) {
  s = Trim(s);
  if (s.empty()) return false;
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  errno = 0;
  std::string str(s);
  long long v = std::strtoll(str.c_str(), nullptr, 10);
  // A whole number beyond int, such as 3000000000, is refused here, and ParseField then tries it
  // as a float.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  out = int(v);
  return true;
}

bool ReadsAsFloat(std::string_view s, float& out) {
  s = Trim(s);
  if (s.empty()) return false;
  std::string str(s);
  // Digits with an optional point and exponent only: no hex, no "inf" spelled by strtof's rules.
  size_t i = (str[0] == '+' || str[0] == '-') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < str.size(); ++i) {
    char c = str[i];
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !point) point = true;
    else break;
  }
  if (!digits) return str == "NaN" || str == "Infinity" || str == "-Infinity";
  if (i < str.size() && (str[i] == 'e' || str[i] == 'E')) {
    ++i;
    if (i < str.size() && (str[i] == '+' || str[i] == '-')) ++i;
    bool exp = false;
    for (; i < str.size() && str[i] >= '0' && str[i] <= '9'; ++i) exp = true;
    if (!exp) return false;
  }
  if (i != str.size()) return false;
  float v = std::strtof(str.c_str(), nullptr);
  // strtof gives infinity for a number too large for a float, such as 1e99; refusing it leaves the
  // cell a string.
  if (std::isinf(v)) return false;
  out = v;
  return true;
}
}  // namespace

CSVValue CSVReader::ParseField(const std::string& field) {
  size_t b = 0, e = field.size();
  while (b < e && field[b] == '"') ++b;
  while (e > b && field[e - 1] == '"') --e;
  std::string v;
  for (size_t i = b; i < e; ++i)
    if (field[i] != '\\') v += field[i];
  int n;
  if (ReadsAsInt(v, n)) return n;
  float f = 0;
  if (ReadsAsFloat(v, f)) return f;
  return v;
}

std::vector<CSVRow> CSVReader::Read(std::string_view text, std::vector<int>* lineNumbers,
                                    std::vector<std::string>* headerOut) {
  std::vector<CSVRow> rows;
  // Spreadsheets save "CSV UTF-8" with a byte-order mark, which is no part of the first header field.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  auto lines = SplitLines(text);
  if (lines.size() < 2) return rows;
  auto header = SplitFields(lines[0]);
  if (headerOut) *headerOut = header;
  for (size_t li = 1; li < lines.size(); ++li) {
    auto fields = SplitFields(lines[li]);
    // A line with nothing before its first comma is passed over too, not just a blank one.
    if (fields.empty() || fields[0].empty()) continue;
    CSVRow row;
    // A short line leaves its last headers without a key, which callers must test for; fields
    // beyond the header are dropped.
    for (size_t j = 0; j < header.size() && j < fields.size(); ++j) row[header[j]] = ParseField(fields[j]);
    rows.push_back(std::move(row));
    if (lineNumbers) lineNumbers->push_back(int(li + 1));
  }
  return rows;
}
