#!/usr/bin/env python3
"""Writes scenes/penalty.scene.json, the penalty shoot-out booth, and its bonus-target prefab, from the
layout below.

A goal 4 m wide at the back of a striped tent, a keeper sliding along the goal line, the ball on the spot
in front of the camera. The four bonus targets in the goal mouth are one piece
(scenes/prefabs/penalty/target.json) at four places. Run: python3 tools/scenes/penalty.py
"""
import scene_lib
from scene_lib import mesh, obj

# ---------------------------------------------------------------------------------------------- layout
CONTROLLER = "Ctrl_JuegoPortero"
SPRITES = "sprites/portero/"
LINE = "#f8f8f0"
GOLD = "#ffc531"
FLAG_COLOURS = ["#e8262e", "#ffd23a", "#1f4fb4", "#2fae4a", "#ff8a1e", "#ffffff"]
BOARD_COLOURS = ["#e8262e", "#ffd23a", "#1f4fb4", "#ff8a1e", "#2fae4a", "#7a2ad8"]

SPOT_Y = 0.15                   # centre of the ball on the spot, the spot at the origin
GOAL_Z = 7.0                    # the goal line
POST_X, BAR_Y = 2.0, 2.1         # the posts' centres either side, the bar's height
POST_THICKNESS = 0.12
NET_DEPTH = 1.1
TARGET_X, TARGET_Y = (-1.35, 1.35), (1.22, 0.52)   # the bonus targets: two columns, top row first
TARGET_Z = 7.08
# The keeper: 1.0 m/s over +-0.7 m at first. It slides on a rail that counts in 0.4 m, so each third
# goal makes it 0.4 m/s faster: after nine goals 2.2 m/s, still a keeper a person can read, not 4.2.
# (At 1.2 m/s over +-0.85 m it stopped a fifth of a first-timer's kicks.)
KEEPER_SPEED, KEEPER_TRAVEL, RAIL_UNIT = 1.0, 0.7, 0.4

SCALLOPS, SCALLOP_PITCH = 11, 0.72
FLAGS, FLAG_PITCH = 13, 0.5
FLAG_LOW, FLAG_SAG_SPAN = 3.2, 6.4  # the middle pennant's height; the string rises by (x / span)^2
BULBS, BULB_PITCH = 9, 0.4          # a row above and a row below the marquee
BOARDS, BOARD_PITCH = 6, 1.2        # advertising boards along the back
TARGET_PREFAB = "prefabs/penalty/target.json"


def box(name, pos, scale, color, smooth, collider=None, rot=None, texture=None, emission=None, kind="box", digits=3):
    """A drawn primitive (a box unless `kind` says otherwise), with a collider when given."""
    comps = [mesh(kind, color, smooth, emission=emission, texture=texture)]
    if collider is not None:
        comps.append(collider)
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps, digits=digits)


def text(txt, size, color, code=None):
    comps = [{"type": "TextMesh", "text": txt, "characterSize": size, "color": color, "bold": True}]
    if code:
        comps.append({"type": "SetText", "textCode": code})
    return comps


# ----------------------------------------------------------------------------------------------- pitch
def pitch():
    # One thin box under the grass is the whole pitch's collider.
    return obj("Pitch", pos=(0, 0, 5), scale=(1.2, 1, 1.6), comps=[
        mesh("plane", "#ffffff", 0.05, texture=SPRITES + "grass.svg"),
        {"type": "BoxCollider", "size": [10, 0.02, 10], "center": [0, -0.01, 0]}])


def lines():
    y = 0.004
    return obj("Lines", children=[
        box("Spot", (0, y, 0), (0.34, 0.004, 0.34), LINE, 0.1, kind="cylinder"),
        box("GoalLine", (0, y, GOAL_Z), (4.6, 0.008, 0.08), LINE, 0.1),
        box("BoxFront", (0, y, 4.6), (5.6, 0.008, 0.08), LINE, 0.1),
        box("BoxLeft", (-2.8, y, 5.8), (0.08, 0.008, 2.4), LINE, 0.1),
        box("BoxRight", (2.8, y, 5.8), (0.08, 0.008, 2.4), LINE, 0.1),
        obj("Hint", pos=(0, 0.01, 1.45), rot=(90, 0, 0), scale=(0.9, 0.9, 0.9),
            comps=[{"type": "SpriteRenderer", "sprite": SPRITES + "chevrons.svg", "color": "#ffffffb0"}]),
    ])


# ------------------------------------------------------------------------------------------------ goal
def goal_frame():
    """Posts and bar; their colliders are thick so that fast balls cannot pass through them between two
    physics steps."""
    def piece(name, pos, rot=None, length=BAR_Y / 2):
        return box(name, pos, (POST_THICKNESS, length, POST_THICKNESS), "#ffffff", 0.6, rot=rot, kind="cylinder",
                   collider={"type": "BoxCollider", "size": [1.7, 2, 1.7]})
    return [piece("PostL", (-POST_X, BAR_Y / 2, GOAL_Z)),
            piece("PostR", (POST_X, BAR_Y / 2, GOAL_Z)),
            piece("Bar", (0, BAR_Y, GOAL_Z), rot=(0, 0, 90), length=POST_X)]


def net():
    def panel(name, pos, scale):
        return box(name, pos, scale, "#ffffff", 0.1, texture=SPRITES + "net.svg", collider={"type": "BoxCollider"})
    width, mid_z = 2 * POST_X, GOAL_Z + NET_DEPTH / 2
    return [panel("NetBack", (0, BAR_Y / 2, GOAL_Z + NET_DEPTH), (width, BAR_Y, 0.3)),
            panel("NetTop", (0, BAR_Y + 0.02, mid_z), (width, 0.04, NET_DEPTH)),
            panel("NetL", (-POST_X - 0.02, BAR_Y / 2, mid_z), (0.04, BAR_Y, NET_DEPTH)),
            panel("NetR", (POST_X + 0.02, BAR_Y / 2, mid_z), (0.04, BAR_Y, NET_DEPTH))]


KIT, SKIN = "#2fae4a", "#f0c49a"


def keeper():
    """The keeper: a box body with solid limbs and head; Legs is the trigger that a ball between the
    legs passes ("cano")."""
    boxc = {"type": "BoxCollider"}
    parts = [
        box("Body", (0, 1.0, 0), (0.6, 0.56, 0.3), KIT, 0.3, boxc),
        box("Number", (0, 1.02, -0.16), (0.2, 0.26, 0.02), "#ffffff", 0.2),
        box("Shorts", (0, 0.64, 0), (0.6, 0.18, 0.3), "#1a1a24", 0.3, boxc),
    ]
    for side, s in (("L", -1), ("R", 1)):
        parts.append(box("Leg" + side, (s * 0.26, 0.29, 0), (0.14, 0.58, 0.16), "#f4f4f0", 0.2, boxc))
    for side, s in (("L", -1), ("R", 1)):
        parts.append(box("Boot" + side, (s * 0.26, 0.05, -0.05), (0.16, 0.1, 0.26), "#101014", 0.6))
    for side, s in (("L", -1), ("R", 1)):
        parts.append(box("Arm" + side, (s * 0.56, 1.16, 0), (0.14, 0.24, 0.14), KIT, 0.3, {"type": "CapsuleCollider"},
                         rot=(0, 0, s * 62), kind="capsule"))
    for side, s in (("L", -1), ("R", 1)):
        parts.append(box("Glove" + side, (s * 0.8, 1.3, 0), (0.2, 0.2, 0.2), "#ffd23a", 0.5, {"type": "SphereCollider"},
                         kind="sphere"))
    parts += [
        box("Head", (0, 1.47, 0), (0.32, 0.34, 0.32), SKIN, 0.3, {"type": "SphereCollider"}, kind="sphere"),
        box("Hair", (0, 1.55, 0.03), (0.34, 0.22, 0.34), "#4a2a14", 0.2, kind="sphere"),
        box("EyeL", (-0.07, 1.5, -0.15), (0.05, 0.06, 0.03), "#15151a", 0.8, kind="sphere"),
        box("EyeR", (0.07, 1.5, -0.15), (0.05, 0.06, 0.03), "#15151a", 0.8, kind="sphere"),
        box("Smile", (0, 1.41, -0.155), (0.1, 0.02, 0.02), "#8a2a2a", 0.3),
        obj("Legs", tag="cano", pos=(0, 0.27, 0),
            comps=[{"type": "BoxCollider", "isTrigger": True, "size": [0.36, 0.54, 0.6]}]),
    ]
    # Along the rail (RAIL_UNIT metres to its unit) the keeper's speed, travel and what each third goal
    # adds to the speed are in rail units; the keeper itself is scaled back to metres.
    u = RAIL_UNIT
    keeper = obj("Keeper", scale=(1 / u, 1, 1), comps=[
        {"type": "Ctrl_Portero", "dir": 1, "velMov": KEEPER_SPEED / u, "posXMin": -KEEPER_TRAVEL / u,
         "posXMax": KEEPER_TRAVEL / u, "mover": True, "tCambiosLocos": 2.0}], children=parts)
    return obj("Rail", pos=(0, 0, GOAL_Z - 0.35), scale=(u, 1, 1), children=[keeper])


def target():
    """The bonus-target prefab: a sprite with a trigger sphere, popped up by its animation."""
    return obj("Target", scale=(0.5, 0.5, 0.5), comps=[
        {"type": "SpriteRenderer", "sprite": SPRITES + "target.svg", "sortingOrder": 3},
        {"type": "SphereCollider", "isTrigger": True, "radius": 1.0},
        {"type": "Animator", "controller": "anim/portero_diana.json"},
        {"type": "Ctrl_PuntosExtra"}])


def target_names():
    return [f"Target{i + 1}" for i in range(len(TARGET_X) * len(TARGET_Y))]


def targets():
    places = [(x, y) for y in TARGET_Y for x in TARGET_X]
    placed = [{"prefab": TARGET_PREFAB, "name": name, "active": False, "transform": {"position": [x, y, TARGET_Z]}}
              for name, (x, y) in zip(target_names(), places)]
    return obj("Targets", children=placed)


def goal():
    # Inside the posts and under the bar, just behind the line.
    mouth_w, mouth_h = 2 * POST_X - POST_THICKNESS, BAR_Y - POST_THICKNESS / 2
    mouth = obj("Mouth", tag="porteria", pos=(0, mouth_h / 2, GOAL_Z + 0.6),
                comps=[{"type": "BoxCollider", "isTrigger": True, "size": [mouth_w, mouth_h, 0.7]}])
    return obj("Goal", children=goal_frame() + net() + [mouth, keeper(), targets()])


# ----------------------------------------------------------------------------------------------- booth
def marquee():
    bulbs = []
    for i in range(BULBS):
        x = -(BULBS - 1) / 2 * BULB_PITCH + BULB_PITCH * i
        for row, y in (("T", 0.53), ("B", -0.53)):
            bulbs.append(box(f"Bulb{row}{i}", (x, y, -0.05), (0.1, 0.1, 0.1), "#fff3b0", 0.8, emission="#c89a20",
                             kind="sphere"))
    return obj("Marquee", pos=(0, 2.75, GOAL_Z + 0.6), children=[
        box("Edge", (0, 0, 0.04), (3.7, 1.06, 0.14), GOLD, 0.7, emission="#4a3000"),
        box("Board", None, (3.5, 0.9, 0.2), "#163a8a", 0.5),
        obj("Title", pos=(-0.7, 0.0, -0.12), comps=text("PENALTY", 0.3, "#ffe14a", "portero_name")),
        box("Screen", (0.95, 0, -0.11), (1.3, 0.72, 0.04), "#0a0a14", 0.9),
        obj("Caption", pos=(0.95, 0.24, -0.14), comps=text("POINTS", 0.13, "#ff9a3c", "points")),
        obj("Points", pos=(0.95, -0.07, -0.14), comps=text("0", 0.4, "#ffe14a")),
        obj("Bulbs", children=bulbs),
    ])


def valance():
    scallops = [box(f"Scallop{i}", (-(SCALLOPS - 1) / 2 * SCALLOP_PITCH + SCALLOP_PITCH * i, 0, 0),
                    (SCALLOP_PITCH, 0.1, SCALLOP_PITCH), "#fff4e0" if i % 2 == 0 else "#d8262e", 0.2, rot=(90, 0, 0),
                    kind="cylinder") for i in range(SCALLOPS)]
    return obj("Valance", pos=(0, 4.6, 9.8), children=scallops)


def bunting():
    flags = []
    for i in range(FLAGS):
        x = (i - (FLAGS - 1) / 2) * FLAG_PITCH
        flags.append(box(f"Flag0_{i}", (x, FLAG_LOW + (x / FLAG_SAG_SPAN) ** 2, 3.2), (0.26, 0.3, 0.02),
                         FLAG_COLOURS[i % len(FLAG_COLOURS)], 0.3, rot=(0, 0, 180), kind="cone", digits=9))
    return obj("Bunting", children=flags)


def booth():
    stripes = SPRITES + "stripes.svg"
    boxc = {"type": "BoxCollider"}
    boards = [box(f"AdBoard{i}", (-(BOARDS - 1) / 2 * BOARD_PITCH + BOARD_PITCH * i, 0.35, 9.6), (1.16, 0.7, 0.1),
                  BOARD_COLOURS[i], 0.5, emission="#202020") for i in range(BOARDS)]
    return obj("Booth", children=[
        box("BackWall", (0, 3.0, 10.5), (9, 8, 0.2), "#ffffff", 0.1, boxc, texture=stripes),
        box("Crowd", (0, 0.6, 10.3), (9, 1.2, 0.1), "#2a2a48", 0.2),
        box("WallL", (-3.4, 2.5, 5), (0.2, 6, 11), "#ffffff", 0.1, boxc, texture=stripes),
        box("WallR", (3.4, 2.5, 5), (0.2, 6, 11), "#ffffff", 0.1, boxc, texture=stripes),
        marquee(),
        valance(),
        bunting(),
        obj("Boards", children=boards),
    ])


def ball_look():
    return mesh("sphere", "#ffffff", 0.5, texture=SPRITES + "ball.svg")


def ball():
    """The waiting ball on the spot: kinematic and a trigger until a kick clones it into a solid, dynamic
    one. On the desktop the keys kick it as a drag up (and to a side) would."""
    keys = [{"type": "KeyPress", "key": key, "slide": slide}
            for key, slide in (("Space", [0, 700]), ("Up", [0, 700]), ("Left", [-500, 600]), ("Right", [500, 600]))]
    return obj("Ball", tag="pelota", pos=(0, SPOT_Y, 0), scale=(0.3, 0.3, 0.3), comps=keys + [
        ball_look(),
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.5, "friction": 0.5, "bounciness": 0.4,
         "continuousCollision": True},
        {"type": "Rigidbody", "mass": 4, "drag": 0.05, "angularDrag": 0.6, "isKinematic": True},
        {"type": "Ctrl_BolaPortero", "partGol": "#Ball/Gol"},
    ], children=[obj("Gol", active=False, scale=(3.3, 3.3, 3.3), comps=[
        {"type": "ParticleBurst", "count": 40, "duration": 0.9, "speed": 3.2, "size": 0.14, "gravity": 3,
         "startColor": "#fff6a0", "endColor": "#ff5a2a00"}])])


def controller():
    return obj("Ctrl", comps=[scene_lib.booth_frame(
        CONTROLLER, 5, "portero", "portero",
        pfBola="#Ball", txtPuntos="#Booth/Marquee/Points:TextMesh", portero="#Goal/Rail/Keeper:Ctrl_Portero", tTotal=9,
        imgTiempo="#TimeHud/Bar/Fill:Image", pfPuntosTiro="#Hud/PopupTemplate", rtHud="#Hud:RectTransform",
        lGOPuntosExtra=[f"#Goal/Targets/{name}" for name in target_names()],
        audio_gol="audio/portero/gol.wav", audio_disparo="audio/portero/disparo.wav",
        # The keeper's shirt gets harder to read as the rounds go by.
        lMaterialesPortero=[scene_lib.material(KIT, 0.3), scene_lib.material("#ff8a1e", 0.4),
                            scene_lib.material("#7a2ad8", 0.6, emission="#2a0a4a")],
        mrPortero="#Goal/Rail/Keeper/Body:MeshRenderer", returningBall="#ReturningBall")])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        obj("Cam", tag="MainCamera", pos=(0, 2.2, -4.6), rot=(10, 0, 0),
            comps=[{"type": "Camera", "fieldOfView": 50, "backgroundColor": "#14203a"}]),
        scene_lib.sun((48, -25, 0), "#fff2de", 1.0),
        scene_lib.environment("#66708a", "#0e1838", "#e07a5a", "#2a2a48", 22, 60),
        pitch(),
        lines(),
        goal(),
        booth(),
        ball(),
        # A press anywhere in this finger-sized sphere round the ball is a press on the ball.
        obj("KickSpot", pos=(0, SPOT_Y, 0),
            comps=[{"type": "SphereCollider", "isTrigger": True, "radius": 0.4}, {"type": "PenaltySpot"}]),
        obj("ReturningBall", active=False, pos=(0, SPOT_Y, 0), scale=(0.3, 0.3, 0.3),
            comps=[ball_look(), {"type": "Animator", "controller": "anim/portero_vuelta.json"}]),
        controller(),
        scene_lib.time_hud(SPRITES),
        obj("FallLimit", comps=[{"type": "FallLimit", "killDepth": -3}]),
        scene_lib.booth_hud_on("Ctrl", CONTROLLER),
    ]}


HEADER = """// The penalty booth, written by tools/scenes/penalty.py (edit that, then run it): a goal 4 m wide at the
// back of a striped tent, a keeper sliding along the goal line on a rail that counts in 0.4 m (Goal/Rail),
// the ball on the spot in front of the camera. The clock runs 9 s, and goals add to it.
// The ball is dragged and released to kick; a kick clones the waiting ball into a solid, dynamic one. Bonus
// targets (prefabs/penalty/target.json) stand in the goal mouth, down until put up.
// The pitch is one thin box collider under the grass; posts and bar have thick colliders so fast balls
// cannot pass through them between two physics steps.
// A press anywhere in the finger-sized KickSpot round the ball is a press on the ball; while the ball is away
// after a kick, ReturningBall rolls back to the spot and a finger already down is handed to the ball.
"""

TARGET_HEADER = """// One bonus target of the penalty booth, written by tools/scenes/penalty.py (edit that, then run it): a
// sprite with a trigger sphere that its animation (anim/portero_diana.json) pops up.
"""


def main():
    out = scene_lib.float32_exact
    scene_lib.write("scenes/penalty.scene.json", HEADER, out(scene()))
    scene_lib.write("scenes/" + TARGET_PREFAB, TARGET_HEADER, out(target()))


if __name__ == "__main__":
    main()
