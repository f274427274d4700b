#!/usr/bin/env python3
"""Writes scenes/splash.scene.json, the splash at program start. Run: python3 tools/scenes/splash.py"""
import scene_lib

STRETCH = {"type": "RectTransform", "sizeDelta": [0, 0], "anchorMin": [0, 0], "anchorMax": [1, 1]}


def element(name, size, y=None, *components):
    o = {"name": name}
    if y is not None:
        o["transform"] = {"position": [0, y, 0]}
    o["components"] = [{"type": "RectTransform", "sizeDelta": list(size)}, *components]
    return o


def scene():
    splash = {"name": "Splash", "components": [
        {"type": "Canvas"}, {"type": "RectTransform"}, {"type": "CanvasGroup"},
        {"type": "Animator", "controller": "anim/splash.json"},
        {"type": "SplashAnimFunctions", "sound": "audio/splash/sound.wav", "sceneToGo": "Jollyport"}],
        "children": [
            {"name": "Backdrop", "components": [STRETCH, {"type": "Image", "color": "#2a0f5c", "raycastTarget": False}]},
            element("Mark", (760, 760), 200,
                    {"type": "Image", "sprite": "sprites/menu/splash_mark.svg", "raycastTarget": False}),
            element("Name", (1000, 220), -330,
                    {"type": "Label", "fontSize": 160, "bold": True, "color": "#ffffff", "alignment": 4, "wrap": False,
                     "text": "JOLLY<color=#ffd84a>PORT</color>"}),
        ]}
    return {"objects": [
        {"prefab": "prefabs/services.json"},
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#160a3c"}]},
        splash,
    ]}


HEADER = """// The splash at program start, written by tools/scenes/splash.py (edit that, then run it): the studio's
// mark pops in with the splash sound, then the home scene follows (the animation's events call PlaySound
// and GoToScene).
"""


def main():
    scene_lib.write("scenes/splash.scene.json", HEADER, scene())


if __name__ == "__main__":
    main()
