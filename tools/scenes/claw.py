#!/usr/bin/env python3
"""Writes scenes/claw.scene.json, the claw machine, and scenes/prefabs/plush.json, the plush it is
filled with, from the layout below. Run: python3 tools/scenes/claw.py

A glass case seen from the front: the pile of plushes and points balls drops in over its middle, the
carriage runs under the roof and starts over the chute (front left), the joystick and the drop button
stand on the front panel. In front of it the lobby takes the price and opens the prize shelf; three
result panels end the try. The pile's settling depends on every collider and mass here, so the values
are written as the engine reads them (float32_exact), never rounded further.
"""
import math

import scene_lib
from scene_lib import (back_clicks, click, image, label, mesh, obj, panel_backdrop, rect, stretch, text_button,
                       text_code, ui)

# ------------------------------------------------------------------------------------------------ case
CASE_W, CASE_D = 2.0, 1.2         # inside of the glass case (x, z); its floor's top is at y 0
WALL = 0.5                        # side and back walls
GLASS = 0.3                       # the front glass and the painted backdrop behind the pile
WALL_H, WALL_Y = 3.5, 1.45        # walls' height and the height of their middle
RED, DARK_RED, CREAM, GOLD = "#c8242e", "#8a1a22", "#ffe680", "#ffd84a"
MATTE = 0.2                       # smoothness of the painted wood

# The chute: a corner pen at the front left with two low walls (painted below, glass above) and a
# padded rim; a prize that falls into its trigger counts as delivered.
CHUTE_CENTRE = (-0.72, -0.33)     # (x, z) of its floor: the carriage's home and the prize burst stand over it
CHUTE_WALL_H = 1.6
CHUTE_PANEL = 0.3462              # share of a chute wall's height that is painted; glass above it
CHUTE_WALLS = [                   # name, centre (x, z), size (x, z), how its rim capsule lies
    ("BordeChuteX", (-0.34, -0.33), (0.1, 0.54), (90, 0, 0)),
    ("BordeChuteZ", (-0.62, 0.04), (0.76, 0.1), (0, 0, 90)),
]
CHUTE_TRIGGER = ((-0.76, 0.15, -0.36), (0.4, 0.3, 0.4))
BURST_Y = 1.45                    # the prize burst plays this high over the chute, above its rim

# The pile drops in from ten points over the case's middle: a ring of eight at two heights and two in
# the centre. The ring turns (DROP_SPIN_SECONDS a turn) so that prizes dropped one after another spread.
DROP_CENTRE_X = 0.45
DROP_RING, DROP_RING_R, DROP_RING_Y = 8, 0.34, (1.6, 2.0)  # points, radius, heights in turn
DROP_CENTRE_Y = (1.8, 2.2)
DROP_SPIN_SECONDS = 1.7

# The carriage runs under a rail scaled to a tenth, so its fixed speed is a steerable 2 m/s; its limits
# and home are in rail units.
RAIL_Y, RAIL_SCALE = 2.9, 0.1
CARRIAGE_HOME = (CHUTE_CENTRE[0] / RAIL_SCALE, CHUTE_CENTRE[1] / RAIL_SCALE)
CARRIAGE_X_MAX, CARRIAGE_Z = 7.0, 3.6       # x runs from home to CARRIAGE_X_MAX, z within ±CARRIAGE_Z: a plush
                                            # hanging centred (0.21 m round) stays clear of the glass and the back
FINGER_TILT = 8                             # degrees each finger of the claw leans out
HOLD_Y = -0.2                               # below the claw: where a carried prize's head hangs

CONTROLS_Y, CONTROLS_Z, CONTROLS_X = 0.25, -1.35, 0.62   # joystick at -x, drop button at +x

# ------------------------------------------------------------------------------------------- prizes
PLUSH_PREFAB = "prefabs/plush.json"
PLUSH_ART = "sprites/gancho/"
INK = "#1a1010"                    # eyes
PLUSH_SOFT = 0.2                   # smoothness of the fabric
BODY_Y, HEAD_Y = 0.2, 0.43         # heights of the body's and the head's middle (and of their colliders)


def pair(name, kind, x, y, z, scale, color, tilt=None, smooth=PLUSH_SOFT):
    """A left and a right part (<name>I at -x, <name>D at +x), tilted outwards by `tilt` degrees."""
    return [obj(f"{name}{side}", pos=(sx * x, y, z), rot=None if tilt is None else (0, 0, -sx * tilt), scale=scale,
                comps=[mesh(kind, color, smooth)], digits=4)
            for side, sx in (("I", -1), ("D", 1))]


def round_ears(color):
    return pair("Oreja", "sphere", 0.13, 0.58, 0, (0.12, 0.12, 0.08), color)


def long_ears(color):
    return pair("Oreja", "capsule", 0.07, 0.68, 0, (0.08, 0.14, 0.06), color, tilt=10)


def pointed_ears(color):
    return pair("Oreja", "cone", 0.1, 0.6, 0, (0.12, 0.14, 0.08), color, tilt=15)


def frog_eyes(color):
    return pair("OjoAlto", "sphere", 0.09, 0.57, -0.08, (0.12, 0.12, 0.12), color)


def beak(color):
    return [obj("Pico", pos=(0, 0.39, -0.17), scale=(0.14, 0.06, 0.1), comps=[mesh("sphere", color, PLUSH_SOFT)])]


# The catalogue, in the order of the claw's candidate list: art and template name, the name shown when it
# is won, body colour, belly colour, and what else it wears in which colour ("body", "belly" or its own).
PLUSHES = [
    ("osito", "Bruno", "#a8693a", "#e8b98a", (round_ears, "body")),
    ("conejo", "Lola", "#f7c8dc", "#fff3f8", (long_ears, "body")),
    ("gatito", "Miso", "#f29a3c", "#ffe7cf", (pointed_ears, "body")),
    ("rana", "Pipo", "#6cc24a", "#d8f2a4", (frog_eyes, "#ffffff")),
    ("panda", "Bambú", "#f6f6f2", "#2a2a32", (round_ears, "belly")),
    ("pinguino", "Pingo", "#27406e", "#fbfbff", None),
    ("patito", "Kiko", "#ffd43a", "#ff8a1e", (beak, "belly")),
    ("pulpo", "Tinta", "#9a5cd6", "#c49af0", None),
]
BODY_PARTS = ("Cuerpo", "Cabeza")  # coloured like the body; "Barriga" like the belly


def plush():
    """The plush prefab: two sphere colliders (body, head) on a light soft body, and the parts every plush
    has. Each instance colours it and adds its own ears, eyes or beak."""
    white = "#ffffff"  # every instance gives its own colours
    return obj("Peluche", comps=[
        {"type": "SphereCollider", "center": [0, BODY_Y, 0], "radius": 0.21, "friction": 0.8, "continuousCollision": True},
        {"type": "SphereCollider", "center": [0, HEAD_Y, 0], "radius": 0.16, "friction": 0.8},
        {"type": "Rigidbody", "mass": 0.4, "drag": 0.4, "angularDrag": 2.0},
        {"type": "Ctrl_PremioGancho"},
    ], children=[
        obj("Cuerpo", pos=(0, BODY_Y, 0), scale=(0.46, 0.4, 0.42), comps=[mesh("sphere", white, PLUSH_SOFT)]),
        obj("Cabeza", pos=(0, HEAD_Y, -0.02), scale=(0.34, 0.32, 0.32), comps=[mesh("sphere", white, PLUSH_SOFT)]),
        obj("Barriga", pos=(0, 0.18, -0.14), scale=(0.26, 0.24, 0.16), comps=[mesh("sphere", white, PLUSH_SOFT)]),
        *pair("Ojo", "sphere", 0.07, 0.46, -0.16, (0.06, 0.06, 0.04), INK, smooth=0.8),
    ])


def plush_template(key, body, belly, extra):
    """One plush of the catalogue: the prefab in its colours, with what it wears on top."""
    colour = {part: body for part in BODY_PARTS} | {"Barriga": belly}
    t = {"prefab": PLUSH_PREFAB, "name": f"Peluche_{key}", "active": False,
         "overrides": {part: {"components": [mesh("sphere", c, PLUSH_SOFT)]} for part, c in colour.items()}}
    if extra:
        make, tint = extra
        t["children"] = make({"body": body, "belly": belly}.get(tint, tint))
    return t


def points_ball():
    return obj("BolaPuntos", active=False, scale=(0.38, 0.38, 0.38), comps=[
        mesh("sphere", "#ff4f6a", 0.7),
        {"type": "SphereCollider", "radius": 0.5, "friction": 0.5, "continuousCollision": True},
        {"type": "Rigidbody", "mass": 0.2, "drag": 0.3, "angularDrag": 0.4},
        {"type": "Ctrl_PremioGancho", "idPremio": 0},
    ], children=[obj("Franja", scale=(1.02, 0.35, 1.02), comps=[mesh("sphere", "#ffd84a", 0.7)])])


def templates():
    """The objects the machine clones into the case: one per plush of the catalogue and the points ball."""
    return obj("Plantillas", children=[plush_template(key, body, belly, extras)
                                       for key, _, body, belly, extras in PLUSHES] + [points_ball()])


def catalogue():
    entries = [obj(f"P{i}", comps=[{"type": "Datos_Peluche", "sNombre": name, "pfPeluche": f"#Plantillas/Peluche_{key}",
                                    "sPeluche": f"{PLUSH_ART}{key}.svg", "sPeluche2": f"{PLUSH_ART}{key}.svg",
                                    "idPeluche": i + 1}])
               for i, (key, name, *_) in enumerate(PLUSHES)]
    return obj("Catalogo", active=False, children=entries)


# ---------------------------------------------------------------------------------------------- machine
def solid(name, pos, scale, color=RED, *, smooth=MATTE, emission=None, texture=None, collider=True):
    comps = [mesh("box", color, smooth, emission, texture)] if color else []
    if collider:
        comps.append({"type": "BoxCollider"})
    return obj(name, pos=pos, scale=scale, comps=comps, digits=4)


def case():
    side_x = CASE_W / 2 + WALL / 2
    back_z = CASE_D / 2 + WALL / 2
    glass_z = CASE_D / 2 + GLASS / 2
    return [
        solid("Suelo", (0, -0.5, 0), (CASE_W, 1, CASE_D), "#5a3aa0"),
        solid("ParedI", (-side_x, WALL_Y, 0), (WALL, WALL_H, CASE_D + 2 * GLASS)),
        solid("ParedD", (side_x, WALL_Y, 0), (WALL, WALL_H, CASE_D + 2 * GLASS)),
        solid("Fondo", (0, WALL_Y, back_z), (CASE_W, WALL_H, WALL), None),
        solid("FondoVista", (0, WALL_Y, glass_z), (CASE_W, WALL_H, GLASS), "#ffffff",
              texture="sprites/topos/stripes.svg", collider=False),
        solid("Cristal", (0, WALL_Y, -glass_z), (CASE_W, WALL_H, GLASS), None),  # seen through: no mesh
        solid("Techo", (0, 3.5, 0), (3.0, 0.6, 2.0)),
        solid("Cartel", (0, 4.0, -0.9), (2.6, 0.45, 0.2), GOLD, emission="#6a4a00", collider=False),
    ]


def chute():
    out = []
    glass = 1 - CHUTE_PANEL
    for name, (x, z), (sx, sz), rim_rot in CHUTE_WALLS:
        length = max(sx, sz)
        out += [
            obj(name, pos=(x, CHUTE_WALL_H / 2, z), scale=(sx, CHUTE_WALL_H, sz), comps=[{"type": "BoxCollider"}],
                digits=4, children=[
                    obj("Panel", pos=(0, -0.5 + CHUTE_PANEL / 2, 0), scale=(1, CHUTE_PANEL, 1),
                        comps=[mesh("box", CREAM, MATTE)], digits=4),
                    obj("Cristal", pos=(0, 0.5 - glass / 2, 0), scale=(1, glass, 1),
                        comps=[mesh("box", "#d8f0ff55", 0.9)], digits=4),
                ]),
            obj(f"{name}Borde", pos=(x, CHUTE_WALL_H, z), rot=rim_rot, scale=(0.14, length / 2, 0.14),
                comps=[mesh("capsule", GOLD, 0.5), {"type": "CapsuleCollider", "radius": 0.5, "height": 2}], digits=4),
        ]
    cx, cz = CHUTE_CENTRE
    trigger_pos, trigger_size = CHUTE_TRIGGER
    out += [
        obj("Chute", tag="detector_premio", pos=trigger_pos, scale=trigger_size,
            comps=[{"type": "BoxCollider", "isTrigger": True}]),
        obj("FondoChute", pos=(cx, 0.005, cz), scale=(0.52, 0.01, 0.5), comps=[mesh("box", "#1a1030", MATTE)], digits=4),
    ]
    return out


def front():
    return [
        solid("Frente", (0, -0.9, -1.4), (3.0, 2.2, 1.0)),
        solid("PanelMandos", (0, 0.22, -1.4), (2.7, 0.04, 0.8), CREAM, collider=False),
        solid("Base", (0, -2.1, -0.4), (3.2, 0.6, 3.2), DARK_RED, collider=False),
    ]


def prize_burst():
    return obj("PartPremio", active=False, pos=(CHUTE_CENTRE[0], BURST_Y, CHUTE_CENTRE[1]), comps=[
        {"type": "ParticleBurst", "count": 40, "duration": 1.2, "speed": 3.5, "spread": 60, "size": 0.14, "gravity": 3,
         "startColor": "#fff6b0", "endColor": "#ff6a9a00"}])


def drop_points():
    ring = []
    for i in range(DROP_RING):
        a = math.radians(360 / DROP_RING * i)
        ring.append((round(DROP_RING_R * math.cos(a), 2), DROP_RING_Y[i % 2], round(DROP_RING_R * math.sin(a), 2)))
    places = ring + [(0, y, 0) for y in DROP_CENTRE_Y]
    spin = {"states": [{"name": "Girar", "loop": True, "length": DROP_SPIN_SECONDS, "tracks": [
        {"property": "rotation", "keys": [[0, [0, 0, 0]], [DROP_SPIN_SECONDS, [0, 360, 0]]]}]}]}
    return obj("Caida", pos=(DROP_CENTRE_X, 0, 0), comps=[{"type": "Animator", "controller": spin}],
               children=[obj(f"Punto{i}", pos=p) for i, p in enumerate(places)])


def claw():
    """The rope (its animation lowers and raises the claw; ClawRope stretches the cable to it) and the claw
    with two fingers and the trigger that takes a prize."""
    rope = "#Maquina/Riel/Carro/Cuerda"
    metal = 0.8
    fingers = [obj(f"Dedo{side}", pos=(sx * 0.1, 0, 0), rot=(0, 0, -sx * FINGER_TILT), children=[
        obj("Vara", pos=(0, -0.172, 0), scale=(0.05, 0.345, 0.16), comps=[mesh("box", "#e0e4f0", metal)])])
        for side, sx in (("I", -1), ("D", 1))]
    grip = obj("Garra", pos=(0, -0.3, 0), comps=[
        {"type": "Animator", "controller": "anim/gancho_garra.json"},
        {"type": "ClawGrip", "hold": [0, HOLD_Y, 0], "maxPull": 1.0, "maxTurn": 2.5, "slipOffset": 0.06,
         "drawSeconds": 0.3},
    ], children=[
        obj("Cabezal", pos=(0, 0.04, 0), scale=(0.3, 0.08, 0.3), comps=[mesh("cylinder", "#c0c4d4", metal)]),
        *fingers,
        obj("Detector", tag="detector_gancho", pos=(0, -0.13, 0), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [0.11, 0.08, 0.11]},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False}]),
    ])
    return obj("Cuerda", comps=[
        {"type": "Animator", "controller": "anim/gancho_cuerda.json"},
        {"type": "ClawRope", "claw": f"{rope}/Garra", "cable": f"{rope}/Cable",
         "stopPoints": [[-0.3, -0.28, 0], [0.3, -0.28, 0], [0, -0.13, 0]], "cableRadius": 0.025},
    ], children=[
        obj("Cable", pos=(0, -0.15, 0), scale=(0.05, 0.15, 0.05), comps=[mesh("cylinder", "#d0d4e0", metal)]),
        grip,
    ])


def rail():
    grow = 1 / RAIL_SCALE  # the carriage is drawn at full size again
    return obj("Riel", pos=(0, RAIL_Y, 0), scale=(RAIL_SCALE,) * 3, children=[
        obj("Carro", pos=(CARRIAGE_HOME[0], 0, CARRIAGE_HOME[1]), scale=(grow,) * 3, children=[
            obj("Caja", scale=(0.5, 0.2, 0.5), comps=[mesh("box", "#9aa0b8", 0.6)]),
            claw(),
        ]),
    ])


def controls():
    joystick = obj("Joystick", pos=(-CONTROLS_X, CONTROLS_Y, CONTROLS_Z), children=[
        obj("Base", scale=(0.5, 0.06, 0.5), comps=[mesh("cylinder", "#333a4a", MATTE)]),
        obj("Palanca", comps=[{"type": "Ctrl_JoystickGancho"},
                              {"type": "BoxCollider", "center": [0, 0.35, 0], "size": [0.9, 0.9, 0.9]}], children=[
            obj("Vara", pos=(0, 0.25, 0), scale=(0.08, 0.25, 0.08), comps=[mesh("cylinder", "#c8ccd8", 0.8)]),
            obj("Bola", pos=(0, 0.55, 0), scale=(0.26, 0.26, 0.26), comps=[mesh("sphere", "#e8303a", 0.7)]),
        ]),
    ])
    button = obj("BotonSoltar", pos=(CONTROLS_X, 0.32, CONTROLS_Z), scale=(0.5, 0.1, 0.5), comps=[
        mesh("cylinder", "#ff3030", 0.7, emission="#400000"),
        {"type": "BoxCollider", "size": [1.6, 1.6, 1.6]},  # a generous press target
        {"type": "Animator", "controller": "anim/gancho_boton.json"},
        {"type": "Ctrl_BotonGancho"},
    ], children=[obj("Aro", pos=(0, -0.4, 0), scale=(1.25, 0.5, 1.25), comps=[mesh("cylinder", "#7a1010", MATTE)])])
    return [joystick, button]


def machine():
    at = "#Maquina/"
    carriage = at + "Riel/Carro"
    controller = {
        "type": "Ctrl_JuegoGancho", "goGancho": carriage,
        "posXMin": CARRIAGE_HOME[0], "posXMax": CARRIAGE_X_MAX, "posYMin": -CARRIAGE_Z, "posYMax": CARRIAGE_Z,
        "animCuerda": carriage + "/Cuerda:Animator", "animGancho": carriage + "/Cuerda/Garra:Animator",
        "goPartPremio": at + "PartPremio",
        "panelWinPeluche": "#Hud/WinPeluche", "panelLose": "#Hud/Lose", "panelWinPuntos": "#Hud/WinPuntos",
        "lPeluchesPosibles": [f"#Catalogo/P{i}:Datos_Peluche" for i in range(len(PLUSHES))],
        "pfBolaPuntos": "#Plantillas/BolaPuntos",
        "lPuntosRespawn": [f"{at}Caida/Punto{i}" for i in range(DROP_RING + len(DROP_CENTRE_Y))],
        "imgPremioPeluche": "#Hud/WinPeluche/Premio:Image", "txtNombrePeluche": "#Hud/WinPeluche/Nombre:Label",
        **{f"audio_{clip}": f"audio/gancho/{file}.wav" for clip, file in (
            ("premio", "premio"), ("NoPremio", "no_premio"), ("mover", "mover"), ("soltar", "soltar"))},
    }
    return obj("Maquina", comps=[controller], children=[
        *case(), *chute(), *front(), prize_burst(), drop_points(), rail(), *controls()])


# ------------------------------------------------------------------------------------------ interface
C = scene_lib.CENTRE
WHITE = "#ffffff"
PANEL_ART = "sprites/gancho/panel.svg"
GREEN, GREY, RED_BUTTON = (f"sprites/ui/button_{c}.svg" for c in ("green", "grey", "red"))
BUTTON_FONT = 70


def text(name, pos, size, font, color=WHITE, code=None, **extra):
    comps = [rect(*size, anchor=C), label(font, color, bold=True, **extra)]
    if code:
        comps.append(text_code(code))
    return ui(name, comps, pos)


def picture(name, pos, side, sprite):
    return ui(name, [rect(side, side, anchor=C), image(sprite, raycast=False, preserveAspect=True)], pos)


def card(height):
    return ui("Card", [rect(1000, height, anchor=C), image(PANEL_ART, raycast=False)])


def centred_button(name, y, size, sprite, on_click, code, font=BUTTON_FONT):
    return text_button(name, (0, y), size, sprite, on_click, code, font, anchor=C)


def shelf():
    """The prize shelf: one slot per plush of the catalogue, two to a row."""
    at = "#Hud/Lobby/Premios/Grid/"
    slots = []
    for i, (key, *_) in enumerate(PLUSHES):
        slot = f"Slot{i}"
        slots.append(ui(slot, [
            rect(220, 220, anchor=C), image(PLUSH_ART + "slot.svg", raycast=False),
            {"type": "Ctrl_ImagenPremioGancho", "imgPeluche": f"{at}{slot}/Peluche:Image",
             "imgInterrogacion": f"{at}{slot}/Interrogacion:Image", "dPeluche": f"#Catalogo/P{i}:Datos_Peluche"},
        ], (230 if i % 2 else -230, 420 - 250 * (i // 2)), children=[
            ui("Peluche", [rect(180, 180, anchor=C), image(f"{PLUSH_ART}{key}.svg", raycast=False, preserveAspect=True)],
               (0, 10)),
            picture("Interrogacion", (60, -60), 90, PLUSH_ART + "interrogacion.svg"),
        ]))
    return ui("Premios", [stretch(), image(color="#0b0820d0"), {"type": "CanvasGroup"},
                          {"type": "Animator", "controller": "anim/panel.json"}, {"type": "Ctrl_PremiosGancho"},
                          back_clicks("#Hud/Lobby/Premios/Cerrar:Button")], active=False, children=[
        card(1700),
        text("Title", (0, 700), (900, 150), 80, GOLD, "gancho_shelf_title"),
        ui("Grid", [rect(900, 1100, anchor=C)], (0, 40), children=slots),
        centred_button("Cerrar", -700, (560, 180), RED_BUTTON, click("#Hud/Lobby/Premios:Ctrl_PremiosGancho", "ClickCerrar"),
                       "close"),
    ])


def lobby():
    on = "#Hud/Lobby:Ctrl_MenuGancho"
    return ui("Lobby", [*panel_backdrop("#0b0820a0", "anim/gancho_lobby.json"),
                        {"type": "Ctrl_MenuGancho", "txtNumTickets": "#Hud/Lobby/Tickets/Count:Label",
                         "goPremios": "#Hud/Lobby/Premios"},
                        back_clicks("#Hud/Lobby/Back:Button")], children=[
        card(1500),
        text("Title", (0, 600), (900, 170), 76, GOLD, "gancho_title"),
        ui("Tickets", [rect(600, 170, anchor=C), image("sprites/ui/pill.svg", raycast=False)], (0, 380), children=[
            ui("Icon", [rect(190, 115, anchor=C), image("sprites/ui/ticket.svg", raycast=False, preserveAspect=True)],
               (-190, 0)),
            ui("Count", [rect(360, 150, anchor=C), label(96, WHITE, bold=True, text="0"),
                         {"type": "BalanceLabel", "shows": "tickets"}], (70, 0)),
        ]),
        ui("Price", [rect(900, 150, anchor=C), label(58, WHITE, bold=True), text_code("gancho_price"),
                     {"type": "ClawPriceLabel"}], (0, 180)),
        picture("Muestra", (0, -50), 300, PLUSH_ART + "osito.svg"),
        centred_button("Jugar", -320, (680, 200), GREEN, click(on, "ClickGancho"), "play", font=84),
        centred_button("VerPremios", -550, (680, 180), GREY, click(on, "ClickPremios"), "gancho_prizes"),
        ui("Back", [rect(170, 170, anchor=(0, 1), pivot=(0, 1)), image("sprites/menu/back.svg"), click(on, "ClickBack")],
           (40, -60)),
        shelf(),
    ])


def result_panel(name, title_code, title_font, content):
    """A verdict panel: its title and what was won above the replay and home buttons."""
    on = "#Maquina:Ctrl_JuegoGancho"
    return ui(name, [*panel_backdrop("#0b0820b0", "anim/panel.json"), back_clicks(f"#Hud/{name}/Replay:Button")],
              active=False, children=[
        card(1500),
        text("Title", (0, 560), (900, 160), title_font, GOLD, title_code),
        *content,
        centred_button("Replay", -420, (640, 190), GREEN, click(on, "ClickReplay"), "replay"),
        centred_button("Home", -630, (640, 190), RED_BUTTON, click(on, "ClickHome"), "home"),
    ])


def hud():
    return ui("Hud", [{"type": "Canvas", "sortingOrder": 10}, {"type": "RectTransform"}], children=[
        ui("Marquee", [rect(1000, 250, anchor=(0.5, 1), pivot=(0.5, 1)), image(PLUSH_ART + "marquee.svg", raycast=False)],
           (0, -50), children=[
            ui("Text", [stretch(-400, -40), label(110, "#fff6b0", bold=True, wrap=False, minFontSize=50),
                        text_code("claw")]),
        ]),
        ui("Ayuda", [rect(1000, 150, anchor=(0.5, 0), pivot=(0.5, 0)), label(52, WHITE, bold=True),
                     text_code("gancho_help")], (0, 60)),
        lobby(),
        result_panel("WinPeluche", "gancho_win_plush", 84, [
            picture("Premio", (0, 140), 560, PLUSH_ART + "osito.svg"),  # the plush won is shown here
            text("Nombre", (0, -210), (900, 130), 90, text=""),
        ]),
        result_panel("WinPuntos", "gancho_win_points", 84, [
            picture("Bola", (0, 200), 420, PLUSH_ART + "ball.svg"),
            text("Texto", (0, -120), (900, 200), 70, code="gancho_points_text"),
        ]),
        result_panel("Lose", "gancho_lose", 90, [
            picture("Triste", (0, 200), 420, PLUSH_ART + "sad.svg"),
            text("Texto", (0, -120), (900, 200), 64, code="gancho_lose_text"),
        ]),
    ])


# --------------------------------------------------------------------------------------------- scene
def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        obj("Cam", tag="MainCamera", pos=(0, 3.7, -6.1), rot=(22, 0, 0),
            comps=[{"type": "Camera", "fieldOfView": 58, "backgroundColor": "#2a1d4a"}]),
        scene_lib.sun((45, 20, 0), "#fff0dc", 0.95),
        scene_lib.environment("#7a6a90", "#1c1240", "#d86a6a", "#3a2450", 30, 80),
        obj("Ground", pos=(0, -2.4, 0), scale=(4, 1, 4), comps=[mesh("plane", "#3a2c2a", 0.05)]),
        templates(),
        catalogue(),
        machine(),
        hud(),
    ]}


HEADER = """// The claw machine, written by tools/scenes/claw.py (edit that, then run it): a glass case with a pile
// of plush prizes (prefabs/plush.json) and points balls, a carriage over it that starts over the chute
// (front left), a joystick and a drop button on the front panel; the lobby in front of it takes the price,
// and three result panels end the try. The carriage runs under a rail scaled to a tenth, so its fixed
// speed is a steerable 2 m/s.
"""

PLUSH_HEADER = """// The plush of the claw machine, written by tools/scenes/claw.py (edit that, then run it): a soft body
// of two sphere colliders with its body, head, belly and eyes. Each of the scene's plush templates
// colours it and adds its own ears, eyes or beak.
"""


def main():
    scene_lib.write("scenes/claw.scene.json", HEADER, scene_lib.float32_exact(scene()))
    scene_lib.write("scenes/" + PLUSH_PREFAB, PLUSH_HEADER, scene_lib.float32_exact(plush()))


if __name__ == "__main__":
    main()
