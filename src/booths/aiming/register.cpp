#include "booths/aiming/register.h"

#include "booths/aiming/whack_a_mole.h"

void RegisterAimingTypes(jp::ComponentRegistry& r) {
  r.Add<Ctrl_JuegoTopos>("Ctrl_JuegoTopos");
  r.Add<Ctrl_AgujeroTopo>("Ctrl_AgujeroTopo");
}
