#!/usr/bin/env python3
"""Writes scenes/prefabs/settings.json, the settings panel of the home menu. Run: python3 tools/scenes/settings_panel.py

From the top: the language (flag between two arrows, its name), the sound switch, the relaxed-play and
reduced-motion switches, the studio's pages, more games, rating and the version; the close control sits
in the card's corner.
"""
import scene_lib
from scene_lib import back_clicks, click, image, label, panel_backdrop, rect, text_code, ui

SELF = "#:Ctrl_Settings"
ART = "sprites/settings/"
# The languages in the order the arrows step through them, each with its flag.
LANGUAGES = ["EN", "ES", "FR", "PT", "IT", "DE", "RU", "ID"]
CREAM, WHITE, GOLD = "#fff4e4", "#ffffff", "#ffd84a"

FLAG_Y = 715
ARROW_X = 330
ROW = (680, 170)         # the wide buttons
ROW_STEP = 190           # between the wide buttons, top to bottom
SOUND_Y = 390            # then the two switches below it
SOCIAL_Y, SOCIAL_X = -335, 230
MORE_GAMES_Y = -535      # then rating below it


def heading(name, y, code, bold=None, color=CREAM):
    return ui(name, [rect(800, 80), label(54, color, bold=bold, wrap=False), text_code(code)], (0, y))


def icon(name, x, size, file, y=4, active=None):
    return ui(name, [rect(*size), image(ART + file, raycast=False)], (x, y), active=active)


def row_caption(x, size, font, code, wrap=False):
    return ui("Caption", [rect(*size), label(font, WHITE, bold=True, wrap=wrap), text_code(code)], (x, 4))


def row_button(name, y, sprite, handler, children):
    return ui(name, [rect(*ROW), image(sprite), click(SELF, handler)], (0, y), children=children)


def switch(name, y, handler, code):
    """A wide button with an on and an off picture, the controller showing one of them."""
    return row_button(name, y, "sprites/ui/button_grey.svg", handler, [
        icon("On", -235, (150, 90), "switch_on.svg"),
        icon("Off", -235, (150, 90), "switch_off.svg", active=False),
        row_caption(75, (460, 140), 50, code, wrap=None),
    ])


def square_button(name, pos, size, file, handler, arg=None):
    return ui(name, [rect(size, size), image(ART + file), click(SELF, handler, arg)], pos)


def prefab():
    controller = {
        "type": "Ctrl_Settings", "txtVersion": "#Version:Label", "imgBandera": "#Flag:Image",
        "lIdiomas": LANGUAGES, "lImgBanderas": [f"{ART}flag_{code.lower()}.svg" for code in LANGUAGES],
        "goSonidoOn": "#SoundOn", "goSonidoOff": "#SoundOff", "goRelaxedOn": "#Relaxed/On",
        "goRelaxedOff": "#Relaxed/Off", "goReducedMotionOn": "#ReducedMotion/On",
        "goReducedMotionOff": "#ReducedMotion/Off"}
    sound_y = SOUND_Y + 6  # the speaker stands a little above the caption's line
    socials = [square_button(name, (x, SOCIAL_Y), 180, f"{name.lower()}.svg", f"Click{name}")
               for name, x in (("Twitter", -SOCIAL_X), ("Instagram", 0), ("Facebook", SOCIAL_X))]
    return ui("Settings", [*panel_backdrop("#0b0820c8", "anim/panel_full.json", unscaled=True), controller,
                           back_clicks("#Close:Button")], active=False, children=[
        ui("Card", [rect(1000, 2080), image("sprites/ui/panel.svg")], (0, 70)),
        ui("Title", [rect(660, 130), label(76, GOLD, bold=True, wrap=False), text_code("settings_title")], (0, 1010)),
        square_button("Close", (425, 1085), 170, "close.svg", "CerrarSettings"),
        heading("LanguageCaption", 880, "settings_language"),
        ui("Flag", [rect(330, 220), image(f"{ART}flag_en.svg", raycast=False)], (0, FLAG_Y)),
        square_button("PrevLanguage", (-ARROW_X, FLAG_Y), 170, "arrow_prev.svg", "ClickSigIdioma", -1),
        square_button("NextLanguage", (ARROW_X, FLAG_Y), 170, "arrow_next.svg", "ClickSigIdioma", 1),
        heading("LanguageName", 555, "settings_language_name", bold=True, color=WHITE),
        row_button("Sound", SOUND_Y, "sprites/ui/button_grey.svg", "ClickSonido",
                   [row_caption(60, (480, 140), 64, "settings_sound")]),
        icon("SoundOn", -230, (120, 120), "sound_on.svg", y=sound_y),
        icon("SoundOff", -230, (120, 120), "sound_off.svg", y=sound_y, active=False),
        switch("Relaxed", SOUND_Y - ROW_STEP, "ClickRelaxed", "settings_relaxed"),
        switch("ReducedMotion", SOUND_Y - 2 * ROW_STEP, "ClickReducedMotion", "settings_reduced_motion"),
        heading("FollowCaption", -175, "settings_follow"),
        *socials,
        row_button("MoreGames", MORE_GAMES_Y, f"{ART}button_blue.svg", "ClickMoreGames", [
            icon("Icon", -240, (96, 96), "more_games.svg"), row_caption(50, (500, 130), 60, "settings_more_games")]),
        row_button("Rate", MORE_GAMES_Y - ROW_STEP, "sprites/ui/button_green.svg", "ClickRate", [
            icon("Icon", -240, (104, 104), "star.svg"), row_caption(50, (500, 130), 60, "settings_rate")]),
        ui("Version", [rect(600, 60), label(40, "#d8d0f4", wrap=False)], (0, -870)),
    ])


HEADER = """// The settings panel of the home menu, written by tools/scenes/settings_panel.py (edit that, then run
// it): the language (flag and arrows), the sound switch, the studio's pages, more games, rating, the
// version and the close control, and the relaxed-play and reduced-motion switches. Inactive until the
// menu opens it.
"""


def main():
    scene_lib.write("scenes/prefabs/settings.json", HEADER, prefab())


if __name__ == "__main__":
    main()
