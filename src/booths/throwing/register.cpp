/*
 * Enters the throwing booths' component types in a registry, each under a text name.
 */
#include "booths/throwing/register.h"

#include "booths/throwing/balloon.h"
#include "booths/throwing/camel_race.h"
#include "booths/throwing/dart.h"
#include "booths/throwing/darts.h"
#include "booths/throwing/machine_button.h"
#include "booths/throwing/push_button.h"
#include "booths/throwing/skee_ball.h"
#include "booths/throwing/sliding_gate.h"

// The names are literals, so renaming a class leaves its registered name unchanged. A new
// component needs its own line and its header above.
void RegisterThrowingTypes(jp::ComponentRegistry& r) {
  r.Add<Ctrl_JuegoDardos>("Ctrl_JuegoDardos");
  r.Add<Ctrl_Dardo>("Ctrl_Dardo");
  r.Add<Ctrl_Globo>("Ctrl_Globo");
  // HeldButton, the shared base, has no entry: it is abstract, and only its two concrete kinds can
  // be created.
  r.Add<PushButton>("PushButton");
  r.Add<Ctrl_JuegoSkeeBall>("Ctrl_JuegoSkeeBall");
  r.Add<Ctrl_PelotaSkeeBall>("Ctrl_PelotaSkeeBall");
  r.Add<Ctrl_DetectorSkeeBall>("Ctrl_DetectorSkeeBall");
  r.Add<MachineButton>("MachineButton");
  r.Add<Ctrl_JuegoCamellos>("Ctrl_JuegoCamellos");
  r.Add<Ctrl_Camello>("Ctrl_Camello");
  r.Add<Ctrl_PelotaCamellos>("Ctrl_PelotaCamellos");
  r.Add<Ctrl_AgujeroCamellos>("Ctrl_AgujeroCamellos");
  r.Add<SlidingGate>("SlidingGate");
}
