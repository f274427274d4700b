#!/usr/bin/env python3
"""Writes scenes/darts.scene.json, the balloon-darts booth, from the layout below.

The world is built large (the dart in hand hangs 40 m in front of the camera) so that a dart that follows
the finger at 7 m per inch of pointer travel moves with the finger on screen; gravity, masses and forces
are set to match. Run: python3 tools/scenes/darts.py
"""
import math

import scene_lib
from scene_lib import mesh, obj
from scene_lib import material as mat

# ---------------------------------------------------------------------------------------------- layout
# The camera looks down on the booth from above the dart: seen from there a balloon's direction from
# the dart on screen is close to the direction a flick must take to reach it.
CAM_Y = 37.0
CAM_PITCH = 9.0
KILL_DEPTH = -10.0      # world height below which a moving body is removed (the stall floor is at -5)
FOV = 58.0

DART_REST = (0.0, 18.3, 40.0)   # tip of the dart in hand
DART_PITCH = 30.0               # degrees the dart in hand points above the horizon
DART_SIZE = 1.3                 # scale of the drawn dart
# The top of the box is where a flick lets go: with the mass below, a flick of half an inch reaches the
# bottom row and the strongest (2 in, the cap) the top row, the board's rows close enough together that
# a flick's length need not be exact. Wide across: the drift of a release off centre (a tenth of the push
# per half box) stays small beside the flick's own aim.
DRAG_BOX = {"minX": -7.0, "maxX": 7.0, "minY": 16.8, "maxY": 19.6}
DART_MASS = 0.75
GRAVITY = -60.0

BOARD_Z = 71.0                  # front face of the backboard
BOARD_Y = 35.0                  # centre of the balloon grid, were the board upright
COLS, ROWS = 5, 5
PITCH_X, PITCH_Y = 5.1, 5.6
BALLOON = (5.2, 5.8, 3.0)       # width, height, depth of a balloon: they touch, so few flicks pass between
BALLOON_SINK = 1.0              # the balloon's centre stands this far in front of the board
BOARD_TILT = 20.0               # degrees the board leans back about its top row

FIRE = (6.8, 13.0, 41.0)        # base of the fire control on the counter
COUNTER_TOP = 13.0

SWEEP = {"fuerzaMin": 0, "fuerzaMax": 1100, "velFuerza": 1000}
# The gauge's green zone (56 to 71 % of the sweep) spans the board from the bottom row to the top.
SWEEP_ANGLE = 56.5
SWEEP_MULT = 3.49

BALLOON_COLOURS = ["#e8202a", "#1f5fe0", "#22b54a", "#8a2be2", "#ff6a1a", "#ff3f9e", "#12b8d0"]


r = scene_lib.rounded  # floats rounded to 3 decimals, whole values as integers

def part(name, kind, pos, scale, color, rot=None, smooth=0.3, emission=None, texture=None, extra=None):
    comps = [mesh(kind, color, smooth, emission, texture)]
    if extra:
        comps += extra
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps)


def box_collider(center=None, size=None, **kw):
    c = {"type": "BoxCollider"}
    if center is not None:
        c["center"] = r(list(center))
    if size is not None:
        c["size"] = r(list(size))
    c.update(kw)
    return c


def solid(name, pos, scale):
    """An invisible wall that catches darts flying where nothing is drawn."""
    return obj(name, pos=pos, scale=scale, comps=[box_collider()])


def rect(anchor=(0.5, 0.5), size=(100, 100), pivot=None, anchor_max=None):
    c = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "sizeDelta": r(list(size))}
    if pivot:
        c["pivot"] = list(pivot)
    return c


def image(sprite=None, color=None, raycast=False):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    return c


def label(text, size, color="#ffffff", bold=True):
    return {"type": "Label", "text": text, "fontSize": size, "color": color, "bold": bold}


# ------------------------------------------------------------------------------------------ the stall

def stripes(name, pos, scale, rot=None):
    return part(name, "box", pos, scale, "#ffffff", rot=rot, smooth=0.1, texture="sprites/dardos/stripes.svg")


def valance():
    """The scalloped awning hanging across the top of the view."""
    kids = [part("Pelmet", "box", (0, 50.6, 44.5), (30, 3.4, 0.4), "#c81e3a", smooth=0.2),
            part("Trim", "box", (0, 48.95, 44.2), (30, 0.3, 0.45), "#ffd23a", smooth=0.6)]
    n = 13
    for i in range(n):
        x = -13.8 + i * 2.3
        colour = "#fff4e0" if i % 2 else "#c81e3a"
        kids.append(part("Scallop%d" % i, "cylinder", (x, 48.8, 44.3), (2.3, 0.15, 2.3), colour,
                         rot=(90, 0, 0), smooth=0.2))
    return obj("Valance", children=kids)


def bulbs(name, x0, x1, y, z, n, colours=("#fff2a8", "#ffb84a")):
    kids = []
    for i in range(n):
        x = x0 + (x1 - x0) * i / (n - 1)
        c = colours[i % len(colours)]
        kids.append(part("Bulb%d" % i, "sphere", (x, y, z), (0.55, 0.55, 0.55), c, smooth=0.9, emission=c))
    return obj(name, children=kids)


def board_bottom():
    """World (y, z) of the lower edge of the leant board's frame."""
    h = ROWS * PITCH_Y + 1.6
    return on_board(BOARD_Y - h / 2 - 1.2)


def board():
    w = COLS * PITCH_X + 2.4
    h = ROWS * PITCH_Y + 1.6
    top = BOARD_Y + (ROWS - 1) / 2 * PITCH_Y
    # The board's parts hang from its top row and lean back with it; the skirt and the sign stand upright.
    cy = BOARD_Y - top
    leant = [
        part("Cork", "box", (0, cy, 1.0), (w, h, 2.0), "#ffffff", smooth=0.05,
             texture="sprites/dardos/cork.svg", extra=[box_collider()]),
        part("FrameTop", "box", (0, cy + h / 2 + 0.6, 0.2), (w + 2.4, 1.2, 1.6), "#2a46b8", smooth=0.5),
        part("FrameBottom", "box", (0, cy - h / 2 - 0.6, 0.2), (w + 2.4, 1.2, 1.6), "#2a46b8", smooth=0.5),
        part("FrameLeft", "box", (-w / 2 - 0.6, cy, 0.2), (1.2, h, 1.6), "#2a46b8", smooth=0.5),
        part("FrameRight", "box", (w / 2 + 0.6, cy, 0.2), (1.2, h, 1.6), "#2a46b8", smooth=0.5),
        bulbs("FrameBulbs", -w / 2 - 0.6, w / 2 + 0.6, cy + h / 2 + 0.6, -0.7, 15),
    ]
    by, bz = board_bottom()
    kids = [
        obj("Face", pos=(0, top, BOARD_Z), rot=(BOARD_TILT, 0, 0), children=leant),
        part("Skirt", "box", (0, by / 2, bz + 0.9), (w + 2.4, by, 1.8), "#23185a", smooth=0.1,
             extra=[box_collider()]),
    ]
    sign_y, sign_z = on_board(BOARD_Y + h / 2 + 3.5)
    kids.append(obj("Marquee", pos=(0, sign_y, sign_z - 0.4), children=[
        part("Edge", "box", (0, 0, 0.2), (21, 4.6, 0.8), "#ffd23a", smooth=0.6),
        part("Face", "box", (0, 0, -0.1), (20, 3.8, 0.6), "#c81e3a", smooth=0.3),
        obj("Title", pos=(0, 0, -0.5), comps=[
            {"type": "TextMesh", "text": "Darts & Balloons", "characterSize": 2.3, "maxWidth": 18.4, "color": "#ffe14a", "bold": True},
            {"type": "SetText", "textCode": "ov_name_0"}]),
        bulbs("Bulbs", -9.9, 9.9, 2.15, -0.5, 12, ("#fff2a8", "#ff7a4a")),
    ]))
    return obj("Board", children=kids)


PRIZES = ["osito", "panda", "conejo", "pinguino", "rana", "gatito", "pulpo", "patito"]


def prizes():
    """Plush prizes on a shelf below the board, the booth's reward on show."""
    shelf_y, z = 10.5, board_bottom()[1] - 3.0
    # In front of the leant board the shelf stands nearer the camera: narrowed to show between the posts.
    k = z / (BOARD_Z - 3.0)
    kids = [part("Shelf", "box", (0, shelf_y - 0.4, z), (27 * k, 0.8, 3.0), "#8a5a2a", smooth=0.3,
                 extra=[box_collider()]),
            part("ShelfLip", "box", (0, shelf_y - 0.4, z - 1.55), (27 * k + 0.2, 0.9, 0.15), "#ffd23a", smooth=0.6)]
    xs = [-11.2, -7.5, -3.8, 3.8, 7.5, 11.2, 0.0]
    for i, x in enumerate(xs):
        kids.append(obj("Plush%d" % i, pos=(x * k, shelf_y + 1.85, z - 0.3), scale=(1.45 * k,) * 3, comps=[
            {"type": "SpriteRenderer", "sprite": "sprites/gancho/%s.svg" % PRIZES[i % len(PRIZES)]}]))
    return obj("Prizes", children=kids)


def stall():
    kids = [
        part("Floor", "box", (0, -0.5, 40), (140, 1, 120), "#6a4a2a", smooth=0.05, extra=[box_collider()]),
        stripes("BackWall", (0, 40, 78), (120, 90, 1)),
        stripes("WallL", (-24, 40, 50), (1, 90, 60)),
        stripes("WallR", (24, 40, 50), (1, 90, 60)),
        part("Roof", "box", (0, 72, 50), (60, 1, 60), "#3a1a40", smooth=0.2),
        board(),
        prizes(),
        valance(),
        stripes("PostL", (-9.4, 29, 43), (0.9, 21, 0.9)),
        stripes("PostR", (9.4, 29, 43), (0.9, 21, 0.9)),
        part("PostCapL", "sphere", (-9.4, 49.5, 43), (1.6, 1.6, 1.6), "#ffd23a", smooth=0.8),
        part("PostCapR", "sphere", (9.4, 49.5, 43), (1.6, 1.6, 1.6), "#ffd23a", smooth=0.8),
        obj("Counter", children=[
            part("Front", "box", (0, COUNTER_TOP / 2, 34.8), (26, COUNTER_TOP, 0.6), "#ffffff", smooth=0.1,
                 texture="sprites/dardos/stripes_wide.svg"),
            part("Top", "box", (0, COUNTER_TOP - 0.3, 40), (27, 0.6, 11), "#8a5a2a", smooth=0.35,
                 extra=[box_collider()]),
            part("Lip", "box", (0, COUNTER_TOP + 0.05, 34.6), (27.2, 0.4, 0.8), "#ffd23a", smooth=0.6),
            solid("Body", (0, COUNTER_TOP / 2, 40), (26, COUNTER_TOP, 10)),
        ]),
        solid("CatchBack", (0, 40, 77), (120, 90, 1)),
        solid("CatchLeft", (-23.5, 40, 50), (1, 90, 70)),
        solid("CatchRight", (23.5, 40, 50), (1, 90, 70)),
        solid("CatchTop", (0, 71.5, 50), (60, 1, 70)),
        solid("CatchFront", (0, 40, -4), (60, 90, 1)),
    ]
    return obj("Stall", children=kids)


# ------------------------------------------------------------------------------------------- the booth

def dart():
    """The dart in hand: its origin is the tip; the drawn dart trails back from it."""
    k = DART_SIZE
    length = [("Point", "cone", 1.0, 0.22, "#e8eef4", 0.9), ("Barrel", "cylinder", 1.7, 0.62, "#9aa6b4", 0.85),
              ("Shaft", "cylinder", 1.8, 0.26, "#2a5ad8", 0.6)]
    model = []
    z = 0.0
    for name, kind, ln, dia, colour, sm in length:
        ln, dia = ln * k, dia * k
        sy = ln if kind == "cone" else ln / 2
        model.append(part(name, kind, (0, 0, z - ln / 2), (dia, sy, dia), colour, rot=(90, 0, 0), smooth=sm))
        z -= ln
    for i, rz in enumerate((45, 135, 225, 315)):
        a = math.radians(rz)
        colour = "#e8202a" if i % 2 == 0 else "#fff4e0"
        model.append(part("Flight%d" % i, "box", (0.5 * k * math.cos(a), 0.5 * k * math.sin(a), z - 0.7 * k),
                          (1.0 * k, 0.06, 1.9 * k), colour, rot=(0, 0, rz), smooth=0.4))
    total = -z + 1.2 * k
    pitch = math.radians(DART_PITCH)
    tail = (0, -math.sin(pitch) * total / 2, -math.cos(pitch) * total / 2)
    comps = [
        {"type": "Rigidbody", "mass": DART_MASS, "isKinematic": True, "useGravity": True, "angularDrag": 0,
         "constraints": 112},
        box_collider(center=tail, size=(2.6, 3.2, 5.6)),
        # Reaches past the tip: the physics sweeps a sphere of 0.8 x its radius about the tip, and the
        # capsule must touch what stopped that sphere for the dart to stick.
        {"type": "CapsuleCollider", "center": [0, 0, -1.1], "radius": 0.35, "height": 3.2, "direction": 2,
         "continuousCollision": True},
        dict({"type": "Ctrl_Dardo", "cogible": True, "model": "#Booth/Dart/Model",
              "stickSound": "audio/dardos/clavar_dardo.wav"}, **DRAG_BOX),
    ]
    return obj("Dart", pos=DART_REST, comps=comps,
               children=[obj("Model", rot=(-DART_PITCH, 0, 0), children=model)])


def fire():
    x, y, z = FIRE
    kids = [
        part("Cabinet", "box", (0, 1.1, 0), (3.6, 2.2, 2.8), "#23185a", smooth=0.4),
        part("Rim", "cylinder", (0, 2.3, 0), (2.9, 0.18, 2.9), "#ffd23a", smooth=0.7),
        part("Cap", "cylinder", (0, 2.7, 0), (2.4, 0.35, 2.4), "#e8202a", smooth=0.85, emission="#3a0000"),
        obj("Caption", pos=(0, 1.1, -1.45), comps=[
            {"type": "TextMesh", "text": "THROW", "characterSize": 0.72, "maxWidth": 3.3, "color": "#ffe14a", "bold": True},
            {"type": "SetText", "textCode": "dardos_fire"}]),
    ]
    comps = [box_collider(center=(0, 1.6, 0), size=(4.4, 3.6, 3.4)),
             {"type": "PushButton", "cap": "#Booth/Fire/Cap", "travel": 0.25,
              "onPress": {"target": "#Booth:Ctrl_JuegoDardos", "handler": "DispararDown"},
              "onRelease": {"target": "#Booth:Ctrl_JuegoDardos", "handler": "DispararUp"}},
             {"type": "KeyPress", "key": "Space"}]  # the desktop's keyboard presses it too
    return obj("Fire", pos=(x, y, z), comps=comps, children=kids)


def on_board(y, out=0.0):
    """World (y, z) of a point `y` up the upright board's face and `out` in front of it, once leant."""
    t = math.radians(BOARD_TILT)
    top = BOARD_Y + (ROWS - 1) / 2 * PITCH_Y
    d = y - top
    return top + d * math.cos(t) + out * math.sin(t), BOARD_Z + d * math.sin(t) - out * math.cos(t)


def balloon_positions():
    for row in range(ROWS):
        for col in range(COLS):
            x = (col - (COLS - 1) / 2) * PITCH_X
            y, z = on_board(BOARD_Y + ((ROWS - 1) / 2 - row) * PITCH_Y, BALLOON_SINK)
            yield x, y, z


def balloons():
    kids, bursts = [], []
    sx, sy, sz = BALLOON
    for i, (x, y, z) in enumerate(balloon_positions()):
        colour = BALLOON_COLOURS[i % len(BALLOON_COLOURS)]
        knot = part("Knot", "cone", (0, -0.52, 0), (0.6 / sx, 0.5 / sy, 0.6 / sz), "#3a2a20")
        kids.append(obj(str(i), pos=(x, y, z), scale=BALLOON, children=[knot], comps=[
            mesh("sphere", colour, 0.85),
            {"type": "MeshCollider", "mesh": "sphere", "isTrigger": True},
            {"type": "Ctrl_Globo", "goPartExplosion": "#Booth/Bursts/%d" % i}]))
        bursts.append(obj(str(i), pos=(x, y, z - 0.8), active=False, children=[
            obj("Shreds", comps=[{"type": "ParticleBurst", "count": 26, "duration": 0.7, "speed": 16, "spread": 180,
                                  "size": 0.9, "gravity": 40, "startColor": "#ffffffff",
                                  "endColor": "#ff5a3a00"}]),
            obj("Flash", comps=[{"type": "ParticleBurst", "count": 12, "duration": 0.25, "speed": 9, "spread": 180,
                                 "size": 2.2, "gravity": 0, "flash": True, "startColor": "#fff6c0ff",
                                 "endColor": "#ffd23a00"}])]))
    return obj("Balloons", children=kids), obj("Bursts", children=bursts)


def booth():
    balloon_root, burst_root = balloons()
    n = COLS * ROWS
    ctrl = scene_lib.booth_frame("Ctrl_JuegoDardos", 0, "dardos", "dardos")
    ctrl.update({
        "gravedad": GRAVITY,
        "pfDardo": "#Booth/Dart",
        "anguloDisparo": SWEEP_ANGLE,
        "indicadorFuerza": "#Hud/Gauge:Ctrl_IndicadorFuerza",
        "matOro": mat("#ffffff", 0.95, emission="#4a3000", texture="sprites/dardos/gold_balloon.svg"),
        "lMatNormales": [mat(c, 0.85) for c in BALLOON_COLOURS],
        "lGlobos": ["#Booth/Balloons/%d:Ctrl_Globo" % i for i in range(n)],
        "numDardosMax": 3,
        "lImgTirosDardos": ["#DartsHud/Darts/Dart%d:Image" % i for i in range(3)],
        "txtPuntos": "#DartsHud/Score/Points:Label",
        "pfPuntosTiro": "#Hud/PopupTemplate:Ctrl_PuntosGanados",
        "rtHud": "#Hud:RectTransform",
        "audio_explotaGlobo": "audio/dardos/explota_globo.wav",
        "multiplicadorFuerza": SWEEP_MULT,
        "throwSound": "audio/dardos/lanzar_dardo.wav",
    })
    ctrl.update(SWEEP)
    return obj("Booth", comps=[ctrl], children=[dart(), fire(), balloon_root, burst_root])


# ------------------------------------------------------------------------------------------ interface

def darts_hud():
    icons = [obj("Dart%d" % i, pos=(70 + 130 * i, 0, 0),
                 comps=[rect((0, 0.5), (120, 120)), image("sprites/dardos/dart_icon.svg")]) for i in range(3)]
    return obj("DartsHud", comps=[{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}], children=[
        obj("Score", pos=(40, -60, 0), comps=[rect((0, 1), (420, 170), pivot=(0, 1)),
                                              image("sprites/ui/pill.svg", "#163a8aee")], children=[
            obj("Points", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1)), label("0", 110, "#ffe14a")])]),
        obj("Darts", pos=(480, -85, 0), comps=[rect((0, 1), (420, 120), pivot=(0, 1))], children=icons),
    ])


def hud():
    # The shared interface's gauge, switched on and dressed for this booth.
    return scene_lib.booth_hud("Ctrl_JuegoDardos", {
            "Round/Text": {"components": [{"type": "SetText", "textCode": "dardos_round"}]},
            "Gauge": {"active": True, "transform": {"position": [-62, -380, 0]},
                      "components": [rect((1, 0.5), (70, 560)), image("sprites/dardos/gauge.svg")]},
            "Gauge/Arrow": {"transform": {"position": [-75, -266, 0]},
                            "components": [rect((0.5, 0.5), (110, 56)), image("sprites/dardos/arrow.svg")]},
        })


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        obj("Cam", tag="MainCamera", pos=(0, CAM_Y, 0), rot=(CAM_PITCH, 0, 0), comps=[
            {"type": "Camera", "fieldOfView": FOV, "backgroundColor": "#1a1430"}]),
        scene_lib.sun((38, -18, 0), "#fff2de", 1.0),
        scene_lib.environment("#6a6480", "#120e30", "#d86a4a", "#2a2040", 90, 260),
        # A dart that finds no surface to stick in has left the booth once it is below the stall's floor.
        obj("FallLimit", comps=[{"type": "FallLimit", "killDepth": KILL_DEPTH}]),
        stall(),
        booth(),
        darts_hud(),
        hud(),
    ]}


HEADER = """// The balloon-darts booth, written by tools/scenes/darts.py (edit that, then run it). A striped tent
// with a board of balloons on a cork wall; the dart in hand at the bottom follows the finger inside its
// drag box and is thrown on release, and the red button on the counter runs the power sweep shown by the
// gauge. The world is large so that the dart keeps up with the finger; gravity and masses match it.
"""


def main():
    scene_lib.write("scenes/darts.scene.json", HEADER, scene())


if __name__ == "__main__":
    main()
