/*
 * Registers the gauge component under a string equal to its class name.
 */
#include "booths/kit/register.h"

#include "booths/kit/power_gauge.h"

void RegisterBoothKitTypes(jp::ComponentRegistry& r) { r.Add<Ctrl_IndicadorFuerza>("Ctrl_IndicadorFuerza"); }
