#!/usr/bin/env python3
"""Writes scenes/camel_race.scene.json, the camel-race booth, from the layout below.

Run from anywhere: python3 tools/scenes/camel_race.py. Standard library only; floats are rounded so the
output is stable. World units are metres; the booth's root sits at the origin, unrotated, so the ball's
drag box and the camels' track are in world x and y.

Layout, front to back: the trough where the ball waits (the pick-up zone, with the return pipe), a board
rising away from the player with rows of holes in it, and behind the board a tiered stand with one lane
per camel. The player's camel runs in the front lane, in gold.
"""
import math

import scene_lib
from scene_lib import mesh, obj
from scene_lib import material as mat

# ---------------------------------------------------------------------------------------------- layout
BALL_R = 0.16           # ball radius
KILL_DEPTH = -3.0       # world height below which a moving body is removed (the tent floor is at -0.75)
BALL_MASS = 0.6         # sets how hard a swipe rolls it: one push of (100 x, 0, 300 y) N over a 0.02 s step
TROUGH_W = 2.0          # inner width of the trough and the board
TROUGH_DEPTH = 0.62     # front wall to step, along z
STEP_H = 0.26           # the board's front edge stands this high over the trough floor
LIFT = 0.6              # how far the held ball may rise over its rest before it is thrown

SLOPE = 22.0            # degrees the board rises by
BOARD_LEN = 3.4         # along the slope
BOARD_T = 0.42          # board thickness: a hole is a pocket this deep
HOLE = 0.4              # side of a square hole (the ball is 0.32 across)
CAGE_H = 0.95           # the clear lid over the board, above its surface
# Rows of holes: distance up the board, points, and the x of each hole. Rows are staggered so that a
# ball missing one row runs on toward the holes of the next.
# The gate costs a roll now and then, so the holes pay a third more than they did without it. The lone
# hole at the top pays 50, a jackpot: a roll aimed there has to beat the gate and run the whole board,
# while a straight push repeated without looking seldom gets that far. Over 100 races a screen-watching
# first-timer wins 31 % with 12s in the third row, 27 % with 11s; a 40 at the top instead of the 50 let
# a repeated straight push win half the races.
ROWS = [
    (1.2, 4, [-0.66, 0.0, 0.66]),
    (1.85, 8, [-0.33, 0.33]),
    (2.5, 12, [-0.66, 0.0, 0.66]),
    (3.05, 50, [0.0]),
]
ROW_COLOURS = ["#2f7fe0", "#30b050", "#f07a1e", "#ffd23a"]  # by row, from the front

# Camels: lane 0 (front) is the player's. Start and finish x are for the reference screen before the
# booth's own fitting (start x 0.8, finish x 0.64, finish marker x 0.8).
LANES = 5
LANE_Y0, LANE_DY = 2.0, 0.37
LANE_Z0, LANE_DZ = 4.1, 0.3
CAMEL_START, CAMEL_FINISH = -1.9, 1.8
FINISH_X = CAMEL_FINISH * 0.8 + 0.4 / 0.8   # the marker sits at the camel's nose when it arrives
CAMEL_SPEED = 0.15
CAMEL_LOOKS = [  # body, blanket, tassel
    ("#d9a55a", "#ffd23a", "#d8262e"),   # the player's: gold blanket
    ("#c98e4a", "#d8262e", "#ffffff"),
    ("#b07a40", "#2f7fe0", "#ffd23a"),
    ("#d2a060", "#30b050", "#ffffff"),
    ("#a86e38", "#9a3ad8", "#ffd23a"),
]

PIPE_X = 0.62
# The sliding gate: width, height and depth of the bar, where it runs up the board (between the 8s and the
# 11s, so that only the best holes lie behind it), how far it swings each side of the middle and how long
# a swing there and back takes. It hides the middle of the board most of the time, so a roll up the
# middle pays when it is let go as the gate swings away. Its ends stop 8 cm short of the rails: closer,
# a ball squeezed between them was pushed through the side of the booth.
GATE = (0.7, 0.22, 0.1)
GATE_AT = 2.17
GATE_SWING = 0.57
GATE_PERIOD = 3.7


def r(v, n=3):
    """Rounds floats (also inside lists) for a stable file."""
    if isinstance(v, float):
        out = round(v, n)
        return 0.0 if out == 0 else out
    if isinstance(v, (list, tuple)):
        return [r(x, n) for x in v]
    return v


def box_collider(friction=0.5, bounciness=0.0, trigger=False):
    c = {"type": "BoxCollider"}
    if trigger:
        c["isTrigger"] = True
    else:
        c["friction"] = friction
        c["bounciness"] = bounciness
    return c


def solid_box(name, pos, size, color, smooth=0.3, texture=None, rot=None, friction=0.5, bounciness=0.0):
    """A visible box that the ball meets."""
    return obj(name, pos, rot, size, [mesh("box", color, smooth, texture=texture), box_collider(friction, bounciness)])


def deco(name, kind, pos, scale, color, smooth=0.3, rot=None, emission=None, texture=None):
    return obj(name, pos, rot, scale, [mesh(kind, color, smooth, emission, texture)])


def burst(name, pos, count, speed, size, start, end, duration=0.8, spread=180, gravity=3.0, scale=None):
    return obj(name, pos, None, scale, [{"type": "ParticleBurst", "count": count, "duration": duration, "speed": speed,
                                         "spread": spread, "size": size, "gravity": gravity,
                                         "startColor": start, "endColor": end}], active=False)


def text(name, pos, txt, size, color, rot=None, code=None, bold=True, anchor=None):
    c = [{"type": "TextMesh", "text": txt, "characterSize": size, "color": color, "bold": bold}]
    if anchor is not None:
        c[0]["anchor"] = anchor
    if code:
        c.append({"type": "SetText", "textCode": code})
    return obj(name, pos, rot, None, c)


# ---------------------------------------------------------------------------------------------- pieces
def board_frame():
    """Position and rotation shared by the board and the holes: local z runs up the slope from the step."""
    return [0, STEP_H, 0], [-SLOPE, 0, 0]


def board():
    """The sloped board: strips between the rows of holes, pieces between the holes of a row, a floor
    under every pocket, rails and the back stop. Local y = 0 is the playing surface."""
    half = TROUGH_W / 2
    pieces = []
    surface = "#1d6a4a"
    cuts = sorted(set([0.0, BOARD_LEN] + [d - HOLE / 2 for d, _, _ in ROWS] + [d + HOLE / 2 for d, _, _ in ROWS]))
    rows = {round(d - HOLE / 2, 4): xs for d, _, xs in ROWS}
    n = 0
    for a, b in zip(cuts, cuts[1:]):
        xs = rows.get(round(a, 4))
        mid, ln = (a + b) / 2, b - a
        if xs is None:
            pieces.append(solid_box("Strip%d" % n, [0, -BOARD_T / 2, mid], [TROUGH_W, BOARD_T, ln], surface, 0.35,
                                    friction=0.6))
            n += 1
            continue
        edges = [-half] + [e for x in xs for e in (x - HOLE / 2, x + HOLE / 2)] + [half]
        for i in range(0, len(edges), 2):
            lo, hi = edges[i], edges[i + 1]
            if hi - lo > 1e-3:
                pieces.append(solid_box("Strip%d" % n, [(lo + hi) / 2, -BOARD_T / 2, mid], [hi - lo, BOARD_T, ln],
                                        surface, 0.35, friction=0.6))
                n += 1
    # One floor under the whole board closes every pocket.
    pieces.append(solid_box("PocketFloor", [0, -BOARD_T - 0.05, BOARD_LEN / 2], [TROUGH_W, 0.1, BOARD_LEN],
                            "#0a1a14", 0.1))
    # Painted lane marks up the middle: thin strips just over the surface.
    for i, x in enumerate([-0.36, 0.36]):
        pieces.append(deco("Line%d" % i, "box", [x, 0.003, 0.55], [0.03, 0.006, 0.9], "#f6efe0", smooth=0.1))
    for i, x in enumerate([-1, 1]):
        pieces.append(solid_box("Rail%d" % i, [x * (half + 0.08), 0.1, BOARD_LEN / 2], [0.16, 0.5 + BOARD_T, BOARD_LEN],
                                "#c81e3a", 0.5, bounciness=0.2))
        pieces.append(deco("RailCap%d" % i, "box", [x * (half + 0.08), 0.36, BOARD_LEN / 2], [0.2, 0.04, BOARD_LEN],
                           "#ffc531", 0.7, emission="#3a2800"))
    pieces.append(solid_box("BackStop", [0, 0.2, BOARD_LEN + 0.08], [TROUGH_W + 0.32, 0.9, 0.16], "#c81e3a", 0.5,
                            bounciness=0.15))
    pieces.append(deco("BackStopCap", "box", [0, 0.66, BOARD_LEN + 0.08], [TROUGH_W + 0.36, 0.05, 0.2], "#ffc531", 0.7,
                       emission="#3a2800"))
    pieces.append(cage())
    pos, rot = board_frame()
    return obj("Board", pos, rot, None, None, pieces)


def cage():
    """Board/Cage: a clear lid over the board with thick panes beside it and behind the back stop, as over
    an arcade roller. A ball knocked high by a pocket's edge or squeezed by the gate against a rail once
    flew out of the booth and was lost for good, so the race could never end; now every ball comes back
    down the board."""
    half = TROUGH_W / 2
    t, side = 0.1, 0.5
    low = -BOARD_T - 0.1  # the side panes reach down past the pockets' floor
    top = CAGE_H + t / 2
    mid = (low + CAGE_H) / 2

    def pane(name, pos, size):
        return obj(name, pos, None, None, [{"type": "BoxCollider", "size": size, "friction": 0.2, "bounciness": 0.2}])
    return obj("Cage", None, None, None, None, [
        pane("Lid", [0, top, BOARD_LEN / 2], [TROUGH_W + 2 * side, t, BOARD_LEN + 0.6]),
        pane("SideL", [-half - side / 2, mid, BOARD_LEN / 2], [side, CAGE_H - low, BOARD_LEN + 0.6]),
        pane("SideR", [half + side / 2, mid, BOARD_LEN / 2], [side, CAGE_H - low, BOARD_LEN + 0.6]),
        pane("Back", [0, (0.3 + CAGE_H) / 2, BOARD_LEN + side / 2], [TROUGH_W + 2 * side, CAGE_H - 0.3, side]),
    ])


def frame(up, colour):
    """The painted square around a hole."""
    w, h = 0.06, 0.02
    side = HOLE + 2 * w
    return obj("Rim", [0, up + h / 2, 0], None, None, None, [
        deco("Top", "box", [0, 0, (HOLE + w) / 2], [side, h, w], colour, 0.6),
        deco("Bottom", "box", [0, 0, -(HOLE + w) / 2], [side, h, w], colour, 0.6),
        deco("Left", "box", [-(HOLE + w) / 2, 0, 0], [w, h, HOLE], colour, 0.6),
        deco("Right", "box", [(HOLE + w) / 2, 0, 0], [w, h, HOLE], colour, 0.6),
    ])


def holes():
    """Booth/Holes/<n>: a trigger deep in each pocket (only a ball that has dropped in meets it), its rim,
    its points painted beside it and its burst."""
    out = []
    n = 0
    for (d, pts, xs), colour in zip(ROWS, ROW_COLOURS):
        for x in xs:
            path = "#Booth/Holes/%d/Part" % n
            up = BOARD_T - 0.16  # from the trigger up to the playing surface
            kids = [
                frame(up, colour),
                text("Label", [0, up + 0.01, 0], str(pts), 0.26, colour, rot=[90, 0, 0]),
                burst("Part", [0, up + 0.1, 0], 30, 2.6, 0.1, colour, "#ffffff00", duration=0.7, spread=40, gravity=4),
            ]
            out.append(obj(str(n), [x, -BOARD_T + 0.16, d], None, None, [
                {"type": "BoxCollider", "isTrigger": True, "size": [HOLE - 0.06, 0.2, HOLE - 0.06]},
                {"type": "Ctrl_AgujeroCamellos", "puntos": float(pts), "goPart": path},
            ], kids, tag="agujero_camellos"))
            n += 1
    pos, rot = board_frame()
    return obj("Holes", pos, rot, None, None, out)


def gate():
    """Booth/Gate: a bar that slides to and fro across the board between the 8s and the 11s, so that when
    a roll is let go matters beside where it is aimed. A kinematic body, so a ball it meets is knocked
    back; each game meets it at another point of its swing."""
    pos, rot = board_frame()
    w, h, t = GATE
    bar = obj("Bar", [0, h / 2, GATE_AT], None, None, [
        {"type": "BoxCollider", "size": [w, h, t], "friction": 0.2, "bounciness": 0.4},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "SlidingGate", "swing": GATE_SWING, "period": GATE_PERIOD},
    ], [deco("Look", "box", [0, 0, 0], [w, h, t], "#ffc531", 0.7, emission="#3a2800"),
        deco("Stripe", "box", [0, 0, -t / 2 - 0.002], [w * 0.9, h * 0.35, 0.004], "#c81e3a", 0.4)])
    return obj("Gate", pos, rot, None, None, [bar])


def trough():
    """The pocket in front of the board where the ball waits. Its floor is a shallow V so the ball comes to
    rest in the middle, pulled against the board's front edge by the booth's pull along z."""
    half = TROUGH_W / 2
    z0, z1 = -TROUGH_DEPTH, 0.0
    zc = (z0 + z1) / 2
    tilt = 4.0
    drop = math.tan(math.radians(tilt)) * half / 2
    parts = [
        solid_box("FloorL", [-half / 2, -0.05 + drop, zc], [half + 0.02, 0.1, TROUGH_DEPTH], "#6a3a1e", 0.2,
                  rot=[0, 0, -tilt], friction=0.7),
        solid_box("FloorR", [half / 2, -0.05 + drop, zc], [half + 0.02, 0.1, TROUGH_DEPTH], "#6a3a1e", 0.2,
                  rot=[0, 0, tilt], friction=0.7),
        solid_box("Front", [0, 0.1, z0 - 0.08], [TROUGH_W + 0.32, 0.4, 0.16], "#c81e3a", 0.5),
        deco("FrontCap", "box", [0, 0.31, z0 - 0.08], [TROUGH_W + 0.36, 0.05, 0.2], "#ffc531", 0.7, emission="#3a2800"),
        solid_box("Step", [0, STEP_H / 2, 0.15], [TROUGH_W, STEP_H, 0.3], "#f6efe0", 0.2),
        solid_box("SideL", [-half - 0.08, 0.2, zc - 0.04], [0.16, 0.5, TROUGH_DEPTH + 0.08], "#c81e3a", 0.5),
        solid_box("SideR", [half + 0.08, 0.2, zc - 0.04], [0.16, 0.5, TROUGH_DEPTH + 0.08], "#c81e3a", 0.5),
        # The pick-up zone: a slab inside the step's face, which the resting ball touches with its back. It
        # stays behind the ball as the camera sees it, so presses reach the ball.
        obj("PickUp", [0, STEP_H / 2, 0.02], None, None,
            [{"type": "BoxCollider", "isTrigger": True, "size": [TROUGH_W, STEP_H, 0.1]}], tag="detector_cogible"),
    ]
    return obj("Trough", None, None, None, None, parts)


def pipe():
    """The return pipe comes out of the front wall; a scored ball shoots out of its mouth along z and
    stops against the board's front edge."""
    z0 = -TROUGH_DEPTH
    return obj("Pipe", None, None, None, None, [
        deco("Tube", "cylinder", [PIPE_X, BALL_R + 0.02, z0 - 0.12], [0.38, 0.12, 0.38], "#d8a030", rot=[90, 0, 0],
             smooth=0.8),
        deco("Drop", "cylinder", [PIPE_X, BALL_R - 0.35, z0 - 0.26], [0.38, 0.45, 0.38], "#d8a030", smooth=0.8),
        deco("Elbow", "sphere", [PIPE_X, BALL_R + 0.02, z0 - 0.26], [0.38, 0.38, 0.38], "#d8a030", smooth=0.8),
        deco("Lip", "torus", [PIPE_X, BALL_R + 0.02, z0 + 0.01], [0.56, 0.4, 0.56], "#ffc531", rot=[90, 0, 0], smooth=0.7,
             emission="#3a2800"),
        obj("Mouth", [PIPE_X, BALL_R + 0.02, z0 + BALL_R + 0.06]),
        burst("Puff", [PIPE_X, BALL_R + 0.05, z0 + 0.2], 24, 1.8, 0.12, "#ffffff", "#ffd23a00", duration=0.6, spread=60,
              gravity=1),
    ])


def ball():
    rest = [0, BALL_R, -BALL_R - 0.005]
    return obj("Ball", rest, None, [BALL_R * 2] * 3, [
        mesh("sphere", "#ffffff", 0.6, texture="sprites/camellos/ball.svg"),
        {"type": "SphereCollider", "radius": 0.5, "friction": 0.5, "bounciness": 0.05, "continuousCollision": True},
        {"type": "Rigidbody", "mass": BALL_MASS, "drag": 0.05, "angularDrag": 0.3},
        {"type": "Ctrl_PelotaCamellos", "minX": -(TROUGH_W / 2 - BALL_R - 0.05), "maxX": TROUGH_W / 2 - BALL_R - 0.05,
         "minY": BALL_R, "maxY": BALL_R + LIFT, "waitSign": "#CamelHud/Wait"},
        # The desktop's keyboard flicks it: Space (or Up) straight ahead, Left and Right at an angle.
        {"type": "KeyPress", "key": "Space", "slide": [0, 2600]},
        {"type": "KeyPress", "key": "Up", "slide": [0, 2600]},
        {"type": "KeyPress", "key": "Left", "slide": [-500, 2600]},
        {"type": "KeyPress", "key": "Right", "slide": [500, 2600]},
    ])


def camel(i):
    """Booth/Camels/<i>: a camel walking toward +x, legs and neck swung by its animator."""
    body, blanket, tassel = CAMEL_LOOKS[i]
    dark = "#5a3a1e"
    parts = [
        deco("Body", "sphere", [0, 0.26, 0], [0.46, 0.2, 0.2], body),
        deco("Hump1", "sphere", [-0.07, 0.37, 0], [0.17, 0.14, 0.15], body),
        deco("Hump2", "sphere", [0.09, 0.36, 0], [0.15, 0.12, 0.14], body),
        deco("Blanket", "box", [0.01, 0.31, 0], [0.22, 0.1, 0.215], blanket, smooth=0.5),
        deco("Tassel", "sphere", [0.01, 0.24, -0.11], [0.05, 0.05, 0.03], tassel),
        deco("Tail", "capsule", [-0.24, 0.24, 0], [0.03, 0.06, 0.03], dark, rot=[0, 0, -30]),
        obj("Neck", [0.19, 0.3, 0], None, None, None, [
            deco("Shaft", "capsule", [0.05, 0.07, 0], [0.07, 0.1, 0.07], body, rot=[0, 0, -35]),
            deco("Head", "capsule", [0.13, 0.17, 0], [0.075, 0.07, 0.075], body, rot=[0, 0, -80]),
            deco("Eye", "sphere", [0.14, 0.19, -0.035], [0.022, 0.022, 0.01], "#101010"),
            deco("Ear", "sphere", [0.09, 0.21, 0], [0.03, 0.04, 0.02], dark),
        ]),
    ]
    for name, x, z in (("LegFL", 0.13, -0.06), ("LegFR", 0.13, 0.06), ("LegBL", -0.13, -0.06), ("LegBR", -0.13, 0.06)):
        parts.append(obj(name, [x, 0.21, z], None, None, None, [
            deco("Shin", "capsule", [0, -0.1, 0], [0.045, 0.1, 0.045], body),
            deco("Hoof", "box", [0.01, -0.2, 0], [0.06, 0.02, 0.05], dark),
        ]))
    if i == 0:
        # Ahead of its chest, inside its own lane: above the camel it covered the next lane's camel.
        parts.append(text("You", [0.56, 0.16, -0.12], "YOU", 0.12, "#8a1010", code="camellos_you"))
    y, z = LANE_Y0 + i * LANE_DY, LANE_Z0 + i * LANE_DZ
    return obj(str(i), [CAMEL_START, y, z], None, [1.25, 1.25, 1.25], [
        {"type": "Animator", "controller": "anim/camellos_camello.json"},
        {"type": "Ctrl_Camello", "posIni": CAMEL_START, "posFin": CAMEL_FINISH, "velMov": CAMEL_SPEED,
         "cpu": i != 0},
    ], parts)


def stand():
    """The tiered lanes the camels walk on, with the start line. Behind each lane stands the riser of the
    next one: the backdrop its camel is seen against; the player's is gold."""
    out = []
    for i in range(LANES):
        y, z = LANE_Y0 + i * LANE_DY, LANE_Z0 + i * LANE_DZ
        out.append(deco("Lane%d" % i, "box", [0, y - 0.04, z], [7.0, 0.08, LANE_DZ + 0.02], "#e8cf98", 0.15,
                        texture="sprites/camellos/sand.svg"))
        backdrop = "#e0a020" if i == 0 else ("#6a2448" if i % 2 else "#4a1a3a")
        out.append(deco("Riser%d" % i, "box", [0, y - 0.08 + LANE_DY / 2, z + LANE_DZ / 2], [7.0, LANE_DY, 0.04],
                        backdrop, 0.2))
        out.append(deco("Rail%d" % i, "box", [0, y + LANE_DY - 0.08, z + LANE_DZ / 2 - 0.03], [7.0, 0.03, 0.03],
                        "#ffc531", 0.7, emission="#3a2800"))
        out.append(deco("Start%d" % i, "box", [CAMEL_START * 0.8 - 0.3, y + 0.08, z + LANE_DZ / 2 - 0.04],
                        [0.04, 0.24, 0.02], "#ffffff", 0.1))
    # The wall the stand leans against, striped like the tent.
    out.append(deco("Front", "box", [0, LANE_Y0 - 0.5, LANE_Z0 - LANE_DZ / 2 - 0.05], [7.0, 1.0, 0.1], "#ffffff", 0.1,
                    texture="sprites/camellos/stripes.svg"))
    return obj("Stand", None, None, None, None, out)


def finish():
    """Booth/Finish: a chequered board standing at the back of every lane where the camels' noses stop."""
    kids = []
    for i in range(LANES):
        y, z = i * LANE_DY, i * LANE_DZ
        kids.append(deco("Gate%d" % i, "box", [0, y + 0.1, z + LANE_DZ / 2 - 0.05], [0.12, LANE_DY - 0.02, 0.02],
                         "#ffffff", 0.2, texture="sprites/camellos/checker.svg"))
    return obj("Finish", [FINISH_X, LANE_Y0, LANE_Z0], None, None, None, kids)


def tent():
    """Striped walls, the dark roof, a valance of scallops and bunting: the fairground around the booth."""
    out = [
        deco("BackWall", "box", [0, 4.0, 8.2], [12, 9, 0.3], "#ffffff", 0.1, texture="sprites/camellos/stripes.svg"),
        deco("WallL", "box", [-3.6, 3.0, 3.0], [0.3, 8, 12], "#ffffff", 0.1, texture="sprites/camellos/stripes.svg"),
        deco("WallR", "box", [3.6, 3.0, 3.0], [0.3, 8, 12], "#ffffff", 0.1, texture="sprites/camellos/stripes.svg"),
        deco("Floor", "box", [0, -0.75, 2.0], [12, 0.2, 14], "#3a2418", 0.1),
        deco("Counter", "box", [0, -0.45, -TROUGH_DEPTH - 0.5], [TROUGH_W + 1.6, 0.8, 1.0], "#8a4a22", 0.3),
        deco("CounterTop", "box", [0, -0.03, -TROUGH_DEPTH - 0.65], [TROUGH_W + 1.7, 0.06, 0.3], "#ffc531", 0.6,
             emission="#2a1c00"),
    ]
    scallops = []
    for i in range(11):
        x = -3.0 + i * 0.6
        scallops.append(deco("Scallop%d" % i, "cylinder", [x, 0, 0], [0.6, 0.05, 0.6],
                             "#fff4e0" if i % 2 == 0 else "#c81e3a", rot=[90, 0, 0], smooth=0.2))
    out.append(obj("Valance", [0, 5.55, 6.6], None, None, None, scallops))
    flags = []
    colours = ["#d8262e", "#1f4fb4", "#3ac24a", "#ffc531", "#9a3ad8"]
    for i in range(13):
        x = -3.0 + i * 0.5
        sag = 0.25 * (1 - ((x / 3.0) ** 2))
        flags.append(deco("Flag%d" % i, "cone", [x, 5.2 - sag, 5.6], [0.26, 0.3, 0.02], colours[i % 5], rot=[0, 0, 180]))
    out.append(obj("Bunting", None, None, None, None, flags))
    return obj("Tent", None, None, None, None, out)


def booth():
    cpu_paths = ["#Booth/Camels/%d:Ctrl_Camello" % i for i in range(LANES)]
    ctrl = scene_lib.booth_frame("Ctrl_JuegoCamellos", 6, "camellos", "camellos")
    ctrl.update({
        "lCamellos": cpu_paths,
        "goPosTuberia": "#Booth/Pipe/Mouth",
        "goPartBola": "#Booth/Pipe/Puff",
        "pfPuntosTiro": "#Hud/PopupTemplate",
        "rtHud": "#Hud:RectTransform",
        "goMeta": "#Booth/Finish",
        "audio_loopMovCamello": "audio/camellos/loop_mov_camello.wav",
    })
    return obj("Booth", None, None, None, [ctrl], [
        ball(),
        trough(),
        pipe(),
        board(),
        holes(),
        gate(),
        stand(),
        obj("Camels", None, None, None, None, [camel(i) for i in range(LANES)]),
        finish(),
    ])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        obj("Cam", [0, 3.0, -3.6], [19, 0, 0], None, [{"type": "Camera", "fieldOfView": 56, "backgroundColor": "#1a1430"}],
            tag="MainCamera"),
        scene_lib.sun([50, -20, 0], "#fff2de", 1.0),
        scene_lib.environment("#6a6480", "#120e30", "#d86a4a", "#2a2040", 25, 60),
        tent(),
        booth(),
        # The tent's floor is the bottom of the play volume.
        obj("FallLimit", None, None, None, [{"type": "FallLimit", "killDepth": KILL_DEPTH}]),
        camel_hud(),
        scene_lib.booth_hud("Ctrl_JuegoCamellos", {
            # The score is the finishing place: lower is better, and the screen says "place".
            "EndScreen": {"components": [{"type": "Ctrl_FinalPartida", "recordInverso": True}]},
            "EndScreen/Points/Caption": {"components": [{"type": "SetText", "textCode": "camellos_place"}]},
        }),
    ]}


def camel_hud():
    """CamelHud/Wait: says so while the ball is rolling or on its way back and cannot be taken."""
    return obj("CamelHud", None, None, None, [{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}], [
        obj("Wait", [0, 640, 0], None, None, [
            {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [640, 130]},
            {"type": "Image", "sprite": "sprites/ui/pill.svg", "color": "#163a8add", "raycastTarget": False},
        ], [obj("Text", None, None, None, [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-60, -20]},
            {"type": "Label", "text": "Wait for the ball…", "fontSize": 64, "color": "#ffe14a", "bold": True},
            {"type": "SetText", "textCode": "camellos_wait"}])], active=False),
    ])


HEADER = """// The camel-race booth, written by tools/scenes/camel_race.py: edit the generator, not this file.
// The ball waits in the trough at the front; dragged up past the top of its box it rolls up the sloped
// board into the holes. The camels walk on the tiered stand behind the board, the player's in front.
"""


def main():
    scene_lib.write("scenes/camel_race.scene.json", HEADER, scene())


if __name__ == "__main__":
    main()
