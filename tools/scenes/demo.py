#!/usr/bin/env python3
"""Writes scenes/demo.scene.json, the drawing and interface demonstration the program shows when no scene of
the build table has shipped, and the scene the renderer's test draws. Run: python3 tools/scenes/demo.py"""
import scene_lib
from scene_lib import image, label, obj, rect, stretch


def solid(name, mesh, color, smooth, pos=None, rot=None, scale=None, emission=None, children=None):
    material = {"color": color}
    if emission:
        material["emission"] = emission
    material["smoothness"] = smooth
    return obj(name, pos, rot, scale, [{"type": "MeshRenderer", "mesh": mesh, "material": material}], children)


def star_animator():
    # PLAY fires "pop": the star jumps and spins, then sways again.
    sway = {"name": "Sway", "loop": True, "length": 2,
            "tracks": [{"property": "rotation", "curve": "smooth",
                        "keys": [[0, [0, 0, -8]], [1, [0, 0, 8]], [2, [0, 0, -8]]]}]}
    pop = {"name": "Pop", "length": 0.6,
           "tracks": [{"property": "scale", "curve": "smooth",
                       "keys": [[0, [0.55, 0.55, 0.55]], [0.25, [0.95, 0.95, 0.95]], [0.6, [0.55, 0.55, 0.55]]]},
                      {"property": "rotation", "keys": [[0, [0, 0, 0]], [0.6, [0, 0, 360]]]}],
           "transitions": [{"to": "Sway", "exitTime": 1}]}
    return {"type": "Animator", "controller": {"default": "Sway", "states": [sway, pop],
                                               "anyState": [{"to": "Pop", "trigger": "pop"}]}}


def world():
    return [
        obj("Cam", (0, 3.0, -12), (9, 0, 0), comps=[{"type": "Camera", "fieldOfView": 45, "backgroundColor": "#6fa8e8"}],
            tag="MainCamera"),
        obj("Sun", rot=(48, -35, 0), comps=[{"type": "Light", "color": "#fff1dc", "intensity": 0.95}]),
        obj("Environment", comps=[{"type": "RenderSettings", "ambientColor": "#5c6478", "sky": True,
                                   "skyTopColor": "#3f86e6", "skyHorizonColor": "#f6dcc0",
                                   "fog": True, "fogColor": "#f0dcc8", "fogStart": 18, "fogEnd": 70}]),
        solid("Ground", "plane", "#3f8f46", 0.05, scale=(12, 1, 12)),
        solid("Booth", "box", "#e8463c", 0.35, (-1.6, 0.7, 2.2), (0, 25, 0), (1.4, 1.4, 1.4), children=[
            solid("Roof", "cone", "#fff4e0", 0.3, (0, 0.75, 0), scale=(1.3, 0.5, 1.3))]),
        solid("Ball", "sphere", "#2f6fe0", 0.85, (0.1, 0.7, 0.2), scale=(1.4, 1.4, 1.4)),
        solid("Drum", "cylinder", "#ffc93c", 0.5, (1.7, 0.5, 1.8), scale=(0.9, 0.5, 0.9)),
        solid("Pin", "capsule", "#f4f4f4", 0.7, (-1.0, 0.4, -1.2), scale=(0.4, 0.4, 0.4)),
        solid("Lamp", "cone", "#ff7ad9", 0.6, (1.1, 0.35, -1.4), scale=(0.5, 0.7, 0.5), emission="#7a1f66"),
        solid("Ring", "torus", "#a45cf0", 0.8, (0, 2.3, 1.5), (90, 0, 0), (1.3, 1.3, 1.3)),
        obj("Star", (1.7, 2.6, 2.5), scale=(0.55, 0.55, 0.55),
            comps=[{"type": "SpriteRenderer", "sprite": "sprites/demo/star.svg"}, star_animator()]),
        obj("Title", (0, 3.9, 3), comps=[{"type": "TextMesh", "text": "JOLLY<color=#ff5a4a>PORT</color>",
                                          "characterSize": 0.75, "color": "#ffd84a", "bold": True}]),
        obj("Effect", (0, 1.6, 0.2), comps=[{"type": "ParticleBurst", "count": 48, "duration": 1.4, "speed": 3.2,
                                             "size": 0.18, "gravity": 3.5, "loop": True, "startColor": "#fff3a0",
                                             "endColor": "#ff6a2a00"}]),
    ]


def canvas():
    bottom = (0.5, 0)

    def at_bottom(w, h):
        r = rect(w, h)
        r.update({"anchorMin": list(bottom), "anchorMax": list(bottom), "sizeDelta": [w, h]})
        return r

    welcome = ("<b>Welcome</b> to the <color=#ffcf4a>fair</color>!<br><size=70%>Tap <color=#ff7a59>PLAY</color>"
               " to start</size>")
    header = obj("Header", (0, -60, 0), comps=[
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [-120, 330]},
        image("sprites/demo/panel.svg", "#ffffffee")], children=[
        obj("Welcome", comps=[stretch(-80, -60), label(78, "#ffffff", text=welcome)])])
    return obj("Canvas", comps=[{"type": "Canvas"}, {"type": "RectTransform"}], children=[
        header,
        obj("Icon", (-450, 770, 0), comps=[at_bottom(170, 170), image("sprites/demo/star.svg", raycast=False)]),
        obj("Timer", (450, 770, 0), comps=[at_bottom(170, 170), image("sprites/demo/ring.svg", fillMethod=3,
                                                                        fillAmount=0.75, fillOrigin=2,
                                                                        fillClockwise=True)]),
        obj("BarTrack", (0, 770, 0), comps=[at_bottom(640, 96), image(color="#1c1433b0")], children=[
            obj("Fill", comps=[stretch(-16, -16), image("sprites/demo/bar.svg", fillMethod=1, fillAmount=0.65)])]),
        obj("Button", (0, 380, 0), comps=[
            at_bottom(620, 210), image("sprites/demo/button.svg"),
            {"type": "Button", "onClick": {"target": "#Star:Animator", "handler": "SetTrigger", "arg": "pop"}}],
            children=[obj("Caption", comps=[stretch(), {"type": "Label", "text": "PLAY", "fontSize": 96, "bold": True,
                                                        "color": "#ffffff"}])]),
    ])


HEADER = """// Generated by tools/scenes/demo.py: edit that, then run it.
// The drawing and interface demonstration: lit primitives with materials, a sprite, 3D text, a particle
// effect and a canvas with an image, a fill bar, a radial timer, a rich-text label and a button.
// PLAY fires the star's "pop": it jumps and spins, then sways again.
"""


def main():
    scene_lib.write("scenes/demo.scene.json", HEADER, {"objects": world() + [canvas()]})


if __name__ == "__main__":
    main()
