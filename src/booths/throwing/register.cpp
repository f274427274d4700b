#include "booths/throwing/register.h"

#include "booths/throwing/camel_race.h"
#include "booths/throwing/power_gauge.h"

void RegisterThrowingTypes(jp::ComponentRegistry& r) {
  r.Add<Ctrl_IndicadorFuerza>("Ctrl_IndicadorFuerza");
  r.Add<Ctrl_JuegoCamellos>("Ctrl_JuegoCamellos");
  r.Add<Ctrl_Camello>("Ctrl_Camello");
  r.Add<Ctrl_PelotaCamellos>("Ctrl_PelotaCamellos");
  r.Add<Ctrl_AgujeroCamellos>("Ctrl_AgujeroCamellos");
}
