#!/usr/bin/env python3
"""Writes scenes/jollyport.scene.json, the home scene. Run: python3 tools/scenes/home_menu.py

The booth list has one button per booth, in the order of the booth enumeration; frame_tests.BoothTable
holds them to the game's booth table (src/frame/booth_table.cpp).
"""
import scene_lib
from scene_lib import click, image, rect, ui

# Saved name (the button's object and its art), build-table scene, in the order of GameManager::juego.
BOOTHS = [("dardos", "Dardos"), ("boxeo", "Boxing"), ("skeeball", "Skeeball"), ("disparo", "Disparos"),
          ("tarros", "Tarros"), ("portero", "Portero"), ("camellos", "camelRace01"), ("topos", "WachAMole")]
GRID_X = 262            # booth buttons stand in two columns at -x and +x
GRID_TOP, GRID_STEP = 620, 360
GREYED = "#8a8a9cff"    # a button whose scene has not shipped


STRETCH = {"type": "RectTransform", "sizeDelta": [0, 0], "anchorMin": [0, 0], "anchorMax": [1, 1]}


def label(size, color, text=None):
    c = {"type": "Label", "fontSize": size, "bold": True, "color": color, "alignment": 4, "wrap": False}
    if text is not None:
        c["text"] = text
    return c


def code(text_code):
    return {"type": "SetText", "textCode": text_code}


def title():
    return ui("Title", [STRETCH, {"type": "CanvasGroup", "blocksRaycasts": False}], children=[
        ui("Sign", [rect(1000, 520), image("sprites/menu/logo_sign.svg", raycast=False)], (0, 540)),
        ui("Logo", [rect(900, 220), label(140, "#ffffff", "JOLLY<color=#ffd84a>PORT</color>")], (0, 610)),
        ui("Subtitle", [rect(720, 80), label(54, "#fff4e4"), code("menu_subtitle")], (0, 385)),
    ])


def booth_button(juego, saved_name, scene):
    x = -GRID_X if juego % 2 == 0 else GRID_X
    y = GRID_TOP - GRID_STEP * (juego // 2)
    return ui(saved_name, [
        rect(500, 340), image(f"sprites/menu/booth_{saved_name}.svg"),
        click("#Menu:Ctrl_Menu", "IniciarJuego", juego, disabledColor=GREYED),
        {"type": "ShippedSceneGate", "scene": scene},
    ], (x, y), children=[
        ui("Caption", [rect(440, 76), label(48, "#ffffff"), code(f"booth_{saved_name}")], (0, -102)),
    ])


def booths():
    return ui("Booths", [STRETCH, {"type": "CanvasGroup"}], active=False, children=[
        ui("Board", [rect(1090, 1640), image("sprites/menu/board.svg", raycast=False)], (0, 150)),
        ui("Header", [rect(760, 130), label(84, "#ffd84a"), code("menu_pick_booth")], (40, 880)),
    ] + [booth_button(j, name, scene) for j, (name, scene) in enumerate(BOOTHS)])


def claw():
    glow = {"type": "ParticleBurst", "count": 24, "duration": 1.2, "speed": 1.4, "size": 0.12, "gravity": 0,
            "loop": True, "startColor": "#fff6b0", "endColor": "#ffb40000"}
    return ui("Claw", [
        rect(1000, 240), image("sprites/menu/claw.svg"), click("#Menu:Ctrl_Menu", "ClickGancho", disabledColor=GREYED),
        {"type": "CanvasGroup"}, {"type": "ShippedSceneGate", "scene": "Gancho"},
    ], (0, -810), children=[
        ui("Glow", [rect(1080, 320), image("sprites/menu/glow_frame.svg", raycast=False),
                    {"type": "Animator", "controller": "anim/menu_glow.json"}, glow], active=False),
        ui("Caption", [rect(640, 120), label(72, "#ffffff"), code("claw")], (130, 0)),
    ])


def counters():
    def heart(name, sprite, colour, count, active=None):
        return ui(name, [rect(150, 135), image(sprite, raycast=False)], (-100, 5), active=active, children=[
            ui("Count", [rect(160, 120), label(84, colour, count)], (170, 0))])
    lives = ui("Lives", [rect(380, 150), image("sprites/menu/pill.svg", raycast=False)], (-320, 1080), children=[
        heart("Empty", "sprites/ui/heart_empty.svg", "#d8d4ff", "0", active=False),
        heart("Full", "sprites/ui/heart_full.svg", "#ffffff", "10"),
    ])
    tickets = ui("Tickets", [rect(380, 150), image("sprites/menu/pill.svg", raycast=False)], (320, 1080), children=[
        ui("Icon", [rect(150, 90), image("sprites/ui/ticket.svg", raycast=False)], (-100, 5)),
        # Seven digits fit: the label shrinks down to 34 before it would spill.
        ui("Count", [rect(214, 120), dict(label(84, "#ffd84a", "0"), minFontSize=34)], (78, 5)),
    ])
    return [lives, tickets]


def menu():
    controller = {
        "type": "Ctrl_Menu", "goSettings": "#Menu/Settings", "goSinVidas": "#Menu/NoLives",
        "lGoCorazones": ["#Menu/Lives/Empty", "#Menu/Lives/Full"], "txtNumVidas": "#Menu/Lives/Full/Count:Label",
        "txtNumTickets": "#Menu/Tickets/Count:Label", "goBrilloBotGancho": "#Menu/Claw/Glow",
        "audio_cancion": "audio/menu/cancion.wav", "hudMenu": "#Menu",
        "lAudios_barraquero": [f"audio/menu/barraquero_{i}.wav" for i in (1, 2, 3)]}
    return ui("Menu", [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "Animator", "controller": "anim/menu.json"},
                       controller], children=[
        ui("Background", [STRETCH, image("sprites/menu/background.svg", raycast=False)]),
        title(),
        ui("Play", [rect(640, 240), image("sprites/menu/play.svg"), click("#Menu:Animator", "SetTrigger", "juegos")],
           (0, -300), children=[ui("Caption", [rect(400, 200), label(104, "#ffffff"), code("play")], (90, 10))]),
        booths(),
        ui("Back", [rect(170, 170), image("sprites/menu/back.svg"), click("#Menu:Animator", "SetTrigger", "back"),
                    {"type": "BackClicks", "button": "#Menu/Back:Button"}], (-430, 880)),
        claw(),
        *counters(),
        # The gear before the out-of-lives panel, so the panel's dimmer covers it as it covers the rest.
        ui("SettingsButton", [rect(170, 170), image("sprites/settings/gear.svg"),
                              click("#Menu:Ctrl_Menu", "ClickSettings")], (440, -1100)),
        {"prefab": "prefabs/no_lives.json"},
        {"prefab": "prefabs/settings.json"},
        {"prefab": "prefabs/quit_question.json"},
    ])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#160a3c"}]},
        menu(),
        {"prefab": "prefabs/consent.json"},
    ]}


HEADER = """// The home scene "Jollyport", written by tools/scenes/home_menu.py (edit that, then run it): the
// fairground title view with the play control, the booth list it opens ("insta-juegos" opens it at once),
// lives and tickets, the claw machine with its glow and the out-of-lives panel, the settings control with
// its panel, and the privacy consent window over everything. Booth and claw buttons stay greyed out until
// their scene ships. Back closes the open panel, returns from the booth list to the title view, and on the
// title view asks before leaving.
"""


def main():
    scene_lib.write("scenes/jollyport.scene.json", HEADER, scene())


if __name__ == "__main__":
    main()
