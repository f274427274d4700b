#!/usr/bin/env python3
"""Writes scenes/prefabs/services.json, the services object of the whole run. Run: python3 tools/scenes/services.py

Every scene that can be entered first holds one; only the first copy survives (the game manager sees to
it). It carries the game manager, the text table, the audio manager and the analytics front, the caption
strip that writes out the barker's calls, and the game manager's pop-ups: the rewarded-break offer, its
reward and the no-tickets window.
"""
import scene_lib
from scene_lib import back_clicks, click, image, label, panel_backdrop, rect, text_button, text_code, ui

MANAGER = "#:GameManager"
GOLD, WHITE = "#ffd84a", "#ffffff"
SHARED_AUDIO = "audio/comun/"
BARKER_CALLS = 4
CAPTIONS_ORDER, POPUPS_ORDER = 90, 100  # canvases above every scene's own
CURTAIN = "#12081cb0"


def services_components():
    popups = "#Popups/"
    return [
        {"type": "GameManager", "textsContainer_": "#:GameTextsContainer",
         "goPopupIntersRewarded": popups + "IntersRewarded", "goPopupIntersRewardedPremio": popups + "IntersRewardedPremio",
         "txtTiempoInters": popups + "IntersRewarded/Panel/Countdown:Label", "goNoTickets": popups + "NoTickets",
         "rewardAmount": popups + "IntersRewardedPremio/Panel/Amount:Label"},
        {"type": "GameTextsContainer"},
        {"type": "HouseOverlayTexts"},
        dict({"type": "AudioManager"},
             **{field: f"{SHARED_AUDIO}{clip}.wav" for field, clip in (
                 ("audioClick", "click"), ("audioRuidoFondo", "ruido_fondo"), ("audioTerminarJuego", "terminar_juego"),
                 ("audioPuntos", "puntos"), ("audioWrong", "wrong"), ("audioRonda", "ronda"))},
             lAudiosBarraquero=[f"{SHARED_AUDIO}barraquero_{i}.wav" for i in range(1, BARKER_CALLS + 1)]),
        {"type": "FirebaseManager", "USE_SELECT_CONTENT_EVENTS": True},
        {"type": "FirebaseNotifController"},
        {"type": "Captions", "goCaption": "#Captions/Strip", "txtCaption": "#Captions/Strip/Text:SetText"},
    ]


def canvas(order):
    return [{"type": "Canvas", "sortingOrder": order}, {"type": "RectTransform"}]


def captions():
    return ui("Captions", canvas(CAPTIONS_ORDER), children=[
        ui("Strip", [rect(1020, 190, anchor=(0.5, 1)), image(color="#160a3ce6", raycast=False)], (0, -430),
           active=False, children=[
               ui("Icon", [rect(110, 110), image("sprites/settings/sound_off.svg", raycast=False)], (-430, 0)),
               ui("Text", [rect(860, 170), label(46, "#fff4e4", wrap=True), text_code("caption_barker_1")], (60, 0)),
           ]),
    ])


def text(name, pos, size, font, color, code=None, bold=None, wrap=None):
    comps = [rect(*size), label(font, color, bold=bold, wrap=wrap)]
    if code:
        comps.append(text_code(code))
    return ui(name, comps, pos)


def ticket(pos, size, **tint):
    return ui("Ticket", [rect(*size), image("sprites/ui/ticket.svg", raycast=False, **tint)], pos)


def curtain_popup(name, card, button, children):
    """A rewarded-break pop-up: a curtain that fills the screen (as wide as its parent, no size of its own)
    and the card in its middle; back presses the card's `button`."""
    backdrop = [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}, image(color=CURTAIN),
                {"type": "CanvasGroup"}, {"type": "Animator", "controller": "anim/curtain_panel.json", "unscaledTime": True}]
    return ui(name, [*backdrop, back_clicks(f"#Popups/{name}/Panel/{button}:Button")], active=False, children=[
        ui("Panel", [rect(*card, anchor=scene_lib.CENTRE), image("sprites/ui/panel.svg")], children=children)])


def popups():
    offer = curtain_popup("IntersRewarded", (960, 900), "No", [
        text("Title", (0, 300), (860, 140), 84, GOLD, "interrewarded_title", bold=True),
        ticket((0, 130), (220, 132)),
        text("Reward", (0, -40), (820, 160), 56, WHITE, "interrewarded_reward"),
        text("Countdown", (0, -170), (820, 100), 60, "#7fe0ff", bold=True),
        text_button("No", (0, -330), (520, 170), "sprites/ui/button_grey.svg",
                    click(MANAGER, "ClickNoIntersticialRewarded"), "interrewarded_no", 64),
    ])
    reward = curtain_popup("IntersRewardedPremio", (900, 760), "Ok", [
        text("Title", (0, 240), (820, 140), 90, GOLD, "reward_title", bold=True),
        ticket((-110, 70), (260, 156)),
        text("Amount", (130, 70), (240, 156), 110, GOLD, bold=True),
        text("Text", (0, -90), (820, 110), 60, WHITE, "reward_text"),
        text_button("Ok", (0, -250), (480, 170), "sprites/ui/button_green.svg", click(MANAGER, "ClickOkIntersRewarded"),
                    "ok", 68),
    ])
    no_tickets = ui("NoTickets", [*panel_backdrop("#0b082099", "anim/panel.json", unscaled=True),
                                  back_clicks("#Popups/NoTickets/Close:Button")], active=False, children=[
        ui("Card", [rect(900, 760), image("sprites/ui/panel.svg")]),
        text("Title", (0, 240), (820, 140), 76, GOLD, "notickets_title", bold=True),
        ticket((0, 70), (260, 156), color="#ffffff99"),
        text("Text", (0, -90), (820, 160), 56, WHITE, "notickets_text", wrap=True),
        text_button("Close", (0, -250), (480, 170), "sprites/ui/button_red.svg",
                    click(MANAGER, "MostrarSinTickets", False), "close", 68),
    ])
    return ui("Popups", canvas(POPUPS_ORDER), children=[offer, reward, no_tickets])


def prefab():
    return ui("Services", services_components(), children=[captions(), popups()])


HEADER = """// The services object of the whole run, written by tools/scenes/services.py (edit that, then run it):
// the game manager, the text table, the audio manager, the analytics front and the pop-ups they own.
// Every scene that can be entered first holds one; only the first copy survives (the manager sees to it).
"""


def main():
    scene_lib.write("scenes/prefabs/services.json", HEADER, prefab())


if __name__ == "__main__":
    main()
