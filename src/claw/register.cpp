/*
 * Ties the component types of the claw scene to the string names they are registered under. Each
 * string repeats its class name by hand, so renaming a class leaves its registered name unchanged
 * until the string is edited too.
 */
#include "claw/register.h"

#include "claw/claw_grip.h"
#include "claw/claw_lobby.h"
#include "claw/claw_machine.h"
#include "claw/claw_price_label.h"
#include "claw/claw_rope.h"

void RegisterClawTypes(jp::ComponentRegistry& r) {
  r.Add<Datos_Peluche>("Datos_Peluche");
  r.Add<Ctrl_PremioGancho>("Ctrl_PremioGancho");
  r.Add<Ctrl_JuegoGancho>("Ctrl_JuegoGancho");
  r.Add<Ctrl_JoystickGancho>("Ctrl_JoystickGancho");
  r.Add<Ctrl_BotonGancho>("Ctrl_BotonGancho");
  r.Add<Ctrl_MenuGancho>("Ctrl_MenuGancho");
  r.Add<Ctrl_PremiosGancho>("Ctrl_PremiosGancho");
  r.Add<Ctrl_ImagenPremioGancho>("Ctrl_ImagenPremioGancho");
  r.Add<ClawRope>("ClawRope");
  r.Add<ClawGrip>("ClawGrip");
  r.Add<ClawPriceLabel>("ClawPriceLabel");
}
