/*
 * Polls the game manager's balance version each frame and rewrites the text only when it differs
 * from the one last drawn.
 */
#include "frame/balance_label.h"

#include "frame/game_manager.h"
#include "platform/core/debug.h"
#include "platform/ui/widgets.h"

using namespace jp;

void BalanceLabel::Reflect(Reflector& r) {
  r.Field("shows", shows);
  r.Field("label", label);
}

void BalanceLabel::Start() {
  if (!label) label = GetComponent<Label>();
  if (shows != "tickets" && shows != "lives")
    Debug::LogWarning("BalanceLabel on \"" + gameObject()->Path() + "\": shows \"" + shows +
                      "\", which is neither \"tickets\" nor \"lives\"; it shows the tickets");
  Redraw();
}

void BalanceLabel::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->BalanceVersion() != seenVersion_) Redraw();
}

// Without a manager or label, seenVersion_ stays as it was, so Update tries again on later frames.
// Any value of shows but "lives" gives tickets.
void BalanceLabel::Redraw() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !label) return;
  seenVersion_ = gm->BalanceVersion();
  label->SetText(std::to_string(shows == "lives" ? gm->numVidas : gm->ObtNumTickets()));
}
