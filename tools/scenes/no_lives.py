#!/usr/bin/env python3
"""Writes scenes/prefabs/no_lives.json, the out-of-lives panel of the home menu and of every end-of-game
screen (prefabs/hud.json holds one). Run: python3 tools/scenes/no_lives.py"""
import scene_lib
from scene_lib import back_clicks, click, image, label, panel_backdrop, rect, text_button, text_code, ui

CARD = (920, 1100)
BUTTON_FONT = 66
SELF = "#:Ctrl_SinVidas"


def prefab():
    return ui("NoLives", [*panel_backdrop("#0b0820b8", "anim/panel_full.json", unscaled=True),
                          {"type": "Ctrl_SinVidas"}, back_clicks("#Close:Button")], active=False, children=[
        ui("Card", [rect(*CARD), image("sprites/ui/panel.svg")]),
        ui("Title", [rect(820, 150), label(84, "#ffd84a", bold=True), text_code("nolives_title")], (0, 380)),
        ui("Heart", [rect(220, 200), image("sprites/ui/heart_empty.svg", raycast=False)], (0, 190)),
        ui("Text", [rect(800, 200), label(52, "#ffffff", wrap=True), text_code("nolives_text")], (0, -10)),
        text_button("Watch", (0, -210), (640, 180), "sprites/ui/button_green.svg", click(SELF, "ClickVerAnuncio"),
                    "watch_video", BUTTON_FONT),
        text_button("Close", (0, -400), (480, 170), "sprites/ui/button_grey.svg", click(SELF, "ClickCerrar"),
                    "close", BUTTON_FONT),
    ])


HEADER = """// The out-of-lives panel of the home menu and of every end-of-game screen, written by
// tools/scenes/no_lives.py (edit that, then run it): watching a rewarded advert refills the lives.
// Inactive until opened.
"""


def main():
    scene_lib.write("scenes/prefabs/no_lives.json", HEADER, prefab())


if __name__ == "__main__":
    main()
