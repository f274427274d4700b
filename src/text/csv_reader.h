#pragma once
// Reads the comma-separated text file: line 1 is the header, every further line a row keyed by header.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A cell: a whole number, a decimal number or a string, whichever it reads as in full.
using CSVValue = std::variant<int, float, std::string>;
using CSVRow = std::map<std::string, CSVValue>;

class CSVReader {
public:
  // Rows in file order (header-only files and blank lines give none); a leading UTF-8 byte-order mark
  // is skipped. lines, when given, receives the
  // 1-based line number of each row, for messages.
  static std::vector<CSVRow> Read(std::string_view text, std::vector<int>* lines = nullptr,
                                  std::vector<std::string>* header = nullptr);
  // Splits text into lines at CR LF, LF CR, LF or CR.
  static std::vector<std::string> SplitLines(std::string_view text);
  // Splits a line at the commas that stand outside double quotes (an even number of quotes follows).
  static std::vector<std::string> SplitFields(const std::string& line);
  // A field's value: quotes stripped at both ends, backslashes removed, then read as a number if it is one.
  static CSVValue ParseField(const std::string& field);
};
