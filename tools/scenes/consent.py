#!/usr/bin/env python3
"""Writes scenes/prefabs/consent.json, the privacy consent window. Run: python3 tools/scenes/consent.py"""
import scene_lib
from scene_lib import image, label, rect, stretch, text_code, ui


def prefab():
    window = ui("Window", [
        rect(1010, 1760), image("sprites/settings/consent_card.svg"), {"type": "CanvasGroup"},
        {"type": "Animator", "controller": "anim/panel.json", "unscaledTime": True},
    ], active=False, children=[
        ui("Icon", [rect(150, 150), image("sprites/settings/shield.svg", raycast=False)], (0, 690)),
        ui("Text", [rect(880, 1120), label(50, "#2b1d4e", wrap=True, raycastTarget=True),
                    {"type": "Button", "onClick": {"target": "#:GDPR", "handler": "ClickText"}}], (0, 70)),
        ui("Accept", [rect(620, 180), image("sprites/ui/button_green.svg"),
                      {"type": "Button", "onClick": {"target": "#:GDPR", "handler": "AcceptGDPR"}}], (0, -590), children=[
            ui("Caption", [stretch(-70, -30), label(72, "#ffffff", bold=True, wrap=False)], (0, 4)),
        ]),
        ui("Policy", [rect(800, 170), label(46, "#2f5fd0", wrap=False, raycastTarget=True), text_code("consent_policy"),
                      {"type": "Button", "onClick": {"target": "#:GDPR", "handler": "OpenPrivacyPolicy"}}], (0, -772)),
    ])
    curtain = ui("Curtain", [stretch(), image(color="#0b0820e0", enabled=False)])
    return ui("Consent", [
        {"type": "Canvas", "sortingOrder": 500}, {"type": "RectTransform"},
        {"type": "GDPR", "blackCurtain": "#Curtain:Image", "GDPRWindow": "#Window",
         "acceptButtonText": "#Window/Accept/Caption:Label", "GDPRText": "#Window/Text:Label"},
    ], children=[curtain, window])


HEADER = """// The privacy consent window, written by tools/scenes/consent.py (edit that, then run it), over everything
// else: a dark curtain that takes every press while the window shows, and the window with its text (whose
// blue phrase opens the policy), accept button and privacy-policy control. The GDPR component decides at wake whether it shows and writes its texts.
"""


def main():
    scene_lib.write("scenes/prefabs/consent.json", HEADER, prefab())


if __name__ == "__main__":
    main()
