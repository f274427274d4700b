#include "booths/throwing/register.h"

#include "booths/throwing/power_gauge.h"

void RegisterThrowingTypes(jp::ComponentRegistry& r) { r.Add<Ctrl_IndicadorFuerza>("Ctrl_IndicadorFuerza"); }
