/*
 * Turns label text into a flat list of styled runs. ParseRichText cuts the text at angle brackets
 * and feeds a Parser, which keeps a stack of styles: characters take the top style, an opening tag
 * pushes a changed copy and a closing tag removes its entry. A '<' that starts no accepted tag is
 * put out as text, and scanning resumes right after it. LabelRuns chooses between this and a plain
 * split at line ends, while StripRichText runs the same parser and keeps only the characters.
 */
#include "platform/render/rich_text.h"

#include <cctype>
#include <cstdlib>

namespace jp {
namespace {

struct Style {
  Color color;
  bool bold = false;
  float size = 0;
  std::string link;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative values, which bytes above 127 can
  // be in a plain char.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Unquote(std::string_view v) {
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  // The length check keeps a lone quote from being taken as both ends of a pair. Spaces inside the
  // quotes survive.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Accepts a hex value or a listed name in either case; out is written only on success.
bool ParseColorValue(const std::string& v, Color& out) {
  struct Named {
    const char* name;
    Color c;
  };
  static const Named kNames[] = {{"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},
                                 {"red", {1, 0, 0, 1}},         {"green", {0, 0.5f, 0, 1}},
                                 {"blue", {0, 0, 1, 1}},        {"yellow", {1, 0.92f, 0.016f, 1}},
                                 {"orange", {1, 0.65f, 0, 1}},  {"purple", {0.63f, 0.13f, 0.94f, 1}},
                                 {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
                                 {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}}};
  if (!v.empty() && v[0] == '#') {
    std::string hex = v.substr(1);
    if (hex.size() == 3 || hex.size() == 4) {  // #rgb(a) shorthand
      std::string wide;
      // Doubles each digit, so "f80" becomes "ff8800".
      for (char c : hex) wide += std::string(2, c);
      hex = wide;
    }
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Digits are checked first because strtol would quietly stop at a bad character and return
    // what it had.
    for (char c : hex)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Alpha stays 1 when only six digits are given.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) ch[i] = float(std::strtol(hex.substr(i * 2, 2).c_str(), nullptr, 16)) / 255.0f;
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  std::string l = Lower(v);
  for (auto& n : kNames)
    if (l == n.name) {
      out = n.c;
      return true;
    }
  return false;
}

// Reads "150%" with base 20 as 30, and "18" or "18px" as 18. Negative numbers and other units are
// refused.
bool ParseSize(const std::string& v, float base, float& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  float n = std::strtof(v.c_str(), &end);
  std::string_view rest(end);
  if (end == v.c_str() || n < 0) return false;
  if (rest == "%") out = base * n / 100.0f;
  else if (rest.empty() || rest == "px") out = n;
  else return false;
  return true;
}

// Holds the parse state. stack_ has one entry more than tags_: stack_[0] is the label's own style
// and is never removed, and stack_[i + 1] belongs to tags_[i]. That keeps stack_.back() valid even
// after stray closing tags.
class Parser {
public:
  Parser(Color c, float size) { stack_.push_back({c, false, size, {}}); }

  void Text(std::string_view s) {
    for (char ch : s) {
      if (ch == '\n') Break();
      else if (ch != '\r') Append(ch);
    }
  }
  void Break() {
    // The break carries the current style, so even a blank line has a size.
    TextRun r;
    r.lineBreak = true;
    const Style& st = stack_.back();
    r.color = st.color;
    r.bold = st.bold;
    r.size = st.size;
    r.link = st.link;
    runs_.push_back(r);
  }
  // Applies a tag's body (between '<' and '>'); false when it is not one of ours.
  bool Tag(std::string_view body) {
    bool closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    size_t eq = body.find('=');
    std::string name = Lower(body.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : Unquote(body.substr(eq + 1));
    if (name == "br" && !closing) {
      Break();
      return true;
    }
    // Refusing a tag makes ParseRichText show it as written; "</br>" ends up here too.
    if (name != "color" && name != "b" && name != "size" && name != "link") return false;
    if (closing) {
      // Closes the innermost open tag of that name; earlier styles stay as they were.
      for (size_t i = tags_.size(); i-- > 0;) {
        if (tags_[i] == name) {
          tags_.erase(tags_.begin() + long(i));
          stack_.erase(stack_.begin() + long(i) + 1);
          return true;
        }
      }
      return true;  // a stray closing tag shows nothing
    }
    Style st = stack_.back();
    if (name == "color") {
      // A bad value returns before anything is pushed, so the two stacks stay in step.
      if (!ParseColorValue(value, st.color)) return false;
    } else if (name == "b") {
      st.bold = true;
    } else if (name == "size") {
      // Percentages refer to the label's own size, not the enclosing tag's: 50% inside 50% is
      // still 50%.
      if (!ParseSize(value, stack_.front().size, st.size)) return false;
    } else {
      st.link = value;
    }
    // Later styles inherit from the innermost one; closing rebuilds from the remaining tags.
    stack_.push_back(st);
    tags_.push_back(name);
    return true;
  }
  // Moves the runs out, so call it once, after all text has been fed.
  std::vector<TextRun> Finish() { return std::move(runs_); }

private:
  void Append(char ch) {
    const Style& st = stack_.back();
    if (!runs_.empty()) {
      TextRun& last = runs_.back();
      // Extends the last run while the style matches, so text fed in several pieces, such as a
      // literal '<' and what follows it, still forms one run.
      if (!last.lineBreak && last.color == st.color && last.bold == st.bold && last.size == st.size && last.link == st.link) {
        last.text += ch;
        return;
      }
    }
    TextRun r;
    r.text = std::string(1, ch);
    r.color = st.color;
    r.bold = st.bold;
    r.size = st.size;
    r.link = st.link;
    runs_.push_back(std::move(r));
  }

  std::vector<Style> stack_;
  std::vector<std::string> tags_;
  std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize) {
  Parser p(baseColor, baseSize);
  size_t i = 0;
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) {
      p.Text(text.substr(i));
      break;
    }
    p.Text(text.substr(i, lt - i));
    size_t gt = text.find('>', lt + 1);
    size_t nextLt = text.find('<', lt + 1);
    // A second '<' before the next '>' means the first was plain text: in "a < b <b>c" the first
    // is printed and the second is still found as a tag.
    if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt) ||
        !p.Tag(text.substr(lt + 1, gt - lt - 1))) {
      p.Text("<");
      i = lt + 1;
      continue;
    }
    i = gt + 1;
  }
  return p.Finish();
}

std::string StripRichText(std::string_view text) {
  std::string out;
  // The colour and size passed here are placeholders, as only text and breaks are read back.
  for (const TextRun& r : ParseRichText(text, Color{}, 1)) out += r.lineBreak ? std::string("\n") : r.text;
  return out;
}

std::vector<TextRun> LabelRuns(std::string_view text, bool richText, bool bold, Color baseColor, float baseSize) {
  std::vector<TextRun> runs;
  if (richText) {
    runs = ParseRichText(text, baseColor, baseSize);
  } else {
    TextRun r;
    r.color = baseColor;
    r.size = baseSize;
    for (char ch : text) {
      if (ch != '\n') {
        r.text += ch;
        continue;
      }
      // Pushed even when empty, so "\na" gives an empty run, a break and "a". Empty plain text
      // likewise gives one empty run, whereas the rich-text path gives none.
      runs.push_back(r);
      TextRun br = r;
      br.text.clear();
      br.lineBreak = true;
      runs.push_back(br);
      r.text.clear();
    }
    runs.push_back(r);
  }
  // Applied last, so a bold label is bold throughout, whatever its tags say.
  if (bold)
    for (auto& r : runs) r.bold = true;
  return runs;
}

}  // namespace jp
