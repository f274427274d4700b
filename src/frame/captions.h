#pragma once
// Captions of the barker's calls for a player who has the sound off: the line he would have called shows
// as text for a few seconds. One Captions on the services object, over every scene.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class SetText;

class Captions : public jp::Component {
public:
  static jp::Ref<Captions> Instance;

  jp::Ref<jp::GameObject> goCaption;  // the caption strip, inactive while nothing is said
  jp::Ref<SetText> txtCaption;        // its text
  float seconds = 3.5f;               // how long a caption stays, seconds of real time

  // Shows the text of textCode when the sound is off; nothing when it is on (the call is heard).
  static void Say(const std::string& textCode);
  // The caption codes of the barker's calls at a booth and of his greetings at home (index from 0).
  static std::string BarkerCall(int i) { return "caption_barker_" + std::to_string(i + 1); }
  static std::string Greeting(int i) { return "caption_greeting_" + std::to_string(i + 1); }

  void Reflect(jp::Reflector& r) override;
  void Awake() override;
  void OnDestroy() override;
  // Hides the strip once its time is up (real time: it also runs out while a tutorial stops the game).
  void Update() override;

private:
  double hideAt_ = -1;
};
