#!/usr/bin/env python3
"""Writes scenes/boxing.scene.json, the punch-machine booth. Run: python3 tools/scenes/boxing.py"""
import scene_lib
from scene_lib import mesh, obj

HEADER = """// The punch-machine booth: a striped tent, the machine with its hanging target and the glove in front;
// the strength gauge, charging clock and needle scale on the interface, and one big press control.
// The score so far stands in the Total panel at the top left; the board under it shows the last punch and
// the round's minimum. The needle's scale sits on the cabinet below the machine's sign.
"""

GOLD = "#f2c14a"
PURPLE = "#4a1c7a"
GLOVE_DARK = "#b8141a"
CREAM = "#f4f0e6"
BULB = "#fff2a0"
BULBS = 9           # bulbs along the sign's top and bottom edges, 0.2 m apart
# A press charges 1.5 (of the gauge's 100) and the needle starts at 1000 units a second over its 380 each
# side. With 1 and 520 a player who stops the needle near the middle earned 11.4 tickets a minute: every
# round takes over 14 s whatever is charged, and the ticket ladder pays ever less a point. Stronger punches
# pay more than the rounds more they last take, and a quicker needle comes back to the middle sooner: 12.3
# a minute over 40 games of 2.6 minutes (1.25: 11.8 in 2.2; 2: 12.8, but over 3.5 minutes of pounding).
PRESS_CHARGE = 1.5
NEEDLE_SPEED = 1000
HIT_SCALES = [0.7, 1.0, 1.35, 1.8]   # the star that flashes on a punch, one per strength band


def part(name, kind, color, smooth, pos=None, scale=None, rot=None, texture=None):
    return obj(name, pos=pos, rot=rot, scale=scale, comps=[mesh(kind, color, smooth, texture=texture)])


def tent():
    return obj("Tent", children=[
        part("BackWall", "box", "#ffffff", 0.1, [0, 3, 2.5], [9, 10, 0.2], texture="sprites/boxeo/stripes.svg"),
        part("PostL", "cylinder", GOLD, 0.6, [-2.6, 2.5, 0.5], [0.25, 3.8, 0.25]),
        part("PostR", "cylinder", GOLD, 0.6, [2.6, 2.5, 0.5], [0.25, 3.8, 0.25]),
    ])


def marquee():
    bulbs = []
    for i in range(BULBS):
        x = -0.8 + 0.2 * i
        for row, y in (("T", 0.3), ("B", -0.3)):
            bulbs.append(part(f"Bulb{row}{i}", "sphere", BULB, 0.8, [x, y, -0.08], [0.08, 0.08, 0.08]))
    return obj("Marquee", pos=[0, 0.4, -0.05], children=[
        part("Board", "box", PURPLE, 0.5, [0, 0, 0], [1.75, 0.75, 0.1]),
        obj("Title", pos=[0, 0, -0.07], comps=[
            {"type": "TextMesh", "text": "Boxeo", "characterSize": 0.15, "color": "#ffe14a", "bold": True},
            {"type": "SetText", "textCode": "booth_boxeo"}]),
        obj("Bulbs", children=bulbs),
    ])


def machine():
    return obj("Machine", children=[
        part("Cabinet", "box", "#2a46b8", 0.5, [0, 0.6, 0.6], [1.8, 3.6, 1.2]),
        part("CabinetTrim", "box", GOLD, 0.7, [0, 2.45, 0.6], [2.0, 0.18, 1.3]),
        part("Base", "box", PURPLE, 0.3, [0, -1.0, 0.2], [2.4, 0.4, 2.2]),
        part("Arm", "box", "#2a2a30", 0.7, [0, 2.9, -0.1], [0.3, 0.3, 1.6]),
        obj("Bisagra", pos=[0, 2.9, -0.75], comps=[{"type": "Animator", "controller": "anim/boxeo_pera.json"}], children=[
            part("Cadena", "cylinder", "#9a9aa8", 0.9, [0, -0.25, 0], [0.06, 0.25, 0.06]),
            part("Pera", "sphere", "#a8602a", 0.5, [0, -0.85, 0], [0.85, 1.0, 0.85]),
        ]),
        marquee(),
    ])


def glove():
    return obj("Guante", pos=[0.35, 1.85, -2.3], rot=[10, -35, 0], scale=[0.7, 0.62, 0.75], comps=[
        mesh("sphere", "#d81a20", 0.75), {"type": "Animator", "controller": "anim/boxeo_puno.json"}], children=[
        part("Thumb", "sphere", GLOVE_DARK, 0.75, [-0.44, 0.1, 0.12], [0.36, 0.52, 0.46], rot=[0, 0, -25]),
        part("Cuff", "cylinder", GLOVE_DARK, 0.6, [0, -0.12, -0.6], [0.56, 0.32, 0.6], rot=[90, 0, 0]),
        part("Band", "cylinder", CREAM, 0.4, [0, -0.12, -0.78], [0.6, 0.08, 0.64], rot=[90, 0, 0]),
        part("Laces", "box", CREAM, 0.2, [0, 0.16, -0.6], [0.1, 0.05, 0.5]),
    ])


def hits():
    return obj("Hits", children=[
        obj(f"Golpe{i}", pos=[0, 2.05, -1.25], scale=[s, s, 1], active=False,
            comps=[{"type": "SpriteRenderer", "sprite": "sprites/boxeo/star.svg", "sortingOrder": 2}])
        for i, s in enumerate(HIT_SCALES)])


def booth():
    return obj("Booth", comps=[scene_lib.booth_frame(
        "Ctrl_JuegoBoxeo", 1, "boxeo", "boxeo",
        indicadorFuerza="#BoxHud/Gauge:Ctrl_IndicadorFuerza", goAguja="#BoxHud/Scale/Needle",
        fuerzaClick=PRESS_CHARGE, posXMaxAguja=380, velXAguja=NEEDLE_SPEED, dirAguja=1, marcadorHorizontal="#BoxHud/Scale",
        txtFuerza="#BoxHud/Board/Strength:Label", txtFuerzaMin="#BoxHud/Board/Minimum:Label",
        imgTiempo="#BoxHud/TimeBar/Fill:Image", lPartGolpe=[f"#Hits/Golpe{i}" for i in range(len(HIT_SCALES))],
        animPuno="#Guante:Animator", animPera="#Machine/Bisagra:Animator",
        goPartAcierto="#BoxHud/Acierto", goPartFallo="#BoxHud/Fallo",
        audio_punch="audio/boxeo/punch.wav", audio_win="audio/boxeo/win.wav", audio_lose="audio/boxeo/lose.wav",
        txtTotal="#BoxHud/Total/Points:Label")])


# ------------------------------------------------------------------------------------------- interface
def rect(anchor_min, anchor_max, size, pivot=None):
    r = {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max}
    if pivot:
        r["pivot"] = pivot
    r["sizeDelta"] = size
    return r


def centred(size):
    return rect([0.5, 0.5], [0.5, 0.5], size)


def image(sprite=None, color=None, **extra):
    """An Image that lets presses through (only the punch control takes them)."""
    i = {"type": "Image", "raycastTarget": False}
    if sprite:
        i["sprite"] = sprite
    if color:
        i["color"] = color
    i.update(extra)
    return i


def label(text, size, color):
    return {"type": "Label", "text": text, "fontSize": size, "color": color, "bold": True}


def ui(name, y, comps, children=None, x=0, active=None):
    return obj(name, pos=[x, y, 0], comps=comps, children=children, active=active)


def box_hud():
    return obj("BoxHud", comps=[{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}], children=[
        ui("Total", -40, x=40, comps=[rect([0, 1], [0, 1], [380, 190], pivot=[0, 1]),
                                      {"type": "Image", "sprite": "sprites/ui/panel.svg", "raycastTarget": False}], children=[
            ui("Caption", -45, [rect([0, 1], [1, 1], [-40, 56], pivot=[0.5, 0.5]), label("Points", 40, "#ffd84a"),
                                {"type": "SetText", "textCode": "points"}]),
            ui("Points", -22, [rect([0, 0], [1, 1], [-40, -80]), label("0", 90, "#ffffff")]),
        ]),
        ui("Board", -430, [rect([0.5, 1], [0.5, 1], [760, 300]), image("sprites/ui/panel.svg")], children=[
            ui("Strength", 30, [centred([700, 160]), label("0", 130, "#ffe14a")]),
            ui("Minimum", -90, [centred([700, 80]), label("min 300", 60, "#ffffff")]),
        ]),
        ui("TimeBar", -650, [rect([0.5, 1], [0.5, 1], [800, 64]), image(color="#1c1030")], children=[
            obj("Fill", comps=[rect([0, 0], [1, 1], [-16, -16]), image(color="#2bd44a", fillMethod=1, fillAmount=1)]),
        ]),
        ui("Gauge", 150, x=-130, comps=[rect([1, 0.5], [1, 0.5], [80, 600]), image("sprites/boxeo/gauge.svg"),
                                        {"type": "Ctrl_IndicadorFuerza", "imgFlecha": "#BoxHud/Gauge/Arrow:Image"}], children=[
            ui("Arrow", -266, x=-90, comps=[centred([120, 60]), image("sprites/boxeo/arrow.svg")]),
        ]),
        ui("Scale", -612, [centred([800, 90]), image("sprites/boxeo/scale.svg")], active=False, children=[
            ui("Needle", 70, [centred([40, 160]), image("sprites/boxeo/needle.svg")]),
        ]),
        ui("Acierto", 80, [centred([300, 300]), image("sprites/boxeo/check.svg")], active=False),
        ui("Fallo", 80, [centred([300, 300]), image("sprites/boxeo/cross.svg")], active=False),
        ui("PunchButton", 300, [{"type": "KeyPress", "key": "Space"}, rect([0.5, 0], [0.5, 0], [620, 360]), {"type": "Image", "sprite": "sprites/ui/button_red.svg"},
                                {"type": "Button", "onClick": {"target": "#Booth:Ctrl_JuegoBoxeo", "handler": "Click"}}], children=[
            ui("Icon", 0, [centred([260, 260]), image("sprites/boxeo/glove.svg", preserveAspect=True)]),
        ]),
    ])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        obj("Cam", pos=[0, 2.1, -11.5], rot=[3, 0, 0], tag="MainCamera",
            comps=[{"type": "Camera", "fieldOfView": 40, "backgroundColor": "#2a1d4a"}]),
        scene_lib.sun([40, -25, 0], "#fff0dc", 1),
        scene_lib.environment("#6a6280", "#1c1240", "#d86a6a", "#3a2450", 26, 70),
        part("Ground", "plane", "#3a2c2a", 0.05, [0, -1.2, 0], [4, 1, 4]),
        tent(),
        machine(),
        glove(),
        hits(),
        booth(),
        box_hud(),
        scene_lib.booth_hud("Ctrl_JuegoBoxeo"),
    ]}


def main():
    scene_lib.write("scenes/boxing.scene.json", HEADER, scene_lib.float32_exact(scene()))


if __name__ == "__main__":
    main()
