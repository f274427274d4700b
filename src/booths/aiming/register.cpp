/*
 * Puts the component classes of the aiming booths into the registry it is given, each under a text
 * name equal to its class name. The booth controllers stand beside the smaller parts they work
 * with, such as targets, balls and pointers.
 */
#include "booths/aiming/register.h"

#include "booths/aiming/boxing.h"
#include "booths/aiming/penalty.h"
#include "booths/aiming/shooting_gallery.h"
#include "booths/aiming/tin_can_alley.h"
#include "booths/aiming/tower_pointer.h"
#include "booths/aiming/whack_a_mole.h"

// The compiler checks the type but not the string, so renaming a class leaves its registered name
// as it was.
void RegisterAimingTypes(jp::ComponentRegistry& r) {
  r.Add<Ctrl_JuegoTopos>("Ctrl_JuegoTopos");
  r.Add<Ctrl_JuegoBoxeo>("Ctrl_JuegoBoxeo");
  r.Add<Ctrl_JuegoPortero>("Ctrl_JuegoPortero");
  r.Add<Ctrl_Portero>("Ctrl_Portero");
  r.Add<Ctrl_BolaPortero>("Ctrl_BolaPortero");
  r.Add<Ctrl_PuntosExtra>("Ctrl_PuntosExtra");
  r.Add<PenaltySpot>("PenaltySpot");
  r.Add<Ctrl_AgujeroTopo>("Ctrl_AgujeroTopo");
  r.Add<Ctrl_JuegoDisparos>("Ctrl_JuegoDisparos");
  r.Add<Ctrl_DianaDisparos>("Ctrl_DianaDisparos");
  r.Add<Ctrl_TrozoDiana>("Ctrl_TrozoDiana");
  r.Add<Ctrl_BalaDianas>("Ctrl_BalaDianas");
  r.Add<Ctrl_SuperficiePulsar>("Ctrl_SuperficiePulsar");
  r.Add<Ctrl_JuegoTarros>("Ctrl_JuegoTarros");
  r.Add<Ctrl_Tarro>("Ctrl_Tarro");
  r.Add<Ctrl_BolaTarros>("Ctrl_BolaTarros");
  r.Add<TowerPointer>("TowerPointer");
}
