#!/usr/bin/env python3
"""Writes scenes/whack_a_mole.scene.json, the whack-a-mole booth, from the layout below.

A fairground counter of three stepped tiers, three holes on each, seen from the front; each hole is the
same piece (rim, pit, and the popup with its mole, carrot and cat) at its own place. Run: python3
tools/scenes/whack_a_mole.py
"""
import scene_lib
from scene_lib import mesh, obj

# ---------------------------------------------------------------------------------------------- layout
TIER_Z = [-1.2, 0.35, 1.9]          # front edge to back: each tier 1.55 m deep
TIER_TOP = [0.0, 0.85, 1.7]         # turf height of each tier
HOLE_X = [-1.45, 0.0, 1.45]
RED, DARK_RED, GOLD, TURF = "#c8242e", "#8e1620", "#ffc531", "#5fae3c"
TRIM = (GOLD, 0.7, "#3a2600")  # colour, smoothness, emission of the gold trims
SCALLOPS = 11                       # the valance's half-discs, 0.9 m apart, white and red in turn
BULBS = 11                          # a row above and a row below the marquee, 0.42 m apart
HOLE_SPRITES = "sprites/topos/"


def sprite(file, order):
    return {"type": "SpriteRenderer", "sprite": HOLE_SPRITES + file, "sortingOrder": order}


def text(txt, size, color, code=None):
    comps = [{"type": "TextMesh", "text": txt, "characterSize": size, "color": color, "bold": True}]
    if code:
        comps.append({"type": "SetText", "textCode": code})
    return comps


# ------------------------------------------------------------------------------------------------ tent
def tent():
    scallops = [obj(f"Scallop{i}", pos=(-4.5 + 0.9 * i, 0, 0), rot=(90, 0, 0), scale=(0.9, 0.12, 0.9),
                    comps=[mesh("cylinder", "#fff4e0" if i % 2 == 0 else RED, 0.2)])
                for i in range(SCALLOPS)]
    return obj("Tent", children=[
        obj("BackWall", pos=(0, 2.5, 3.4), scale=(9, 10, 0.2),
            comps=[mesh("box", "#ffffff", 0.1, texture="sprites/topos/stripes.svg")]),
        obj("Valance", pos=(0, 6.2, 3.1), children=scallops),
    ])


# --------------------------------------------------------------------------------------------- counter
def tiers():
    out = []
    for i, (z, top) in enumerate(zip(TIER_Z, TIER_TOP)):
        height = 2.5 + top  # every tier stands on the ground 2.5 m below the first turf
        out += [
            obj(f"Tier{i}", pos=(0, top - height / 2, z), scale=(4.5, height, 1.55),
                comps=[mesh("box", RED, 0.35)]),
            obj(f"Turf{i}", pos=(0, top - 0.04, z + 0.02), scale=(4.4, 0.1, 1.51),
                comps=[mesh("box", TURF, 0.05)]),
            obj(f"Trim{i}", pos=(0, top - 0.12, z - 0.795), scale=(4.52, 0.16, 0.06), comps=[mesh("box", *TRIM)]),
        ]
    return out


def posts():
    out = []
    for side, x in (("L", -2.4), ("R", 2.4)):
        out += [
            obj(f"Post{side}", pos=(x, 0.6, 0.35), scale=(0.3, 6.2, 4.7),
                comps=[mesh("box", DARK_RED, 0.4)]),
            obj(f"PostCap{side}", pos=(x, 3.75, -1.9), scale=(0.5, 0.5, 0.5),
                comps=[mesh("sphere", GOLD, 0.8, emission="#5a3a00")]),
        ]
    return out


def score_board():
    return obj("ScoreBoard", pos=(0, -1.35, -2.17), children=[
        obj("Frame", scale=(2.3, 1.3, 0.04), comps=[mesh("box", *TRIM)]),
        obj("Screen", pos=(0, 0, -0.03), scale=(2.1, 1.1, 0.04),
            comps=[mesh("box", "#120a18", 0.9)]),
        obj("Caption", pos=(0, 0.33, -0.06), comps=text("POINTS", 0.26, "#ff9a3c", "points")),
        obj("Points", pos=(0, -0.12, -0.06), comps=text("0", 0.62, "#ffe14a")),
    ])


def marquee():
    bulbs = []
    for i in range(BULBS):
        glow = "#ffcf40" if i % 2 == 0 else "#ff8a30"
        for row, y in (("T", 0.62), ("B", -0.62)):
            bulbs.append(obj(f"Bulb{row}{i}", pos=(-2.1 + 0.42 * i, y, -0.12), scale=(0.16, 0.16, 0.16),
                             comps=[mesh("sphere", "#fff3b0", 0.9, emission=glow)]))
    return obj("Marquee", pos=(0, 4.35, 2.2), children=[
        obj("Board", scale=(4.7, 1.5, 0.2), comps=[mesh("box", "#4a1c7a", 0.5)]),
        obj("Edge", pos=(0, 0, 0.02), scale=(4.9, 1.7, 0.16),
            comps=[mesh("box", GOLD, 0.7, emission="#4a3000")]),
        obj("Title", pos=(0, 0.02, -0.14), comps=text("WHACK-A-MOLE", 0.44, "#ffe14a", "topos_name")),
        obj("Bulbs", children=bulbs),
    ])


def counter():
    return obj("Counter", children=tiers() + posts() + [
        obj("Front", pos=(0, -1.45, -2.05), scale=(5.1, 2.1, 0.2),
            comps=[mesh("box", DARK_RED, 0.4)]),
        obj("FrontTrim", pos=(0, -0.42, -2.16), scale=(5.12, 0.12, 0.06), comps=[mesh("box", *TRIM)]),
        score_board(),
        marquee(),
    ])


# ----------------------------------------------------------------------------------------------- holes
def dizzy(face):
    """The dizzy face and its three circling stars, shown after a hit."""
    stars = [obj(n, comps=[sprite("dizzy_star.svg", 4)]) for n in "ABC"]
    return obj("Mareado", active=False, comps=[{"type": "Animator", "controller": "anim/topos_mareo.json"}], children=[
        obj("Face", pos=(0, 0, -0.01), comps=[sprite(face, 2)]),
        obj("Stars", pos=(0, 0.6, -0.05), children=stars),
    ])


def figure(name, file, dizzy_face=None):
    return obj(name, active=False, pos=(0, 0.7, 0), scale=(1.15, 1.15, 1.15), comps=[sprite(file, 1)],
               children=[dizzy(dizzy_face)] if dizzy_face else None)


HOLE_PREFAB = "prefabs/mole_hole.json"


def hole():
    """The hole prefab: rim, pit and the popup whose figures rise out of it (references from its root)."""
    at = "#Popup"
    popup = {"type": "Ctrl_AgujeroTopo",
             "goTopo": f"{at}/Figures/Topo", "goZanahoria": f"{at}/Figures/Zanahoria", "goGato": f"{at}/Figures/Gato",
             "goPartGolpe": f"{at}/Golpe",
             "partTopoMareado": f"{at}/Figures/Topo/Mareado", "partGatoMareado": f"{at}/Figures/Gato/Mareado",
             "srTopo": f"{at}/Figures/Topo:SpriteRenderer", "srGato": f"{at}/Figures/Gato:SpriteRenderer",
             "srZanaoria": f"{at}/Figures/Zanahoria:SpriteRenderer"}
    return obj("Hole", children=[
        obj("Rim", pos=(0, 0.02, 0), scale=(1.38, 0.02, 0.86),
            comps=[mesh("cylinder", "#8a5630", 0.3)]),
        obj("Pit", pos=(0, 0.035, 0.01), scale=(1.2, 0.02, 0.72),
            comps=[mesh("cylinder", "#120a06", 0.0)]),
        obj("Popup", active=False, comps=[
            popup,
            {"type": "Animator", "controller": "anim/topos_agujero.json"},
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.62, -0.1], "size": [1.35, 1.45, 0.3]},
        ], children=[
            obj("Figures", pos=(0, -2.0, 0), children=[
                figure("Topo", "mole.svg", "mole_dizzy.svg"),
                figure("Zanahoria", "carrot.svg"),
                figure("Gato", "cat.svg", "cat_dizzy.svg"),
            ]),
            obj("Golpe", active=False, pos=(0, 1.3, -0.35),
                comps=[{"type": "Animator", "controller": "anim/topos_golpe.json"}], children=[
                    obj("Star", comps=[sprite("hit_star.svg", 6)]),
                    obj("Mallet", pos=(0.55, 0.25, -0.05), comps=[sprite("mallet.svg", 7)]),
                    obj("Burst", comps=[{"type": "ParticleBurst", "count": 26, "duration": 0.55, "speed": 3.4,
                                         "size": 0.16, "gravity": 6, "startColor": "#fff6a0",
                                         "endColor": "#ff7a2a00"}]),
                ]),
        ]),
    ])


def holes():
    places = [(x, top, z) for z, top in zip(TIER_Z, TIER_TOP) for x in HOLE_X]
    spare = obj("Spare", active=False, children=[obj("Popup", active=False, comps=[{"type": "Ctrl_AgujeroTopo"}])])
    placed = [{"prefab": HOLE_PREFAB, "name": f"Hole{i + 1}", "transform": {"position": list(p)}}
              for i, p in enumerate(places)]
    return obj("Holes", children=placed + [spare])


def key_cursor():
    """Keyboard play on the desktop: the arrows move the ring and arrow from hole to hole (rows from the
    front), Space hits the ringed hole; the marker shows once an arrow has been used."""
    return obj("KeyCursor", comps=[
        {"type": "HoleCursor", "lHoles": [f"#Holes/Hole{i}" for i in range(1, 10)],
         "lTargets": [f"#Holes/Hole{i}/Popup" for i in range(1, 10)],
         "goMarker": "#KeyCursor/Marker", "keyPress": "#KeyCursor:KeyPress", "offset": [0, 1.3, 0]},
        {"type": "KeyPress", "key": "Space", "target": "#Holes/Hole5/Popup"},
    ], children=[obj("Marker", active=False, children=[
        obj("Arrow", rot=(180, 0, 0), scale=(0.42, 0.5, 0.42), comps=[mesh("cone", "#ffffff", emission="#ffb400")]),
        obj("Ring", pos=(0, -1.25, 0), scale=(2.0, 0.1, 1.3), comps=[mesh("torus", "#ffffff", emission="#ffe14a")]),
    ])])


# ----------------------------------------------------------------------------------------------- booth
def booth():
    holes_list = [f"#Holes/Hole{i}/Popup:Ctrl_AgujeroTopo" for i in range(1, 10)] + ["#Holes/Spare/Popup:Ctrl_AgujeroTopo"]
    # A long bar: a player who keeps up plays on until the figures come faster than a thumb, rather than
    # being paid for a short burst (the ladder from one point makes short games pay most per minute).
    return obj("Booth", comps=[scene_lib.booth_frame(
        "Ctrl_JuegoTopos", 7, "topos", "topos",
        lAgujeros=holes_list,
        txtPuntos="#Counter/ScoreBoard/Points:TextMesh", fTiempoMax=135, imgBarraTiempo="#TimeHud/Bar/Fill:Image",
        pfPuntosTiro="#Hud/PopupTemplate", rtHud="#Hud:RectTransform",
        lSonidosGolpe=[f"audio/topos/golpe_{i}.wav" for i in (1, 2, 3)],
        lSonidosTopo=[f"audio/topos/topo_{i}.wav" for i in (1, 2, 3)],
        audio_gato="audio/topos/gato.wav", audio_puntos="audio/topos/puntos.wav",
        audio_error="audio/topos/error.wav")])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        obj("Cam", tag="MainCamera", pos=(0, 7.3, -15.6), rot=(20, 0, 0),
            comps=[{"type": "Camera", "fieldOfView": 34, "backgroundColor": "#2a1d4a"}]),
        scene_lib.sun((42, 20, 0), "#fff0dc", 0.95),
        scene_lib.environment("#6a6280", "#1c1240", "#d86a6a", "#3a2450", 26, 70),
        obj("Ground", pos=(0, -2.5, 0), scale=(4, 1, 4),
            comps=[mesh("plane", "#3a2c2a", 0.05)]),
        tent(),
        counter(),
        holes(),
        key_cursor(),
        booth(),
        scene_lib.time_hud("sprites/topos/"),
        scene_lib.booth_hud("Ctrl_JuegoTopos"),
    ]}


HEADER = """// The whack-a-mole booth, written by tools/scenes/whack_a_mole.py (edit that, then run it): a fairground
// counter of three stepped tiers with nine holes, seen from the front. Figures rise out of the holes
// (anim/topos_agujero.json); the hole list ends with a spare hole that is never drawn, so every visible
// hole gets figures. The time bar holds 135 s. On the desktop the arrows ring a hole and Space hits it
// (KeyCursor).
"""


HOLE_HEADER = """// One hole of the whack-a-mole counter, written by tools/scenes/whack_a_mole.py (edit that, then run it):
// rim, pit and the popup with its mole, carrot and cat, which rise out of it (anim/topos_agujero.json).
"""


def main():
    scene_lib.write("scenes/whack_a_mole.scene.json", HEADER, scene_lib.rounded(scene()))
    scene_lib.write("scenes/" + HOLE_PREFAB, HOLE_HEADER, scene_lib.rounded(hole()))


if __name__ == "__main__":
    main()
