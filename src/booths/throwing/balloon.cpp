/*
 * Switches a balloon between whole and burst by turning its renderer, collider and effect on or
 * off, so one object can be burst and restored repeatedly.
 */
#include "booths/throwing/balloon.h"

#include "booths/throwing/darts.h"
#include "platform/physics/collider.h"
#include "platform/render/renderers.h"

using namespace jp;

void Ctrl_Globo::Reflect(Reflector& r) {
  r.Field("goPartExplosion", goPartExplosion);
  r.Field("deOro", deOro);
}

void Ctrl_Globo::Colision() {
  // Two colliders of one dart can enter in the same step; the balloon pays once.
  if (burst_) return;
  burst_ = true;
  if (auto* mr = GetComponent<MeshRenderer>()) mr->SetEnabled(false);
  SetActiveIfAlive(goPartExplosion, true);
  if (auto* mc = GetComponent<MeshCollider>()) mc->SetEnabled(false);
  // Comes last, so the booth finds burst() already true.
  if (Ctrl_JuegoDardos* booth = Ctrl_JuegoDardos::Instance.get()) booth->GloboExplotado(this);
}

void Ctrl_Globo::ReiniciarGlobo() {
  burst_ = false;
  if (auto* mr = GetComponent<MeshRenderer>()) mr->SetEnabled(true);
  SetActiveIfAlive(goPartExplosion, false);
  if (auto* mc = GetComponent<MeshCollider>()) mc->SetEnabled(true);
  // Gold has to be given after this call, since it is wiped here.
  deOro = false;
}
