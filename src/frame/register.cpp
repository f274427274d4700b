/*
 * Ties the frame's component classes to the text names by which data refers to them.
 */
#include "frame/register.h"

#include "frame/balance_label.h"
#include "frame/end_screen.h"
#include "frame/fall_limit.h"
#include "frame/game_manager.h"
#include "frame/home_menu.h"
#include "frame/juego.h"
#include "frame/out_of_lives_panel.h"
#include "frame/pause_panel.h"
#include "frame/quit_question.h"
#include "frame/score_popup.h"
#include "frame/shipped_scene_gate.h"
#include "frame/splash.h"
#include "frame/tutorial_panel.h"

// The strings are a contract with saved data: changing one leaves scenes that use the old name
// without a matching type, while a C++ class can be renamed freely if its string stays.
void RegisterFrameTypes(jp::ComponentRegistry& r) {
  r.Add<GameManager>("GameManager");
  r.Add<Juego>("Juego");
  r.Add<FallLimit>("FallLimit");
  r.Add<Ctrl_Pausa>("Ctrl_Pausa");
  r.Add<Ctrl_Tutorial>("Ctrl_Tutorial");
  r.Add<Ctrl_FinalPartida>("Ctrl_FinalPartida");
  r.Add<Ctrl_SinVidas>("Ctrl_SinVidas");
  r.Add<Ctrl_PuntosGanados>("Ctrl_PuntosGanados");
  r.Add<ShippedSceneGate>("ShippedSceneGate");
  r.Add<SplashAnimFunctions>("SplashAnimFunctions");
  r.Add<Ctrl_Menu>("Ctrl_Menu");
  r.Add<BalanceLabel>("BalanceLabel");
  r.Add<QuitQuestion>("QuitQuestion");
}
