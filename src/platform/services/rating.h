#pragma once
// The in-app rating prompt. Main thread only.

namespace jp {

class RatingService {
public:
  virtual ~RatingService() = default;
  // Whether this device's prompt is switched off (the game then opens its store page instead).
  virtual bool IsPromptSwitchedOff() const = 0;
  // Asks for the prompt to be shown.
  virtual void ShowPrompt() = 0;
};

// The desktop has no rating prompt: it reports it switched off.
class DesktopRating final : public RatingService {
public:
  bool IsPromptSwitchedOff() const override { return true; }
  void ShowPrompt() override;
};

// Rating driven by a test or script: the switch is set from outside, prompts are counted.
class ScriptedRating final : public RatingService {
public:
  bool IsPromptSwitchedOff() const override { return switchedOff_; }
  void ShowPrompt() override { ++prompts_; }
  // Sets what IsPromptSwitchedOff reports (default false).
  void SetSwitchedOff(bool off) { switchedOff_ = off; }
  // How many times the prompt was asked for.
  int PromptCount() const { return prompts_; }

private:
  bool switchedOff_ = false;
  int prompts_ = 0;
};

}  // namespace jp
