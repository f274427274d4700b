#!/usr/bin/env python3
"""Writes scenes/shooting_gallery.scene.json, the shooting gallery, from the layout below.

A striped booth with a shelf rail on which one target at a time slides to and fro, seen through the
rifle's camera. Each target's rings are pieces tagged "diana": twelve boxes round each ring and a capsule
for the bull, their colliders reaching back behind the face. The pellet is light, so the one step of the
rifle's push sends it at 100 m/s: it reaches the rail in a tenth of a second and a person leads a sliding
target by about as much as the eye expects; it travels 2 m a physics step, and its swept sphere
(continuous collision) still meets the rings. Run: python3 tools/scenes/shooting_gallery.py
"""
import math

import scene_lib
from scene_lib import mesh, obj

GOLD = "#ffd84a"
TRIM = (GOLD, 0.7, "#3a2600")   # colour, smoothness, emission of the gold trims
RED, CREAM, BLUE = "#b81f2c", "#fff4e0", "#1d5a8c"
STEEL = ("#c9c9d0", 0.8)
BULB = ("#fff3b0", 0.9)
GLOWS = ("#ffcf40", "#ff8a30")  # bulbs alternate between these
RING_PIECES = 12                # boxes round each ring
PIECE_DEPTH = 0.6               # how far a ring's colliders reach back behind its face


# ---------------------------------------------------------------------------------------------- rifle
def camera():
    return obj("Cam", tag="MainCamera", pos=(0, 1.95, -6),
               comps=[{"type": "Camera", "fieldOfView": 60, "backgroundColor": "#10243a"}], children=[
        obj("Rifle", pos=(0.12, -0.5, 0.0), children=[
            obj("Stock", pos=(0, -0.05, 0.75), rot=(8, 0, 0), scale=(0.09, 0.12, 0.5), comps=[mesh("box", "#7a4a2a", 0.4)]),
            obj("Barrel", pos=(0, 0.02, 1.3), rot=(90, 0, 0), scale=(0.035, 0.4, 0.035),
                comps=[mesh("cylinder", "#3a3a44", 0.9)]),
            obj("Sight", pos=(0, 0.05, 1.66), scale=(0.02, 0.05, 0.02), comps=[mesh("box", GOLD, 0.9, "#3a2600")]),
        ]),
        obj("Muzzle", active=False, pos=(0.12, -0.48, 1.75), rot=(90, 0, 0), comps=[
            {"type": "ParticleBurst", "count": 14, "duration": 0.18, "speed": 2.2, "spread": 25, "size": 0.05,
             "gravity": 0, "startColor": "#fff6a0", "endColor": "#ff7a2a00"}]),
        obj("AimSurface", pos=(0, 0, 2), comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [8, 8, 0.1]},
            {"type": "Ctrl_SuperficiePulsar",
             "alPulsar": {"target": "#Booth:Ctrl_JuegoDisparos", "handler": "EmpezarDisparoArrastrar"}},
            # The desktop's keyboard: Space fires straight ahead, an arrow held aims (letting go fires).
            {"type": "KeyPress", "key": "Space"}] + [
            {"type": "KeyPress", "key": k, "target": "#Cam/AimSurface", "slide": v}
            for k, v in (("Left", [-600, 0]), ("Right", [600, 0]), ("Up", [0, 600]), ("Down", [0, -600]))]),
    ])


# -------------------------------------------------------------------------------------------- gallery
def bulb(name, pos, glow):
    return obj(name, pos=pos, scale=(0.18, 0.18, 0.18), comps=[mesh("sphere", *BULB, emission=glow)])


def marquee():
    top = [bulb(f"BulbT{i}", (-2.5 + 0.5 * i, 0.62, -0.12), GLOWS[i % 2]) for i in range(11)]
    bottom = [bulb(f"BulbB{i}", (-2.5 + 0.5 * i, -0.62, -0.12), GLOWS[(i + 1) % 2]) for i in range(11)]
    return obj("Marquee", pos=(0, 5.0, 3.5), children=[
        obj("Board", scale=(5.5, 1.3, 0.2), comps=[mesh("box", "#10243a", 0.5)]),
        obj("Edge", pos=(0, 0, 0.03), scale=(5.8, 1.55, 0.16), comps=[mesh("box", GOLD, 0.7, "#4a3000")]),
        obj("Title", pos=(0, 0.05, -0.14), comps=[
            {"type": "TextMesh", "text": "SHOOTING GALLERY", "characterSize": 0.5, "color": GOLD, "bold": True},
            {"type": "SetText", "textCode": "disparo_name"}]),
        obj("Bulbs", children=top + bottom),
    ])


def counter():
    return obj("Counter", pos=(0, 0, -3.3), children=[
        obj("Body", pos=(0, -0.15, 0), scale=(6, 2.3, 0.8), comps=[mesh("box", RED, 0.35), {"type": "BoxCollider"}]),
        obj("Top", pos=(0, 1.04, -0.02), scale=(6.2, 0.1, 1.0), comps=[mesh("box", "#c98a4a", 0.45)]),
        obj("Trim", pos=(0, 0.9, -0.42), scale=(6.2, 0.12, 0.05), comps=[mesh("box", *TRIM)]),
        obj("Band", pos=(0, 0.3, -0.41), scale=(6, 0.35, 0.03), comps=[mesh("box", CREAM, 0.3)]),
    ] + [obj(f"Pellets{i}", pos=(x, 1.12, 0.1), scale=(0.5, 0.08, 0.3), comps=[mesh("box", "#3a3a44", 0.6)])
         for i, x in enumerate((-1.6, 1.6))])


def duck(i):
    return obj(f"Duck{i}", pos=(-2.0 + 1.0 * i, 3.55, 4.6), children=[
        obj("Body", scale=(0.5, 0.32, 0.3), comps=[mesh("sphere", "#ffcf2a", 0.5)]),
        obj("Head", pos=(0.16, 0.27, 0), scale=(0.24, 0.24, 0.24), comps=[mesh("sphere", "#ffcf2a", 0.5)]),
        obj("Beak", pos=(0.32, 0.25, 0), rot=(0, 0, -90), scale=(0.1, 0.12, 0.1), comps=[mesh("cone", "#f07a1c", 0.4)]),
        obj("Eye", pos=(0.2, 0.31, -0.11), scale=(0.05, 0.05, 0.05), comps=[mesh("sphere", "#101010", 0.9)]),
    ])


PRIZE_COLOURS = ("#e8413c", "#3aa6e8", "#8a5ae0", "#f0a030", "#3ac070", "#f070b0")


def prize(name, x, y, i):
    """A prize on a side shelf: a bear (body and head), a ball or a boxed gift, in turn."""
    colour = PRIZE_COLOURS[i % len(PRIZE_COLOURS)]
    kind = i % 3
    if kind == 0:
        parts = [obj("Body", pos=(0, 0.3, 0), scale=(0.5, 0.55, 0.4), comps=[mesh("sphere", colour, 0.3)]),
                 obj("Head", pos=(0, 0.75, 0), scale=(0.36, 0.36, 0.34), comps=[mesh("sphere", colour, 0.3)])]
    elif kind == 1:
        parts = [obj("Ball", pos=(0, 0.3, 0), scale=(0.55, 0.55, 0.55), comps=[mesh("sphere", colour, 0.6)])]
    else:
        parts = [obj("Box", pos=(0, 0.28, 0), scale=(0.55, 0.55, 0.4), comps=[mesh("box", colour, 0.4)]),
                 obj("Ribbon", pos=(0, 0.28, -0.01), scale=(0.12, 0.57, 0.42), comps=[mesh("box", GOLD, 0.7)])]
    return obj(name, pos=(x, y, 0), children=parts)


def prize_wall(name, side):
    """Shelves of prizes either side of the gallery, so that the rifle turned to its limit still looks at
    the booth: a dark board with three gold-edged shelves, five prizes each."""
    inner, outer = 3.2, 11.0
    centre = side * (inner + outer) / 2
    shelves, prizes = [], []
    for row, y in enumerate((0.2, 1.9, 3.6)):
        shelves.append(obj(f"Shelf{row}", pos=(0, y, -0.35), scale=(outer - inner, 0.1, 0.6),
                           comps=[mesh("box", "#8a5630", 0.3)]))
        shelves.append(obj(f"ShelfTrim{row}", pos=(0, y, -0.66), scale=(outer - inner, 0.12, 0.04),
                           comps=[mesh("box", *TRIM)]))
        for k in range(5):
            x = side * (-(outer - inner) / 2 + 0.8 + 1.5 * k)
            prizes.append(prize(f"Prize{row}_{k}", x, y + 0.05, row * 5 + k + (0 if side < 0 else 2)))
    return obj(name, pos=(centre, 0, 5.2), children=[
        obj("Board", pos=(0, 2.6, 0), scale=(outer - inner, 7.6, 0.2), comps=[mesh("box", "#1d3a5c", 0.3)]),
        obj("Shelves", children=shelves),
        obj("Prizes", pos=(0, 0, -0.35), children=prizes),
    ])


# ------------------------------------------------------------------------------------------- targets
def target(name, faces):
    """A target on its post: faces (radius, colour) from the outside in, the last one the bull. Between
    each face and the next a ring of pieces scores 1, 3, ... from the outside; the bull scores 5."""
    at = f"#Gallery/Rail/{name}:Ctrl_DianaDisparos"
    outer = faces[0][0]
    parts = [
        obj("Post", pos=(0, -0.6, 0.05), scale=(0.07, 0.5, 0.07), comps=[mesh("cylinder", *STEEL)]),
        obj("Foot", pos=(0, -1.05, 0.05), scale=(0.5, 0.08, 0.3), comps=[mesh("box", "#2a2a30", 0.5)]),
        obj("Rim", pos=(0, 0, 0.01), rot=(90, 0, 0), scale=(2 * outer + 0.08, 0.01, 2 * outer + 0.08),
            comps=[mesh("cylinder", *TRIM)]),
    ]
    for i, (radius, colour) in enumerate(faces):
        parts.append(obj(f"Face{i}", pos=(0, 0, -0.01 - 0.012 * i), rot=(90, 0, 0),
                         scale=(2 * radius, 0.012, 2 * radius), comps=[mesh("cylinder", colour, 0.35)]))
    pieces = []
    points = 1 if len(faces) == 3 else 3
    for (r_out, _), (r_in, _) in zip(faces, faces[1:]):
        size = [2 * r_out * math.tan(math.pi / RING_PIECES), r_out - r_in, PIECE_DEPTH]
        for k in range(RING_PIECES):
            pieces.append(obj(f"Ring{points}_{k}", tag="diana", rot=(0, 0, 360.0 / RING_PIECES * k), comps=[
                {"type": "BoxCollider", "center": [0, (r_out + r_in) / 2, 0.25], "size": size},
                {"type": "Ctrl_TrozoDiana", "diana": at, "iPuntos": points}]))
        points += 2
    bull = faces[-1][0]
    pieces.append(obj("Ring5", tag="diana", comps=[
        {"type": "CapsuleCollider", "center": [0, 0, 0.25], "radius": bull, "height": PIECE_DEPTH + 2 * bull,
         "direction": 2},
        {"type": "Ctrl_TrozoDiana", "diana": at, "iPuntos": 5}]))
    return obj(name, active=False, pos=(0, 1.05, 0),
               comps=[{"type": "Ctrl_DianaDisparos"}, {"type": "Animator", "controller": "anim/disparos_diana.json"}],
               children=parts + [obj("Pieces", children=pieces)])


def gallery():
    return obj("Gallery", children=[
        obj("BackWall", pos=(0, 3, 6.5), scale=(30, 14, 1),
            comps=[mesh("box", "#ffffff", 0.1, texture="sprites/disparos/stripes.svg"), {"type": "BoxCollider"}]),
        # Above the wall, up to where the rifle tilted to its limit still looks (nothing reaches it).
        obj("WallTop", pos=(0, 13, 6.5), scale=(30, 6, 1),
            comps=[mesh("box", "#ffffff", 0.1, texture="sprites/disparos/stripes.svg")]),
        prize_wall("PrizesL", -1),
        prize_wall("PrizesR", 1),
        obj("Floor", pos=(0, -1.2, 0), scale=(3, 1, 3), comps=[
            mesh("plane", "#2a2030", 0.05), {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [10, 1, 10]}]),
        obj("Shelf", pos=(0, 0.85, 4.2), scale=(5.9, 0.12, 1.0), comps=[mesh("box", "#8a5630", 0.3), {"type": "BoxCollider"}]),
        obj("ShelfTrim", pos=(0, 0.85, 3.68), scale=(5.9, 0.16, 0.06), comps=[mesh("box", *TRIM)]),
        obj("Skirt", pos=(0, -0.2, 3.7), scale=(5.9, 2.0, 0.15), comps=[mesh("box", RED, 0.35), {"type": "BoxCollider"}]),
        obj("SkirtBand", pos=(0, -0.05, 3.6), scale=(5.9, 0.3, 0.05), comps=[mesh("box", CREAM, 0.3)]),
        obj("UpperShelf", pos=(0, 3.2, 4.7), scale=(6, 0.1, 0.7), comps=[mesh("box", "#8a5630", 0.3)]),
        obj("PostL", pos=(-2.95, 2.3, 3.6), scale=(0.35, 7.2, 0.35), comps=[mesh("box", BLUE, 0.4)]),
        obj("PostR", pos=(2.95, 2.3, 3.6), scale=(0.35, 7.2, 0.35), comps=[mesh("box", BLUE, 0.4)]),
        marquee(),
        counter(),
        obj("ShelfBulbs", children=[bulb(f"Bulb{i}", (-2.5 + 0.5 * i, 0.62, 3.58), GLOWS[i % 2]) for i in range(11)]),
        obj("Ducks", children=[duck(i) for i in range(5)]),
        obj("Rail", pos=(0, 0.9, 4.0), children=[
            obj("RailBar", pos=(0, -0.02, 0.05), scale=(6.4, 0.05, 0.08), comps=[mesh("box", *STEEL)]),
            target("DianaRoja", [(0.55, "#d8242e"), (0.36, "#f6f0e0"), (0.15, GOLD)]),
            target("DianaVerde", [(0.42, "#2fae3a"), (0.14, GOLD)]),
        ]),
    ])


# --------------------------------------------------------------------------------------- pellet, hud
def pellet():
    return obj("Pellet", active=False, scale=(0.1, 0.1, 0.1), comps=[
        {"type": "MeshRenderer", "enabled": False, "mesh": "sphere",  # the pellet itself is not drawn
         "material": scene_lib.material("#e8e8f0", 0.9, "#404040")},
        # 4000 N for one 0.02 s step: 100 m/s.
        {"type": "Rigidbody", "mass": 0.8, "useGravity": False, "angularDrag": 0.05},
        {"type": "SphereCollider", "radius": 0.5, "bounciness": 0, "continuousCollision": True},
        {"type": "Ctrl_BalaDianas", "goPart": "#Pellet/Impact"}], children=[
        obj("Impact", active=False, rot=(-90, 0, 0), scale=(10, 10, 10), comps=[
            {"type": "ParticleBurst", "count": 18, "duration": 0.4, "speed": 2.0, "spread": 70, "size": 0.07,
             "gravity": 3, "startColor": "#ffffff", "endColor": "#ffd84a00"}]),
    ])


def booth():
    # A 12 s clock (20 by default): hits on the 3 and 5 rings add time, so a first-timer's game still runs
    # about half a minute. With 20 s it ran 50 s and paid a fifth less a minute, the ladder's steps growing.
    return obj("Booth", comps=[scene_lib.booth_frame(
        "Ctrl_JuegoDisparos", 3, "disparo", "disparos",
        camara="#Cam:Camera", pfDisparo="#Pellet",
        lPFDiana=["#Gallery/Rail/DianaRoja:Ctrl_DianaDisparos", "#Gallery/Rail/DianaVerde:Ctrl_DianaDisparos"],
        posXMin=-2.3, posXMax=2.3, goPartDisparo="#Cam/Muzzle", txtPuntos="#GalleryHud/Score/Points:Label",
        pfPuntosTiro="#Hud/PopupTemplate:Ctrl_PuntosGanados", rtHud="#Hud:RectTransform",
        rotYMax=25, rotXMax=10, tMax=12, barraTiempo="#GalleryHud/Bar/Fill:Image",
        audio_disparo="audio/disparos/disparo.wav", audio_impacto="audio/disparos/impacto.wav")])


def hud():
    def rect(anchor_min, anchor_max, size, pivot=None):
        c = {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max)}
        if pivot:
            c["pivot"] = list(pivot)
        c["sizeDelta"] = list(size)
        return c

    def image(file, **extra):
        return dict({"type": "Image", "sprite": "sprites/disparos/" + file}, **extra, raycastTarget=False)

    return obj("GalleryHud", comps=[{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}], children=[
        obj("Crosshair", comps=[{"type": "RectTransform", "sizeDelta": [120, 120]}, image("crosshair.svg")]),
        obj("Score", pos=(40, -40, 0), comps=[rect((0, 1), (0, 1), (400, 200), (0, 1)), image("score_panel.svg")], children=[
            obj("Caption", pos=(0, -45, 0), comps=[
                rect((0, 1), (1, 1), (-40, 56), (0.5, 0.5)),
                {"type": "Label", "text": "Points", "fontSize": 40, "color": GOLD, "bold": True},
                {"type": "SetText", "textCode": "points"}]),
            obj("Points", pos=(0, -20, 0), comps=[
                rect((0, 0), (1, 1), (-40, -80)),
                {"type": "Label", "text": "0", "fontSize": 96, "color": "#ffffff", "bold": True}]),
        ]),
        obj("Bar", pos=(70, -310, 0), comps=[rect((0, 1), (1, 1), (-140, 96), (0, 0.5)), image("bar_track.svg")], children=[
            obj("Fill", comps=[rect((0, 0), (1, 1), (-28, -28)), image("bar_fill.svg", fillMethod=1, fillAmount=1)]),
            obj("Clock", pos=(30, 0, 0), comps=[rect((0, 0.5), (0, 0.5), (130, 130)), image("clock.svg")]),
        ]),
    ])


def scene():
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        camera(),
        scene_lib.sun((40, 25, 0), "#fff0dc", 0.95),
        scene_lib.environment("#6a6a88", "#0c1a38", "#3a6aa0", "#10243a", 30, 80),
        gallery(),
        pellet(),
        booth(),
        hud(),
        # A pellet that misses everything has left the gallery once it is this far down.
        obj("FallLimit", comps=[{"type": "FallLimit", "killDepth": -5}]),
        scene_lib.booth_hud("Ctrl_JuegoDisparos"),
    ]}


HEADER = """// The shooting gallery, written by tools/scenes/shooting_gallery.py (edit that, then run it): a striped
// booth with a shelf rail on which one target at a time slides to and fro, seen through the rifle's
// camera. Rings are pieces tagged "diana" whose colliders reach back behind each face; the pellet flies
// without gravity at 100 m/s, swept along each physics step so that it still meets them. The rifle turns
// 25 degrees either side and tilts 10, room to lead a target at either end of the rail; at those limits
// the view still falls on the gallery and the prize shelves beside it, never past the wall into the dark.
"""


def main():
    scene_lib.write("scenes/shooting_gallery.scene.json", HEADER, scene_lib.float32_exact(scene()))


if __name__ == "__main__":
    main()
