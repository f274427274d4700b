#include "booths/throwing/register.h"

#include "booths/throwing/balloon.h"
#include "booths/throwing/dart.h"
#include "booths/throwing/darts.h"
#include "booths/throwing/power_gauge.h"
#include "booths/throwing/push_button.h"

void RegisterThrowingTypes(jp::ComponentRegistry& r) {
  r.Add<Ctrl_IndicadorFuerza>("Ctrl_IndicadorFuerza");
  r.Add<Ctrl_JuegoDardos>("Ctrl_JuegoDardos");
  r.Add<Ctrl_Dardo>("Ctrl_Dardo");
  r.Add<Ctrl_Globo>("Ctrl_Globo");
  r.Add<PushButton>("PushButton");
}
