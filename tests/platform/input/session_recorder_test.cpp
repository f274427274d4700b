// What the recorder writes, fed back through the scripted input, gives the game the very same input
// frame by frame, however the presses, releases, moves and keys of one frame came.
#include "platform/input/session_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/input/scripted_input.h"

using namespace jp;

namespace {

// What the game can read of the input in one frame.
struct Seen {
  // The first two and back hold for a single frame, while held, space, escape and paused last as
  // long as their state does.
  bool down, up, held, back, space, escape, paused;
  glm::vec2 pos;
  // The floats in pos are compared exactly, so a replay that lands even slightly beside the
  // recorded point fails.
  bool operator==(const Seen&) const = default;
};

class Watcher : public Module {
public:
  // Points at a vector of the test, which must outlive the engine that owns this module.
  std::vector<Seen>* out;
  explicit Watcher(std::vector<Seen>& o) : out(&o) {}
  // Reads at the end of the frame, once the input polled in it has been applied. The values are
  // listed in the order of the fields of Seen.
  void EndFrame() override {
    out->push_back({Input::GetMouseButtonDown(), Input::GetMouseButtonUp(), Input::GetMouseButton(),
                    Input::GetBackDown(), Input::GetKey(Key::Space), Input::GetKey(Key::Escape), Application::isPaused(),
                    Input::mousePosition()});
  }
};

// A hand that does, at the start of given frames, whatever a backend might have done in one poll (frame 0:
// before the first frame).
class Hand : public Module {
public:
  std::map<long long, std::function<void()>> at;
  void PollInput() override {
    // Frames without an entry do nothing, so a pointer or key keeps the state it was last given.
    if (auto it = at.find(Engine::Get().frameCount()); it != at.end()) it->second();
  }
};

// Lets a failed EXPECT_EQ print both frames in words instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "down " << s.down << " up " << s.up << " held " << s.held << " back " << s.back << " space " << s.space
           << " escape " << s.escape << " paused " << s.paused << " at " << s.pos.x << "," << s.pos.y;
}

}  // namespace

TEST(SessionRecorder, ItsRecordingReplaysTheSameInputFrameByFrame) {
  // Fractional coordinates make sure that the recording does not round positions to whole pixels.
  const glm::vec2 a{100.5f, 200.25f}, b{333.0f, 901.75f};
  struct Case {
    const char* name;
    // The keys are frame numbers. The actions capture a and b by reference, which works because
    // both outlive the cases.
    std::map<long long, std::function<void()>> at;
  } cases[] = {
      {"a press held and let go",
       {{2, [&] { Input::PointerDown(a); }}, {4, [&] { Input::SetPointer(b); }}, {6, [&] { Input::PointerUp(b); }}}},
      {"a press let go in its own frame", {{2, [&] { Input::PointerDown(a); Input::PointerUp(a); }}}},
      {"let go and pressed again in one frame",
       {{2, [&] { Input::PointerDown(a); }}, {4, [&] { Input::PointerUp(a); Input::PointerDown(b); }}, {5, [&] { Input::PointerUp(b); }}}},
      {"pressed, let go and pressed again in one frame",
       {{2, [&] { Input::PointerDown(a); Input::PointerUp(a); Input::PointerDown(b); }}, {3, [&] { Input::PointerUp(b); }}}},
      {"held, let go, pressed and let go in one frame",
       {{2, [&] { Input::PointerDown(a); }}, {3, [&] { Input::PointerUp(a); Input::PointerDown(b); Input::PointerUp(b); }}}},
      {"a pointer moving without a press", {{2, [&] { Input::SetPointer(a); }}, {3, [&] { Input::SetPointer(b); }}}},
      {"a key held over frames",
       {{2, [&] { Input::SetKey(Key::Space, true); }}, {5, [&] { Input::SetKey(Key::Space, false); }}}},
      {"Escape, which is also back", {{2, [&] { Input::SetKey(Key::Escape, true); }}, {3, [&] { Input::SetKey(Key::Escape, false); }}}},
      {"a phone's back button", {{3, [&] { Input::PressBack(); }}}},
      {"a key still held at the end", {{7, [&] { Input::SetKey(Key::Space, true); }}}},
      {"to the background and back", {{3, [&] { Application::SetPaused(true); }}, {5, [&] { Application::SetPaused(false); }}}},
      {"a window that opens in the background", {{0, [&] { Application::SetPaused(true); }}, {4, [&] { Application::SetPaused(false); }}}},
  };
  // Uneven frames, as a window's are.
  const std::vector<double> steps = {0.016, 0.017, 0.0331, 0.016, 0.015, 0.02, 0.016, 0.018};
  // Each case runs twice: first by hand with the recorder listening, then from the recording alone
  // in a fresh engine. The two logs must match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seen> played, replayed;
    SessionRecording recording;
    {
      // The paused state belongs to Application and not to the engine, so it has to be cleared
      // before both runs.
      Application::Reset();
      Engine engine;
      auto* hand = engine.AddModule(std::make_unique<Hand>());
      hand->at = c.at;
      // Frame 0 is played here, before the recorder exists. A window that opens paused must
      // therefore be noticed from the state the recorder finds and not from a change it sees.
      if (auto it = c.at.find(0); it != c.at.end()) it->second();
      auto* recorder = engine.AddModule(std::make_unique<SessionRecorder>());
      engine.AddModule(std::make_unique<Watcher>(played));
      for (double s : steps) engine.Frame(s);
      // Copied out before the block ends, because the engine owns the recorder and takes it along.
      recording = recorder->Recording();
    }
    // The steps must be kept exactly: a replayed event is placed by time, and a slightly different
    // frame length could push it into a neighbouring frame.
    ASSERT_EQ(recording.steps, steps);
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScript(recording.events, events, error)) << error << "\n" << recording.events.dump(1);
    {
      Application::Reset();
      Engine engine;
      engine.AddModule(std::make_unique<ScriptedInput>(std::move(events)));
      engine.AddModule(std::make_unique<Watcher>(replayed));
      // Uses the recorded steps and not the original list, so the recording alone is enough to
      // repeat the session.
      for (double s : recording.steps) engine.Frame(s);
    }
    ASSERT_EQ(replayed.size(), played.size());
    // Index 0 holds frame 1, hence the f + 1 in the message, which then matches the frame numbers
    // in the cases.
    for (size_t f = 0; f < played.size(); ++f) EXPECT_EQ(replayed[f], played[f]) << "frame " << f + 1 << "\n" << recording.events.dump(1);
  }
}
