#!/usr/bin/env python3
"""Writes scenes/prefabs/consent.json, the privacy consent window. Run: python3 tools/scenes/consent.py"""
import scene_lib


def ui(name, comps, y=None, children=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if y is not None:
        o["transform"] = {"position": [0, y, 0]}
    o["components"] = comps
    if children:
        o["children"] = children
    return o


def rect(w, h):
    return {"type": "RectTransform", "sizeDelta": [w, h]}


def label(size, color, wrap=False, bold=False, **extra):
    c = {"type": "Label", "fontSize": size}
    if bold:
        c["bold"] = True
    c.update({"color": color, "alignment": 4, "wrap": wrap}, **extra)
    return c


def prefab():
    window = ui("Window", [
        rect(1010, 1760), {"type": "Image", "sprite": "sprites/settings/consent_card.svg"}, {"type": "CanvasGroup"},
        {"type": "Animator", "controller": "anim/panel.json", "unscaledTime": True},
    ], active=False, children=[
        ui("Icon", [rect(150, 150), {"type": "Image", "sprite": "sprites/settings/shield.svg", "raycastTarget": False}], 690),
        ui("Text", [rect(880, 1120), label(50, "#2b1d4e", wrap=True)], 70),
        ui("Accept", [rect(620, 180), {"type": "Image", "sprite": "sprites/ui/button_green.svg"},
                      {"type": "Button", "onClick": {"target": "#:GDPR", "handler": "AcceptGDPR"}}], -590, children=[
            ui("Caption", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-70, -30]},
                           label(72, "#ffffff", bold=True)], 4),
        ]),
        ui("Policy", [rect(800, 90), label(46, "#2f5fd0", raycastTarget=True), {"type": "SetText", "textCode": "consent_policy"},
                      {"type": "Button", "onClick": {"target": "#:GDPR", "handler": "OpenPrivacyPolicy"}}], -760),
    ])
    curtain = ui("Curtain", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                             {"type": "Image", "color": "#0b0820e0", "enabled": False}])
    return ui("Consent", [
        {"type": "Canvas", "sortingOrder": 500}, {"type": "RectTransform"},
        {"type": "GDPR", "blackCurtain": "#Curtain:Image", "GDPRWindow": "#Window",
         "acceptButtonText": "#Window/Accept/Caption:Label", "GDPRText": "#Window/Text:Label"},
    ], children=[curtain, window])


HEADER = """// The privacy consent window, written by tools/scenes/consent.py (edit that, then run it), over everything
// else: a dark curtain that takes every press while the window shows, and the window with its text, accept
// button and privacy-policy control. The GDPR component decides at wake whether it shows and writes its texts.
"""


def main():
    scene_lib.write("scenes/prefabs/consent.json", HEADER, prefab())


if __name__ == "__main__":
    main()
