#!/usr/bin/env python3
"""Writes scenes/tin_can_alley.scene.json, the tin-can alley booth, and its prefabs, from the layout below.

A long shelf at the back of a striped tent where towers of cans are built, the ball held under the camera.
Every can is the same piece (scenes/prefabs/tin_can_alley/can.json) in its tower's colour or in gold; each tower
the booth can build is a prefab of its own (scenes/prefabs/tin_can_alley/tower_*.json), drawn below as rows of
cans. Run: python3 tools/scenes/tin_can_alley.py
"""
import scene_lib
from scene_lib import mesh, obj

# ---------------------------------------------------------------------------------------------- layout
CONTROLLER = "Ctrl_JuegoTarros"
AT_CTRL = f"#Ctrl:{CONTROLLER}"
SPRITES = "sprites/tarros/"
STRIPES = SPRITES + "stripes.svg"
GOLD, CREAM = "#ffc531", "#fff4e0"
CAN_COLOURS = ["#d8262e", "#1f4fb4", "#3ac24a", "#e86a1e", "#7a2ad8"]  # in turn along a tower, and the bunting

SHELF_TOP = 1.0                     # the towers stand on the shelf 9 m into the tent
SHELF_Z = 9.0
SCALLOPS, SCALLOP_PITCH = 13, 0.75  # the valance's half-discs, cream and red in turn
FLAGS, FLAG_PITCH = 15, 0.6         # the bunting: a string of pennants sagging towards the middle
FLAG_TOP, FLAG_SAG = 5.7, 0.25      # height of the end pennants, and how much lower the middle one hangs
BULBS, BULB_PITCH = 12, 0.4545      # along the top of the marquee

# A can: 0.64 m across and 0.9 m tall (big enough that a first throw, before the hand knows its strength,
# often meets a tower 15 m away); cans of a row stand 0.69 m apart, each row sits on the one below with
# half a can's offset and a hair of air between, so that a tower stands still until it is hit.
CAN_DIAMETER, CAN_HEIGHT = 0.64, 0.9
CAN_PITCH, ROW_PITCH = 0.69, 0.904
FIRST_ROW_Y = 0.453
# A can pays 30, a gold one 100: with 20 and 50 the booth's ticket ladder (10 points for the first ticket,
# each next one 10 dearer) paid a first-timer 10.9 tickets a minute, with these 14.7.
PLAIN_POINTS, GOLD_POINTS = 30, 100

# The towers, top row first: "o" a can in its tower's colour, "G" a gold can (a knocked-down gold can
# brings the next round), one character per half can. Grouped by the round from which the booth builds them.
TOWERS = {
    "T1a": ["  G  ",
            " o o ",
            "o o o"],
    "T1b": [" o G o ",
            "o o o o"],
    "T1c": ["o G",
            "o o",
            "o o"],
    "T2a": ["   G   ",
            "  o o  ",
            " o G o ",
            "o o o o"],
    "T2b": [" G o o G ",
            "o o o o o"],
    "T3a": ["   G   ",
            "  o o  ",
            " G o G ",
            "o o o o"],
    "T3b": ["G G G",
            "o o o",
            "o o o"],
    "T4a": ["    G    ",
            "   G G   ",
            "  o o o  ",
            " G o o G ",
            "o o o o o"],
}
TOWER_GROUPS = {"lTorresPF": ["T1a", "T1b", "T1c"], "lTorresPF2": ["T2a", "T2b"], "lTorresPF3": ["T3a", "T3b"],
                "lTorresPF4": ["T4a"]}
CAN_PREFAB = "prefabs/tin_can_alley/can.json"


def tower_prefab(name):
    return f"prefabs/tin_can_alley/tower_{name.lower()}.json"


def text(txt, size, color, code):
    return [{"type": "TextMesh", "text": txt, "characterSize": size, "color": color, "bold": True},
            {"type": "SetText", "textCode": code}]


# ------------------------------------------------------------------------------------------------ cans
def can():
    """The can prefab: a box collider (so stacks stand still until hit), a light body, a plain can's
    points, and its drawn body, paper band and rim; the body is red until its tower says otherwise."""
    return obj("Can", comps=[
        {"type": "BoxCollider", "size": [CAN_DIAMETER, CAN_HEIGHT, CAN_DIAMETER], "friction": 0.6, "bounciness": 0.1},
        {"type": "Rigidbody", "mass": 0.35, "drag": 0.05, "angularDrag": 0.3},
        {"type": "Ctrl_Tarro", "iPuntos": PLAIN_POINTS, "gold": False},
    ], children=[
        obj("Body", scale=(CAN_DIAMETER, CAN_HEIGHT / 2, CAN_DIAMETER), comps=[mesh("cylinder", CAN_COLOURS[0], 0.55)]),
        obj("Band", scale=(CAN_DIAMETER + 0.01, 0.06, CAN_DIAMETER + 0.01), comps=[mesh("cylinder", CREAM, 0.6)]),
        obj("Rim", pos=(0, CAN_HEIGHT / 2 - 0.02, 0), scale=(CAN_DIAMETER + 0.012, 0.02, CAN_DIAMETER + 0.012),
            comps=[mesh("cylinder", "#c8ccd4", 0.9)]),
    ])


def body_look(material, band=None):
    looks = {"Body": {"components": [{"type": "MeshRenderer", "material": material}]}}
    if band:
        looks["Band"] = {"components": [{"type": "MeshRenderer", "material": {"color": band}}]}
    return looks


def placed_can(name, x, y, colour, gold):
    """One can of a tower: the can prefab at (x, y), in `colour`, or gold with a gold can's points (the
    starred texture tells it apart without colour)."""
    if gold:
        overrides = body_look({"color": "#ffffff", "smoothness": 0.8, "emission": "#4a3000",
                               "texture": SPRITES + "gold_can.svg"}, band="#fffbe0")
        comps = [{"type": "Ctrl_Tarro", "iPuntos": GOLD_POINTS, "gold": True}]
    else:
        overrides, comps = body_look({"color": colour}), None
    c = {"prefab": CAN_PREFAB, "name": name, "transform": {"position": [x, y, 0]}}
    if comps:
        c["components"] = comps
    c["overrides"] = overrides
    return c


def tower(name):
    """A tower prefab: its cans named Can<row>_<index> from the bottom row and the left, coloured in turn."""
    rows = list(reversed(TOWERS[name]))
    width = len(rows[0])
    cans, n = [], 0
    for r, row in enumerate(rows):
        assert len(row) == width, f"tower {name}: every row is {width} characters wide"
        for i, col in enumerate(c for c, ch in enumerate(row) if ch != " "):
            assert row[col] in "oG", f"tower {name}: unknown can {row[col]!r}"
            x = (col - (width - 1) / 2) * CAN_PITCH / 2
            cans.append(placed_can(f"Can{r}_{i}", x, FIRST_ROW_Y + r * ROW_PITCH, CAN_COLOURS[n % len(CAN_COLOURS)],
                                   row[col] == "G"))
            n += 1
    return obj(name, children=cans)


def towers():
    """The tower templates, inactive: the booth copies one onto the shelf each round."""
    placed = [{"prefab": tower_prefab(name), "active": False} for name in TOWERS]
    return obj("Towers", pos=(0, SHELF_TOP, SHELF_Z), children=placed)


# ------------------------------------------------------------------------------------------------ tent
def press_surface():
    """A press on the tent starts a drag that turns the camera."""
    return {"type": "Ctrl_SuperficiePulsar", "alPulsar": {"target": AT_CTRL, "handler": "DispararDown"}}


def tent_piece(name, pos, scale, color, texture=STRIPES, keys=None, rot=None, emission=None):
    comps = (keys or []) + [mesh("box", color, 0.1, emission, texture), {"type": "BoxCollider"}, press_surface()]
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps)


def turn_keys():
    """Desktop play: the arrows turn the camera as a drag on the back wall would."""
    return [{"type": "KeyPress", "key": key, "pressAt": [562, 1750], "slide": slide}
            for key, slide in (("Left", [-600, 0]), ("Right", [600, 0]), ("Up", [0, 600]), ("Down", [0, -600]))]


def valance():
    scallops = [obj(f"Scallop{i}", pos=((i - (SCALLOPS - 1) / 2) * SCALLOP_PITCH, 0, 0), rot=(90, 0, 0),
                    scale=(SCALLOP_PITCH, 0.1, SCALLOP_PITCH), comps=[mesh("cylinder", CREAM if i % 2 == 0 else "#c81e3a", 0.2)])
                for i in range(SCALLOPS)]
    return obj("Valance", pos=(0, 6.4, 11.6), children=scallops)


def bunting():
    half = (FLAGS - 1) / 2 * FLAG_PITCH
    flags = []
    for i in range(FLAGS):
        x = (i - (FLAGS - 1) / 2) * FLAG_PITCH
        y = round(FLAG_TOP - FLAG_SAG + FLAG_SAG * (x / half) ** 2, 3)
        flags.append(obj(f"Flag{i}", pos=(x, y, 5.0), rot=(0, 0, 180), scale=(0.3, 0.34, 0.02),
                         comps=[mesh("cone", CAN_COLOURS[i % len(CAN_COLOURS)], 0.3)]))
    return obj("Bunting", children=flags)


def marquee():
    bulbs = [obj(f"Bulb{i}", pos=(-2.5 + BULB_PITCH * i, 0.52, -0.1), scale=(0.14, 0.14, 0.14),
                 comps=[mesh("sphere", "#fff6c0", 0.9, emission="#ffd860")], digits=4) for i in range(BULBS)]
    return obj("Marquee", pos=(0, 5.0, 11.7), scale=(1.4, 1.4, 1.4), children=[
        obj("Edge", pos=(0, 0, 0.04), scale=(5.4, 1.1, 0.14), comps=[mesh("box", GOLD, 0.7, emission="#4a3000")]),
        obj("Board", pos=(0, 0, -0.02), scale=(5.2, 0.9, 0.1), comps=[mesh("box", "#163a8a", 0.5)]),
        obj("Title", pos=(0, 0, -0.1), comps=text("TIN-CAN ALLEY", 0.5, "#ffe14a", "ov_name_4")),
        obj("Bulbs", children=bulbs),
    ])


def tent():
    return obj("Tent", children=[
        tent_piece("Floor", (0, -0.1, 3), (20, 0.2, 22), "#5a3a22", texture=None),
        tent_piece("BackWall", (0, 3.5, 12), (20, 8, 0.3), "#ffffff", keys=turn_keys()),
        tent_piece("WallL", (-9, 3, 2.5), (0.3, 8, 21), "#ffffff"),
        tent_piece("WallR", (9, 3, 2.5), (0.3, 8, 21), "#ffffff"),
        tent_piece("Roof", (0, 6.8, 2.5), (21, 0.3, 20), "#ffffff", rot=(0, 90, 0), emission="#6a4a4a"),
        obj("Shelf", pos=(0, SHELF_TOP - 0.12, SHELF_Z), scale=(15, 0.24, 1.4),
            comps=[mesh("box", "#a8703a", 0.3), {"type": "BoxCollider"}]),
        obj("ShelfEdge", pos=(0, 0.8, SHELF_Z - 0.72), scale=(15.1, 0.1, 0.06),
            comps=[mesh("box", GOLD, 0.7, emission="#3a2800")]),
        obj("ShelfLegs", pos=(0, 0.38, SHELF_Z - 0.4), scale=(14.4, 0.76, 0.2),
            comps=[mesh("box", "#ffffff", 0.2, texture=STRIPES), {"type": "BoxCollider"}]),
        obj("Counter", pos=(0, 0.36, -3.3), scale=(4, 0.72, 0.5), comps=[mesh("box", "#1f4fb4", 0.4), {"type": "BoxCollider"}]),
        obj("CounterTop", pos=(0, 0.74, -3.3), scale=(4.1, 0.06, 0.6), comps=[mesh("box", GOLD, 0.7)]),
        valance(),
        bunting(),
        marquee(),
    ])


# ----------------------------------------------------------------------------------------------- booth
def camera():
    """The camera with the ball held under it; a drag on the tent turns both."""
    ball = obj("Ball", pos=(0, -0.9, 2.2), scale=(0.24, 0.24, 0.24), comps=[
        mesh("sphere", "#ffffff", 0.5, texture=SPRITES + "ball_icon.svg"),
        {"type": "SphereCollider", "radius": 0.5, "friction": 0.5, "bounciness": 0.3, "continuousCollision": True},
        {"type": "Rigidbody", "mass": 2, "drag": 0, "angularDrag": 0.3, "isKinematic": True},
        {"type": "Ctrl_BolaTarros"},
    ])
    return obj("Cam", tag="MainCamera", pos=(0, 2.0, -6.5), rot=(3, 0, 0),
               comps=[{"type": "Camera", "fieldOfView": 76, "backgroundColor": "#1a1430"}], children=[ball])


def controller():
    ctrl = scene_lib.booth_frame(
        CONTROLLER, 4, "tarros", "tarros",
        pfBola="#Cam/Ball", numBolasCont=3, numBolasMax=3,
        txtPuntos="#TarrosHud/Score/Points:Label", pfPuntosTiro="#Hud/PopupTemplate", rtHud="#Hud:RectTransform",
        lImgTirosBolas=[f"#TarrosHud/Balls/Ball{i}:Image" for i in (1, 2, 3)],
        camara="#Cam:Camera", rotYMax=30, rotXMax=20,
        goBarraHorizontal="#TarrosHud/Needle", goBotones="#TarrosHud/Buttons",
        posXMaxAguja=380, velXAguja=900, dirAguja=1, goAguja="#TarrosHud/Needle/Bar/Pointer",
        audio_derribarTarro="audio/tarros/derribar_tarro.wav")
    for field, names in TOWER_GROUPS.items():
        ctrl[field] = [f"#Towers/{n}" for n in names]
    return obj("Ctrl", comps=[ctrl])


# ------------------------------------------------------------------------------------------- interface
def rect(anchor=None, size=None, pivot=None, anchor_max=None):
    c = {"type": "RectTransform"}
    if anchor is not None:
        c["anchorMin"] = list(anchor)
        c["anchorMax"] = list(anchor_max or anchor)
    if pivot:
        c["pivot"] = list(pivot)
    if size is not None:
        c["sizeDelta"] = list(size)
    return c


def image(sprite=None, color=None, raycast=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = SPRITES + sprite
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    return c


def arrow(name, x, anchor_x, flip):
    """The arrow at the screen's edge pointing to the part of a tower that is out of view."""
    return obj(name, active=False, pos=(x, 0, 0), scale=(flip, 1, 1), comps=[
        rect((anchor_x, 0.5), (150, 190)), image("arrow.svg"),
        {"type": "Animator", "controller": "anim/tarros_flecha.json"}])


def tarros_hud():
    balls = [obj(f"Ball{i}", pos=(70 + 140 * (i - 1), 0, 0), comps=[rect((0, 0.5), (120, 120)), image("ball_icon.svg")])
             for i in (1, 2, 3)]
    score_pill = {"type": "Image", "sprite": "sprites/ui/pill.svg", "color": "#163a8aee", "raycastTarget": False}
    return obj("TarrosHud", comps=[
        {"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"},
        {"type": "TowerPointer", "arrowLeft": "#TarrosHud/ArrowLeft", "arrowRight": "#TarrosHud/ArrowRight",
         "canHalfWidth": CAN_DIAMETER / 2},
    ], children=[
        obj("Score", pos=(40, -60, 0), comps=[rect((0, 1), (420, 170), pivot=(0, 1)), score_pill], children=[
            obj("Points", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1)),
                                 {"type": "Label", "text": "0", "fontSize": 110, "bold": True, "color": "#ffe14a"}])]),
        obj("Balls", pos=(480, -85, 0), comps=[rect((0, 1), (420, 120), pivot=(0, 1))], children=balls),
        obj("Buttons", pos=(0, 330, 0), comps=[rect((0.5, 0), (260, 260))], children=[
            # The round button sweeps the needle; Space presses it on the desktop.
            obj("Shoot", pos=(380, 0, 0), comps=[
                {"type": "KeyPress", "key": "Space"}, rect(size=(240, 240)), image("shoot.svg", raycast=True),
                {"type": "Button", "onClick": {"target": AT_CTRL, "handler": "ClickDisparar"}}])]),
        obj("Needle", active=False, comps=[
            rect((0, 0), (0, 0), anchor_max=(1, 1)), image(color="#00000030", raycast=True),
            {"type": "Button", "onClick": {"target": AT_CTRL, "handler": "ClickPararAguja"}}], children=[
            obj("Sight", comps=[rect((0.5, 0.5), (150, 150)), image("sight.svg")]),
            obj("Bar", pos=(0, -330, 0), comps=[rect(size=(860, 110)), image("bar.svg")], children=[
                obj("Pointer", pos=(0, 30, 0), comps=[rect(size=(50, 190)), image("needle.svg")])]),
        ]),
        arrow("ArrowLeft", 95, 0, -1),
        arrow("ArrowRight", -95, 1, 1),
    ])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        camera(),
        scene_lib.sun((42, -20, 0), "#fff2de", 1.0),
        scene_lib.environment("#6a6480", "#120e30", "#d86a4a", "#2a2040", 25, 60),
        tent(),
        towers(),
        controller(),
        tarros_hud(),
        obj("FallLimit", comps=[{"type": "FallLimit", "killDepth": -3}]),
        scene_lib.booth_hud_on("Ctrl", CONTROLLER),
    ]}


HEADER = """// The tin-can booth, written by tools/scenes/tin_can_alley.py (edit that, then run it): a long shelf at
// the back of a striped tent where towers of cans are built, the ball held under the camera, which turns
// with a drag on the tent. A drag from the ball throws it; the round button sweeps a needle and a tap fires
// a fast straight shot. The tower templates under Towers (prefabs/tin_can_alley/tower_*.json) are
// inactive; their cans (prefabs/tin_can_alley/can.json) are boxes so stacks stand still until hit, and
// gold cans (starred, so they tell apart without colour) are the ones that bring a new round.
// The camera stands far enough back, with a wide enough view, that a first tower shifted to either end of
// the shelf still shows in part at the start; arrows at the screen's edge point to the rest of it. The
// roof's stripes run to the back wall and it glows a little: seen from below, where the sun does not light
// it, it reads as the tent's canopy rather than as dark bands.
"""

CAN_HEADER = """// One tin can of the tin-can booth, written by tools/scenes/tin_can_alley.py (edit that, then run it): a
// box collider so that stacks stand still until hit, and a red body that each tower recolours or gilds.
"""


def tower_header(name):
    return (f"// Tower {name} of the tin-can booth, written by tools/scenes/tin_can_alley.py (edit that, then run "
            "it): its\n// cans, from the bottom row and the left, each an instance of prefabs/tin_can_alley/can.json.\n")


def main():
    out = scene_lib.float32_exact
    scene_lib.write("scenes/tin_can_alley.scene.json", HEADER, out(scene()))
    scene_lib.write("scenes/" + CAN_PREFAB, CAN_HEADER, out(can()))
    for name in TOWERS:
        scene_lib.write("scenes/" + tower_prefab(name), tower_header(name), out(tower(name)))


if __name__ == "__main__":
    main()
