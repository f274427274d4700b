"""The pieces every scene generator shares: where a scene file goes and how it is written.

A generator builds its scene as plain dicts and lists and hands it to write(); run alone it writes into
the repository, and `--out DIR` (what tools/scenes/build_all.py passes) writes the same bytes under DIR
instead, so the committed files can be compared with a fresh build. Standard library only.
"""
import json
import os
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def out_root(argv=None):
    """The folder generated files go under: DIR after --out, else the repository."""
    argv = sys.argv[1:] if argv is None else argv
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            sys.exit("--out needs a folder")
        return argv[i + 1]
    return ROOT


def rounded(v, digits=3):
    """v with every float rounded to `digits` decimals, whole values written as integers."""
    if isinstance(v, dict):
        return {k: rounded(x, digits) for k, x in v.items()}
    if isinstance(v, (list, tuple)):
        return [rounded(x, digits) for x in v]
    if isinstance(v, float):
        v = round(v, digits)
        return int(v) if v == int(v) else v
    return v


def _f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def float32_exact(v):
    """v with every float written with the fewest decimals that still read back as the same 32-bit float
    (the engine's precision), so computed values lose their artefacts (0.8999999999999999 -> 0.9) and
    nothing else; whole values as integers."""
    if isinstance(v, dict):
        return {k: float32_exact(x) for k, x in v.items()}
    if isinstance(v, (list, tuple)):
        return [float32_exact(x) for x in v]
    if isinstance(v, float):
        for digits in range(0, 12):
            short = round(v, digits)
            if _f32(short) == _f32(v):
                return int(short) if short == int(short) else short
    return v


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, *, active=None, tag=None, digits=3):
    """A scene object: its transform's vectors rounded to `digits`, keys in the order the scene format documents."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = rounded(list(pos), digits)
    if rot is not None:
        t["rotation"] = rounded(list(rot), digits)
    if scale is not None:
        t["scale"] = rounded(list(scale), digits)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def material(color, smooth=0.3, emission=None, texture=None):
    """A mesh's material: colour, smoothness, and an emission colour and texture when given."""
    m = {"color": color, "smoothness": smooth}
    if emission:
        m["emission"] = emission
    if texture:
        m["texture"] = texture
    return m


def mesh(kind, color, smooth=0.3, emission=None, texture=None):
    """A MeshRenderer of a primitive ("box", "sphere", "cylinder", ...) with its material."""
    return {"type": "MeshRenderer", "mesh": kind, "material": material(color, smooth, emission, texture)}


# ------------------------------------------------------------------------- what every booth scene holds
def sun(rot, color, intensity):
    """The scene's one directional light, "Sun"."""
    return obj("Sun", rot=rot, comps=[{"type": "Light", "color": color, "intensity": intensity}])


def environment(ambient, sky_top, sky_horizon, fog, fog_start, fog_end):
    """The "Environment" object: ambient light, a sky gradient and fog (colours, fog distances in metres)."""
    return obj("Environment", comps=[{"type": "RenderSettings", "ambientColor": ambient, "sky": True,
                                      "skyTopColor": sky_top, "skyHorizonColor": sky_horizon, "fog": True,
                                      "fogColor": fog, "fogStart": fog_start, "fogEnd": fog_end}])


def booth_frame(controller, juego, name, art_folder, **fields):
    """A booth controller's component: its type, the `juego` value and the shared interface's panels
    (prefabs/hud.json), the tutorial's text code "tuto_<name>_text" and picture, then its own fields."""
    return dict({"type": controller, "juego": juego, "hudFinalPartida": "#Hud/EndScreen", "hudPausa": "#Hud/Pause",
                 "hudTutorial": "#Hud/Tutorial", "hudRonda": "#Hud/Round", "textoTutorial": f"tuto_{name}_text",
                 "sproteTutorial": f"sprites/{art_folder}/tutorial.svg"}, **fields)


def booth_hud(controller, overrides=None):
    """The shared interface (prefabs/hud.json) with its pause control bound to the booth's controller, and
    any further overrides by object path ({"Gauge": {"active": True}})."""
    pause = {"components": [{"type": "Button", "onClick": {"target": f"#Booth:{controller}", "handler": "Pausar",
                                                           "arg": True}}]}
    return {"prefab": "prefabs/hud.json", "overrides": dict({"PauseButton": pause}, **(overrides or {}))}


def booth_hud_on(holder, controller, overrides=None):
    """booth_hud() for a booth whose controller sits on the object `holder` rather than "Booth"."""
    pause = {"components": [{"type": "Button", "onClick": {"target": f"#{holder}:{controller}", "handler": "Pausar",
                                                           "arg": True}}]}
    return {"prefab": "prefabs/hud.json", "overrides": dict({"PauseButton": pause}, **(overrides or {}))}


def time_hud(sprite_folder):
    """A booth's "TimeHud": the time bar across the top of the screen (track, fill the booth empties, and a
    clock at its left end), its pictures bar_track.svg, bar_fill.svg and clock.svg from `sprite_folder`."""
    def image(file, **extra):
        return dict({"type": "Image", "sprite": sprite_folder + file}, **extra, raycastTarget=False)
    return obj("TimeHud", comps=[{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}], children=[
        obj("Bar", pos=(70, -145, 0), comps=[
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 0.5], "sizeDelta": [-340, 96]},
            image("bar_track.svg")], children=[
            obj("Fill", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-28, -28]},
                               image("bar_fill.svg", fillMethod=1, fillAmount=1)]),
            obj("Clock", pos=(30, 0, 0), comps=[
                {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [130, 130]},
                image("clock.svg")]),
        ]),
    ])


def dumps(data):
    """The JSON text of a scene as every generated file holds it: one-space indent, keys in the order built."""
    return json.dumps(data, indent=1, ensure_ascii=False)


def write(relative, header, data):
    """Writes header + the scene's JSON to `relative` (e.g. "scenes/darts.scene.json") under out_root()."""
    path = os.path.join(out_root(), relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(header + dumps(data) + "\n")
    print("wrote", relative)


# -------------------------------------------------------------------------------- interface pieces
# Canvas units are those of the 1125 × 2436 reference screen; a position is the offset of an element's
# pivot from its anchor point. Fields a helper is not given stay out of the file (the component's default).
CENTRE = (0.5, 0.5)


def rect(w, h, anchor=None, pivot=None):
    """A RectTransform of w × h units; anchor (x, y) pins both anchors to that point of the parent."""
    r = {"type": "RectTransform"}
    if anchor is not None:
        r["anchorMin"], r["anchorMax"] = list(anchor), list(anchor)
    r["sizeDelta"] = [w, h]
    if pivot is not None:
        r["pivot"] = list(pivot)
    return r


def stretch(dw=0, dh=0):
    """A RectTransform that fills its parent, its size grown by (dw, dh) units (negative values inset it)."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [dw, dh]}


def image(sprite=None, color=None, raycast=True, **extra):
    """An Image: a sprite (assets path), a tint, and raycastTarget false when it must not take presses."""
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def label(size, color, *, bold=None, wrap=None, text=None, **extra):
    """A centred Label of font size `size`; bold, wrap and a fixed text only when given."""
    c = {"type": "Label", "fontSize": size}
    if bold is not None:
        c["bold"] = bold
    c.update({"color": color, "alignment": 4})
    if wrap is not None:
        c["wrap"] = wrap
    if text is not None:
        c["text"] = text
    c.update(extra)
    return c


def text_code(code=None):
    """The SetText that writes the text table's entry `code` into the object's label."""
    return {"type": "SetText", "textCode": code} if code else {"type": "SetText"}


def click(target, handler, arg=None, **extra):
    """A Button whose press calls `handler` (with `arg` when given) on the component `target` ("#Path:Type")."""
    on = {"target": target, "handler": handler}
    if arg is not None:
        on["arg"] = arg
    return dict({"type": "Button", "onClick": on}, **extra)


def ui(name, comps, pos=None, children=None, *, active=None, rot=None):
    """An interface object at pos (x, y) from its anchor, turned by rot degrees when given."""
    return obj(name, pos=None if pos is None else (pos[0], pos[1], 0), rot=None if rot is None else (0, 0, rot),
               comps=comps, children=children, active=active)


def caption(code, size, *, inset=(-70, -30), color="#ffffff"):
    """A button's "Caption": one line of bold text from the text table, filling the button less `inset`."""
    return ui("Caption", [stretch(*inset), label(size, color, bold=True, wrap=False), text_code(code)])


def text_button(name, pos, size, sprite, on_click, code, font, *, anchor=None, before=(), after=()):
    """A sprite button of `size` at `pos` with its caption; `on_click` is a click(); `before` components go
    ahead of its RectTransform (a KeyPress), `after` ones behind its Button."""
    comps = [*before, rect(*size, anchor=anchor), image(sprite), on_click, *after]
    return ui(name, comps, pos, children=[caption(code, font)])


def panel_backdrop(color, controller, *, unscaled=False):
    """The first components of a full-screen panel: a tinted backdrop that takes every press, a CanvasGroup
    for its fades and the Animator that opens and closes it (unscaled: it plays while time is stopped)."""
    anim = {"type": "Animator", "controller": controller}
    if unscaled:
        anim["unscaledTime"] = True
    return [stretch(), image(color=color), {"type": "CanvasGroup"}, anim]


def back_clicks(button):
    """Back (Escape, a phone's back button) presses `button` ("#Path:Button") while its panel shows."""
    return {"type": "BackClicks", "button": button}
