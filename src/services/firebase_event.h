#pragma once
// An analytics event held back until the analytics service is ready.
#include <string>
#include <utility>

class FirebaseEvent {
public:
  // isSelectContent: the event has a name and a value (true) or a name only (false, string2 empty).
  FirebaseEvent(bool isSelectContent, std::string string1, std::string string2)
      : isSelectContent_(isSelectContent), str1_(std::move(string1)), str2_(std::move(string2)) {}

  bool isSelectContent() const { return isSelectContent_; }
  // The event name.
  const std::string& GetStr1() const { return str1_; }
  // The event value (empty for a name-only event).
  const std::string& GetStr2() const { return str2_; }

private:
  bool isSelectContent_;
  std::string str1_;
  std::string str2_;
};
