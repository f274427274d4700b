#!/usr/bin/env python3
"""Writes scenes/prefabs/hud.json, the interface every booth shares. Run: python3 tools/scenes/hud.py

Pause control and panel, the power gauge (off unless a booth switches it on), the tutorial, the round
banner, the score pop-up template and the end-of-game screen with its rating invitation and the
out-of-lives panel (prefabs/no_lives.json). A booth binds the pause control to its controller with an
override of PauseButton's Button (scene_lib.booth_hud).
"""
import scene_lib
from scene_lib import (back_clicks, click, image, label, obj, panel_backdrop, rect, stretch, text_button, text_code,
                       ui)

GOLD, WHITE, LILAC = "#ffd84a", "#ffffff", "#d8d4ff"
DIM = "#0b0820b8"                   # backdrop of the pause and tutorial panels
BUTTON_FONT = 66
GREEN, GREY, RED = (f"sprites/ui/button_{c}.svg" for c in ("green", "grey", "red"))
RETURN = {"type": "KeyPress", "key": "Return"}  # Return presses a panel's main button on the desktop


def card(w, h, y=None):
    return ui("Card", [rect(w, h), image("sprites/ui/panel.svg")], None if y is None else (0, y))


def title(y, size, font, code):
    return ui("Title", [rect(*size), label(font, GOLD, bold=True), text_code(code)], (0, y))


def pause_button():
    return ui("PauseButton", [rect(170, 170, anchor=(1, 1), pivot=(1, 1)), image("sprites/ui/pause.svg"),
                              {"type": "Button"}], (-40, -60))


def gauge():
    return ui("Gauge", [rect(80, 600, anchor=(1, 0.5)), image(raycast=False, sprite="sprites/boxeo/gauge.svg"),
                        {"type": "Ctrl_IndicadorFuerza", "imgFlecha": "#Gauge/Arrow:Image"}], (-110, -260),
              active=False, children=[
        ui("Arrow", [rect(120, 60, anchor=scene_lib.CENTRE), image(raycast=False, sprite="sprites/boxeo/arrow.svg")],
           (-90, -266)),
    ])


def round_banner():
    return ui("Round", [rect(900, 260), image("sprites/ui/panel.svg", raycast=False), {"type": "CanvasGroup"},
                        {"type": "Animator", "controller": "anim/panel.json"}], (0, 300), active=False, children=[
        ui("Text", [rect(860, 200), label(100, GOLD, bold=True), text_code("round_next")]),
    ])


def popup_template():
    """The score pop-up the booths clone at a world point (Ctrl_PuntosGanados)."""
    return ui("PopupTemplate", [rect(400, 160), {"type": "CanvasGroup", "blocksRaycasts": False},
                                {"type": "Animator", "controller": "anim/score_popup.json"},
                                {"type": "Ctrl_PuntosGanados", "txtPuntos": "#PopupTemplate/Text/Label:Label"}],
              active=False, children=[
        ui("Text", [rect(300, 120), image("sprites/ui/pill.svg", raycast=False)], children=[
            ui("Label", [stretch(-70, -30), label(76, "#ffe14a", bold=True, wrap=False)]),
        ]),
    ])


def pause_panel():
    on = "#Pause:Ctrl_Pausa"
    buttons = [("Continue", GREEN, "CLickContinuar", "continue"), ("Tutorial", GREY, "MostrarTutorial", "how_to_play"),
               ("Home", RED, "ClickHome", "home")]
    return ui("Pause", [*panel_backdrop(DIM, "anim/panel_full.json", unscaled=True), {"type": "Ctrl_Pausa"},
                        back_clicks("#Pause/Continue:Button")], active=False, children=[
        card(900, 1100),
        title(330, (800, 150), 96, "pause_title"),
    ] + [text_button(name, (0, 10 - 210 * i), (560, 180), sprite, click(on, handler), code, BUTTON_FONT)
         for i, (name, sprite, handler, code) in enumerate(buttons)])


def tutorial_panel():
    """The booth's tutorial: its picture and text are set by the booth frame when it opens."""
    return ui("Tutorial", [*panel_backdrop(DIM, "anim/panel_full.json", unscaled=True),
                           {"type": "Ctrl_Tutorial", "txtTuto": "#Tutorial/Text:Label", "imgTuto": "#Tutorial/Image:Image"},
                           back_clicks("#Tutorial/Ok:Button")], active=False, children=[
        card(960, 1500),
        title(610, (860, 150), 90, "how_to_play"),
        ui("Image", [rect(640, 560), image(preserveAspect=True, raycast=False)], (0, 250)),
        ui("Text", [rect(840, 420), label(54, WHITE, wrap=True), text_code()], (0, -220)),
        text_button("Ok", (0, -580), (560, 180), GREEN, click("#Tutorial:Ctrl_Tutorial", "ClickOk"), "ok", BUTTON_FONT,
                    before=[RETURN]),
    ])


def figure(name, y, color, code, *, width=860, font=72, extra=()):
    """A figure of the end-of-game screen with its small caption above it."""
    return ui(name, [rect(width, 130), label(font, color, bold=True)], (0, y),
              children=[ui("Caption", [rect(860, 70), label(46, LILAC), text_code(code)], (0, 95)), *extra])


def rate_question(on):
    return ui("Rate", [*panel_backdrop("#0b0820a0", "anim/panel_full.json", unscaled=True),
                       back_clicks("#EndScreen/Rate/No:Button")], active=False, children=[
        card(900, 640),
        ui("Question", [rect(820, 220), label(60, WHITE, wrap=True), text_code("rate_question")], (0, 120)),
        text_button("Yes", (-210, -160), (380, 170), GREEN, click(on, "ClickRate", True), "yes", BUTTON_FONT),
        text_button("No", (210, -160), (380, 170), GREY, click(on, "ClickRate", False), "no", BUTTON_FONT),
    ])


def end_screen():
    on = "#EndScreen:Ctrl_FinalPartida"
    at = "#EndScreen/"
    controller = {"type": "Ctrl_FinalPartida", "txtPuntos": at + "Points:Label", "txtPuntosRecord": at + "Record:Label",
                  "txtTickets": at + "Tickets:Label", "txtNumVidas": at + "Lives/Full/Count:Label",
                  "lGoCorazones": [at + "Lives/Empty", at + "Lives/Full"], "goSinVidas": at + "NoLives",
                  "goRate": at + "Rate", "goPartGancho": at + "ClawGlow", "goNewRecord": at + "NewRecord"}
    heart = [rect(200, 180)]
    new_record = obj("NewRecord", pos=(315, 300, 0), rot=(0, 0, 8), active=False, comps=[
        rect(270, 96), image(RED, raycast=False), {"type": "CanvasGroup"}, {"type": "Animator", "controller": "anim/panel.json"},
    ], children=[ui("Text", [stretch(-40, -20), label(40, WHITE, bold=True, minFontSize=22), text_code("record_new")])])
    glow = {"type": "ParticleBurst", "count": 28, "duration": 1.2, "speed": 1.6, "size": 0.14, "gravity": 0, "loop": True,
            "startColor": "#fff6b0", "endColor": "#ffb40000"}
    return ui("EndScreen", [stretch(), image(color="#120c30e0"), {"type": "CanvasGroup"},
                            {"type": "PressDelay", "seconds": 0.4}, controller, back_clicks(at + "Home:Button")],
              active=False, children=[
        # Tall enough that the Home button clears the card's frame at the bottom.
        card(1000, 1840, 0),
        title(780, (820, 160), 100, "game_over"),  # clear of the card's frame in every language
        figure("Points", 520, WHITE, "points"),
        figure("Record", 300, "#7fe0ff", "record"),
        new_record,
        figure("Tickets", 80, "#ffb400", "tickets_won", width=600, font=80,
               extra=[ui("Icon", [rect(150, 90), image("sprites/ui/ticket.svg", raycast=False)], (-230, 0))]),
        ui("Lives", [rect(220, 200)], (0, -130), children=[
            ui("Empty", heart + [image("sprites/ui/heart_empty.svg", raycast=False)], active=False),
            ui("Full", heart + [image("sprites/ui/heart_full.svg", raycast=False)], children=[
                ui("Count", [rect(200, 180), label(70, WHITE, bold=True)])]),
        ]),
        ui("ClawGlow", [rect(900, 330), image("sprites/ui/glow.svg", raycast=False), glow], (0, -520), active=False),
        text_button("Replay", (0, -320), (640, 190), GREEN, click(on, "ClickReplay"), "replay", BUTTON_FONT,
                    before=[RETURN]),
        text_button("Claw", (0, -520), (640, 190), RED, click(on, "ClickGancho"), "claw", BUTTON_FONT,
                    after=[{"type": "ShippedSceneGate", "scene": "Gancho"}]),
        text_button("Home", (0, -730), (460, 170), GREY, click(on, "ClickHome"), "home", BUTTON_FONT),
        rate_question(on),
        {"prefab": "prefabs/no_lives.json"},
    ])


def prefab():
    return ui("Hud", [{"type": "Canvas", "sortingOrder": 10}, {"type": "RectTransform"}], children=[
        pause_button(), gauge(), round_banner(), popup_template(), pause_panel(), tutorial_panel(), end_screen(),
    ])


HEADER = """// The interface every booth shares, written by tools/scenes/hud.py (edit that, then run it): pause
// control and panel, power gauge (off unless a booth switches it on), tutorial, round banner, score pop-up
// template and the end-of-game screen with its rating invitation and out-of-lives panel. A booth scene
// binds the pause control to its controller with an override of PauseButton's Button.
"""


def main():
    scene_lib.write("scenes/prefabs/hud.json", HEADER, prefab())


if __name__ == "__main__":
    main()
