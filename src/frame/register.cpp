#include "frame/register.h"

#include "frame/game_manager.h"
#include "text/game_texts_container.h"
#include "text/set_text.h"

void RegisterFrameTypes(jp::ComponentRegistry& r) {
  r.Add<GameManager>("GameManager");
  r.Add<GameTextsContainer>("GameTextsContainer");
  r.Add<SetText>("SetText");
}
