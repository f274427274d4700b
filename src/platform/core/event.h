#pragma once
// A list of listeners called in subscription order; safe to subscribe or unsubscribe while it is raised.
#include <functional>
#include <utility>
#include <vector>

namespace jp {

template <class... Args>
class Event {
public:
  using Handler = std::function<void(Args...)>;
  // Adds a listener; returns a token for Unsubscribe (never 0).
  int Subscribe(Handler h) {
    listeners_.push_back({++next_, std::move(h)});
    return next_;
  }
  // Removes the listener of that token; unknown tokens are ignored.
  void Unsubscribe(int token) {
    for (auto& l : listeners_)
      if (l.token == token) l.token = 0;
    if (raising_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.token == 0; });
  }
  // Calls every listener present when raising began and still subscribed.
  void Invoke(Args... args) {
    auto copy = listeners_;
    ++raising_;
    for (auto& l : copy) {
      if (!IsSubscribed(l.token)) continue;
      l.handler(args...);
    }
    if (--raising_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.token == 0; });
  }
  // Number of listeners subscribed now.
  size_t size() const {
    size_t n = 0;
    for (auto& l : listeners_) n += l.token != 0;
    return n;
  }
  void Clear() { listeners_.clear(); }

private:
  struct Listener {
    int token;
    Handler handler;
  };
  bool IsSubscribed(int token) const {
    for (auto& l : listeners_)
      if (l.token == token) return token != 0;
    return false;
  }
  std::vector<Listener> listeners_;
  int next_ = 0;
  int raising_ = 0;
};

}  // namespace jp
