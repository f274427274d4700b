#!/usr/bin/env python3
"""Writes scenes/skee_ball.scene.json: the skee-ball booth.

A wooden lane seen from the player's end rises to a kicker ramp; beyond a gutter (the 10) the tilted ring
board holds the 20, 30 and 40 cups around the 50 and the two 100 cups in its top corners, under a net
(ranks: each hole pays and shows its rank times PAY and BASE more, see pay()).
Every opening drops the ball through a scoring trigger into a closed bin behind the board. The controller's
objects (the ball in hand, the fire button, the hole triggers) sit under "Booth", laid out in centimetres
(scale 0.01), so a ball that leaves the lane falls below the booth's fall-out depth 11.8 m under it.

Run: python3 tools/scenes/skee_ball.py   (standard library only)
"""
import math

import scene_lib
from scene_lib import material as mat

# ------------------------------------------------------------------------------------------- layout (m)
BALL_R = 0.035          # the ball's radius
KILL_DEPTH = -12.5      # world height (m) below which a moving body is removed: under the fall-out depth
BALL_MASS = 4.4         # kg: a 1.5-inch swipe (1250 N for one 0.02 s step) sends it up the ramp into the rings
LANE_W = 0.84           # inner width between the rails
# The target is wider than the lane: a ball outside the outer ring (or beside a 100 cup) has a channel
# wider than itself down to the gutter instead of a crevice to wedge in.
BOARD_W = 0.98
RAIL_H = 0.12           # rails above the lane surface
RAIL_T = 0.05
SLAB = 0.04             # thickness of lane and board slabs
Y0 = 0.80               # lane surface at the player's end
Z0 = -0.25              # the player's end of the lane (balls that roll back drop off here)
# Lane profile after the flat start: (angle in degrees, length along the surface).
PROFILE = [(0, 0.60), (3, 0.12), (6, 0.12), (9, 1.55), (14, 0.05), (20, 0.05), (26, 0.05), (32, 0.05)]
GUTTER = 0.11           # the 10: the gap between the kicker's lip and the board
BOARD_DROP = 0.05       # the board's lower edge sits this far below the lip
THETA = 32.0            # board tilt, degrees above horizontal
BOARD_L = 1.0           # board length up the slope
VC = 0.47               # ring centre, up the slope from the board's lower edge
RINGS = [(0.085, 50), (0.19, 40), (0.295, 30), (0.40, 20)]  # wall radius, the hole's rank inside it
# What a hole pays and shows is its rank (10 to 100) times PAY and BASE more: with the booth's ticket
# ladder (50 points for the first ticket, each next one 20 dearer) the plain ranks paid a steady player
# half of what the other booths do per minute; three times them, a first-timer (who mostly reaches the
# gutter and the outer rings) 11.5 tickets a minute, four times 13.9, three times and 30 more 14.7. The 30
# more is worth most to whoever hits the low holes.
PAY = 3
BASE = 30
WALL_H = 0.05
WALL_T = 0.012
SEGMENTS = 28           # wall pieces per ring
TOP_GAP = 0.1           # chord of the opening at the top of the outer ring (the ball's diameter is 0.07)
ROOF_HALF, ROOF_RISE = 0.055, 0.04  # half width and height of the roof over each inner ring's top
FUNNEL = [(0.26, 0.985), (0.075, VC + 0.41)]  # each guide above the rings, from near a 100 cup to the opening
# The 100 cups leave more than a ball's width to the side walls and to the 20 ring, so no ball can
# wedge between them.
CUP100 = [(-0.33, VC + 0.46), (0.33, VC + 0.46)]
CUP100_R = 0.07
OPEN = 0.105            # side of a square opening (the ball's diameter is 0.07)
CAGE_H = 0.55           # side walls of the target area, above the board's lower edge
BALL_Z = 0.45           # the ball in hand, along the flat start

# The front console bridges the lane's player end (balls roll back under it); the fire button on its top.
CONSOLE = (0.0, 0.905, -0.14)  # centre of its top
FIRE = (0.12, 0.915, -0.055)
CAMERA = ((0, 1.95, -1.45), 16.5, 44)  # position, pitch down and vertical field of view

CM = 100.0              # booth units per metre


def pay(rank):
    """What the hole of this rank pays and shows."""
    return int(rank * PAY + BASE)


def r4(x):
    return round(x, 4)


def v3(a):
    return [r4(a[0]), r4(a[1]), r4(a[2])]


def obj(*args, **kwargs):
    return scene_lib.obj(*args, digits=4, **kwargs)


def mesh(kind, material):
    return {"type": "MeshRenderer", "mesh": kind, "material": material}


def solid(friction=0.5, bounciness=0.1):
    return {"type": "BoxCollider", "friction": friction, "bounciness": bounciness}


def box(name, pos, size, material=None, rot=None, collide=True, friction=0.5, bounciness=0.1):
    comps = []
    if material:
        comps.append(mesh("box", material))
    if collide:
        comps.append(solid(friction, bounciness))
    return obj(name, pos, rot, size, comps)


WOOD = mat("#d9a066", 0.45)
SEAM = mat("#8a5a2a", 0.2)
RAIL = mat("#b3202a", 0.6)
CHROME = mat("#d8dce4", 0.9)
CABINET = mat("#1b3f8f", 0.35)
DARK = mat("#14101c", 0.1)
HOLE_RIM = mat("#3a3046", 0.3)
HOLE_LIT = mat("#fffbe6", 0.8, emission="#ffe98a")
RING_COLOURS = {50: "#ffd23a", 40: "#f26a2a", 30: "#2eb3a0", 20: "#3a7be0"}


# --------------------------------------------------------------------------------------------- the lane
def lane_points():
    """Surface polyline (z, y, angle) from the player's end to the kicker's lip."""
    pts = [(Z0, Y0, 0.0)]
    z, y = Z0, Y0
    for ang, length in PROFILE:
        a = math.radians(ang)
        z += length * math.cos(a)
        y += length * math.sin(a)
        pts.append((z, y, ang))
    return pts


def lane():
    pts = lane_points()
    kids = []
    for i in range(1, len(pts)):
        (z1, y1, _), (z2, y2, ang) = pts[i - 1], pts[i]
        a = math.radians(ang)
        length = math.hypot(z2 - z1, y2 - y1)
        # Centre half a slab under the surface; overlapping a little hides the seams.
        cz = (z1 + z2) / 2 + math.sin(a) * SLAB / 2
        cy = (y1 + y2) / 2 - math.cos(a) * SLAB / 2
        kids.append(box("Bed%d" % (i - 1), (0, cy, cz), (LANE_W + 0.02, SLAB, length + 0.01), WOOD, (-ang, 0, 0),
                        friction=0.35, bounciness=0.05))
        # Plank seams, drawn a hair above the bed.
        for k in range(1, 6):
            x = -LANE_W / 2 + k * LANE_W / 6
            kids.append(box("Seam%d_%d" % (i - 1, k), (x, cy + SLAB / 2 + 0.0005, cz), (0.004, 0.001, length + 0.005),
                            SEAM, (-ang, 0, 0), collide=False))
    lip_z, lip_y = pts[-1][0], pts[-1][1]
    # Rails: one straight piece per side over the whole lane, tall enough for the kicker's rise.
    top = lip_y + RAIL_H + 0.1
    bottom = Y0 - 0.25
    zl = lip_z - Z0
    for side, sx in (("L", -1), ("R", 1)):
        kids.append(box("Rail" + side, (sx * (LANE_W / 2 + RAIL_T / 2), (top + bottom) / 2, (Z0 + lip_z) / 2),
                        (RAIL_T, top - bottom, zl), RAIL, bounciness=0.3))
        kids.append(box("Trim" + side, (sx * (LANE_W / 2 + RAIL_T / 2), top + 0.012, (Z0 + lip_z) / 2),
                        (RAIL_T + 0.012, 0.024, zl), CHROME, collide=False))
    # The cabinet under the lane, drawn only: a ball that drops off the player's end falls away.
    kids.append(box("Cabinet", (0, (Y0 - 0.05) / 2 - 0.02, (Z0 + lip_z) / 2 + 0.05),
                    (LANE_W + 2 * RAIL_T + 0.04, Y0 - 0.05, zl + 0.1), CABINET, collide=False))
    cx, cy, cz = CONSOLE
    kids.append(box("Console", (cx, cy - 0.03, cz), (LANE_W + 2 * RAIL_T + 0.04, 0.06, 0.28), CABINET, collide=False))
    kids.append(box("ConsoleTrim", (cx, cy + 0.001, cz + 0.137), (LANE_W + 2 * RAIL_T + 0.05, 0.012, 0.012),
                    mat("#f2c14a", 0.7, emission="#3a2a00"), collide=False))
    kids.append(box("Kickplate", (0, Y0 - 0.12, Z0 - 0.012), (LANE_W + 2 * RAIL_T + 0.05, 0.2, 0.025),
                    mat("#f2c14a", 0.7, emission="#3a2a00"), collide=False))
    return obj("Lane", children=kids), (lip_z, lip_y)


# -------------------------------------------------------------------------------------------- the board
class Board:
    def __init__(self, lip):
        self.lip_z, self.lip_y = lip
        self.z0 = self.lip_z + GUTTER
        self.y0 = self.lip_y - BOARD_DROP
        t = math.radians(THETA)
        self.up = (0.0, math.sin(t), math.cos(t))      # up the slope
        self.normal = (0.0, math.cos(t), -math.sin(t))  # out of the face

    def world(self, u, v, n=0.0):
        return (u, self.y0 + v * self.up[1] + n * self.normal[1], self.z0 + v * self.up[2] + n * self.normal[2])


def openings():
    """The holes: name, points, (u, v) centre, opening side; in the order the special mark spreads."""
    vc = VC
    mid = lambda a, b: (a + b) / 2
    r = [x for x, _ in RINGS]
    return [
        ("Fifty", 50, (0, vc), OPEN + 0.04),  # as wide as the ring allows: no ledge to rest on
        ("Forty", 40, (0, vc - mid(r[0], r[1])), OPEN),
        ("Thirty", 30, (0, vc - mid(r[1], r[2])), OPEN),
        ("HundredL", 100, CUP100[0], OPEN - 0.01),
        ("HundredR", 100, CUP100[1], OPEN - 0.01),
        ("Twenty", 20, (0, vc - mid(r[2], r[3])), OPEN),
    ]


def board_slabs(holes):
    """Boxes covering the board face except the square openings and the gutter (board-local u, v)."""
    us = {-BOARD_W / 2, BOARD_W / 2}
    vs = {0.0, BOARD_L}
    rects = []
    for _, _, (u, v), s in holes:
        rects.append((u - s / 2, u + s / 2, v - s / 2, v + s / 2))
        us.update((u - s / 2, u + s / 2))
        vs.update((v - s / 2, v + s / 2))
    us, vs = sorted(us), sorted(vs)
    cells = []
    for j in range(len(vs) - 1):
        row = []
        for i in range(len(us) - 1):
            cu, cv = (us[i] + us[i + 1]) / 2, (vs[j] + vs[j + 1]) / 2
            hole = any(a < cu < b and c < cv < d for a, b, c, d in rects)
            row.append(not hole)
        # Merge runs of solid cells in the row.
        i = 0
        while i < len(row):
            if not row[i]:
                i += 1
                continue
            k = i
            while k + 1 < len(row) and row[k + 1]:
                k += 1
            cells.append((us[i], us[k + 1], vs[j], vs[j + 1]))
            i = k + 1
    return cells


def ring_wall(name, cu, cv, radius, material, segments=SEGMENTS, gap=None):
    """A raised circular wall on the board face (board-local), as straight pieces; gap: (angle, half width)
    in degrees left open."""
    kids = []
    chord = 2 * radius * math.sin(math.pi / segments) + WALL_T * 0.8
    for i in range(segments):
        a = 2 * math.pi * (i + 0.5) / segments
        if gap and abs(((math.degrees(a) - gap[0] + 180) % 360) - 180) < gap[1]:
            continue
        u, v = cu + radius * math.cos(a), cv + radius * math.sin(a)
        # Piece tangent to the circle: its long side along (-sin a, cos a) in the (u, v) plane.
        yaw = -math.degrees(a)
        kids.append(obj("W%d" % i, (u, WALL_H / 2, v), (0, yaw, 0), (WALL_T, WALL_H, chord),
                        [mesh("box", material), solid(0.0, 0.0)]))
    return obj(name, children=kids)


def straight_wall(name, a, b):
    """A raised wall on the board face from a to b (board-local u, v)."""
    (u1, v1), (u2, v2) = a, b
    length = math.hypot(u2 - u1, v2 - v1) + WALL_T * 0.5
    yaw = -math.degrees(math.atan2(v2 - v1, u2 - u1)) + 90
    return obj(name, ((u1 + u2) / 2, WALL_H / 2, (v1 + v2) / 2), (0, yaw, 0), (WALL_T, WALL_H, length),
               [mesh("box", CHROME), solid(0.0, 0.0)])


def disc(name, cu, cv, dia, material, lift):
    return obj(name, (cu, lift, cv), None, (dia, 0.001, dia), [mesh("cylinder", material)])


LABEL_SIZE = 0.135      # line height of the hole values: digits over 3 mm tall on a 6-inch phone
LABEL_FACING = 24.0     # degrees the values lean back from upright, toward the camera
LABEL_LIFT = 0.08       # the values' centre above the board face: their feet clear the 5 cm walls
LABEL_DROP = 0.06       # down the slope from a hole's centre: the raised number then looks level with it
LABEL_GAP = 0.024       # from a hole's edge to the near edge of its value
ANCHORS = {-1: 5, 0: 4, 1: 3}  # TextMesh anchors: middle right (left of its hole), middle centre, middle left


def value_label(name, cu, cv, text, side=0, plate=None):
    """A hole's points, upright on the board (board-local u, v) and leaning back to face the camera; side
    -1 or 1: the number's near edge at (cu, cv), running off to that side; plate: the colour of a tag behind
    it (dark digits then), which hides the walls behind the number and says which ring it belongs to."""
    kids, colour = [], "#ffffff"
    if plate:
        w = LABEL_SIZE * (0.58 * len(text) + 0.16)
        kids = [obj("Plate", (side * (w / 2 - 0.006), 0, 0.004), None, (w, LABEL_SIZE * 0.8, 0.002),
                    [mesh("box", mat(plate, 0.2))])]
        colour = "#14101c"
    return obj(name, (cu, LABEL_LIFT, cv), (THETA + LABEL_FACING, 0, 0), None, [
        {"type": "TextMesh", "text": text, "characterSize": LABEL_SIZE, "color": colour, "bold": True,
         "anchor": ANCHORS[side]}], kids)


def target(board, holes):
    """The board group (rotated to the slope), the side cage, the net, the gutter and the bin."""
    kids = []
    for i, (u1, u2, v1, v2) in enumerate(board_slabs(holes)):
        kids.append(obj("Slab%d" % i, ((u1 + u2) / 2, -SLAB / 2, (v1 + v2) / 2), None,
                        (u2 - u1, SLAB, v2 - v1), [solid(0.35, 0.0)]))
    # Painted face: one plate, the rings' coloured discs on top, each a hair above the last.
    kids.append(obj("Face", (0, -0.0015, BOARD_L / 2), None, (BOARD_W, 0.002, BOARD_L),
                    [mesh("box", mat("#1d1a2e", 0.25))]))
    lift = 0.0
    for radius, pts in reversed(RINGS):
        lift += 0.0006
        kids.append(disc("Paint%d" % pts, 0, VC, 2 * radius, mat(RING_COLOURS[pts], 0.35), lift))
    # The outer ring is open at its top: a ball thrown over the rings comes back down through the opening
    # into the 20 band (two guides above the rings lead it there) instead of coming to rest on the rings.
    for i, (radius, pts) in enumerate(RINGS):
        gap = None
        if i == len(RINGS) - 1:
            gap = (90, math.degrees(math.asin(min(1.0, TOP_GAP / 2 / radius))))
        kids.append(ring_wall("Ring%d" % pts, 0, VC, radius, CHROME, gap=gap))
    for side, sx in (("L", -1), ("R", 1)):
        (u1, v1), (u2, v2) = FUNNEL
        kids.append(straight_wall("Guide" + side, (sx * u1, v1), (sx * u2, v2)))
        # A peaked roof on top of each inner ring: a ball coming down onto a ring's top is shed to one side
        # into its band instead of balancing there.
        for radius, pts in RINGS[:-1]:
            half = min(ROOF_HALF, radius * 0.5)
            apex = (0.0, VC + radius + ROOF_RISE)
            foot = (sx * half, VC + math.sqrt(radius * radius - half * half) + WALL_T / 2)
            kids.append(straight_wall("Roof%d%s" % (pts, side), apex, foot))
    for i, (u, v) in enumerate(CUP100):
        lift2 = 0.0004
        kids.append(disc("Paint100%d" % i, u, v, 2 * CUP100_R, mat("#e0307a", 0.35), lift2))
        # Walled all round: only a ball that lands inside scores 100.
        kids.append(ring_wall("Cup100%s" % "LR"[i], u, v, CUP100_R, CHROME, segments=18))
    # Hole looks: rim (the part that lights up when special) and the dark mouth.
    looks = []
    for name, pts, (u, v), s in holes:
        looks.append(obj("Look" + name, children=[
            disc("Rim", u, v, s + 0.03, HOLE_RIM, 0.0045),
            disc("Mouth", u, v, s - 0.004, DARK, 0.005),
        ]))
    kids.append(obj("Holes", children=looks))
    # Each ring's points stand beside its hole, level with it on the screen, turned to the camera so that
    # they read large on a phone. The holes sit one above the other on the centre line, so the numbers
    # alternate sides, each clear of the next one's hole, of the x2 beam on the centre line and of the other
    # numbers; a number is too large for its band, so it stands above the walls rather than between them.
    for name, pts, (u, v), s in holes:
        if name in ("HundredL", "HundredR"):
            continue
        side = 1 if pts in (50, 30) else -1
        kids.append(value_label("L%d" % pts, side * (s / 2 + LABEL_GAP), v - LABEL_DROP, str(pay(pts)), side,
                                RING_COLOURS[pts]))
    for i, (u, v) in enumerate(CUP100):
        kids.append(value_label("L100" + "ab"[i], u, v + CUP100_R, str(pay(100))))
    for i, u in enumerate((-0.36, 0.36)):
        kids.append(value_label("L10" + "ab"[i], u, 0.035, str(pay(10))))
    group = obj("Board", board.world(0, 0), (-THETA, 0, 0), None, None, kids)

    # Around the board, in world space.
    top = board.world(0, BOARD_L)
    out = [group]
    zc = (board.lip_z + top[2]) / 2
    zlen = top[2] - board.lip_z + 0.1
    wall_top = top[1] + 0.35
    wall_bottom = board.y0 - 0.75
    for side, sx in (("L", -1), ("R", 1)):
        out.append(box("Side" + side, (sx * (BOARD_W / 2 + RAIL_T / 2), (wall_top + wall_bottom) / 2, zc),
                       (RAIL_T, wall_top - wall_bottom, zlen), mat("#b3202a", 0.5), bounciness=0.3))
    out.append(box("Back", (0, (wall_top + wall_bottom) / 2, top[2] + 0.03), (BOARD_W + 2 * RAIL_T, wall_top - wall_bottom, 0.06),
                   mat("#1b3f8f", 0.35), bounciness=0.2))
    # The net over the target keeps high balls in; it starts above the kicker.
    net_y = wall_top
    out.append(box("Net", (0, net_y, zc), (BOARD_W + 2 * RAIL_T, 0.02, zlen), mat("#ffffff30", 0.1,
                   texture="sprites/skeeball/net.svg"), bounciness=0.2))
    # Bin behind the board: floor and front wall under the kicker, closed so scored balls stay put.
    bin_y = wall_bottom
    out.append(box("BinFloor", (0, bin_y, zc), (BOARD_W, 0.04, zlen), mat("#0c0a12", 0.1), bounciness=0.0, friction=0.9))
    front_top = board.lip_y - 0.02
    out.append(box("BinFront", (0, (front_top + bin_y) / 2, board.lip_z - 0.02), (BOARD_W, front_top - bin_y, 0.04),
                   mat("#0c0a12", 0.1), bounciness=0.0))
    # The underside of the board, drawn so the openings look deep.
    out.append(box("Underside", board.world(0, BOARD_L / 2, -0.3), (BOARD_W, 0.002, BOARD_L), DARK,
                   rot=(-THETA, 0, 0), collide=False))
    return obj("Target", children=out)


# ------------------------------------------------------------------------------- booth (centimetres)
def cm(p):
    return (p[0] * CM, p[1] * CM, p[2] * CM)


def booth(board, holes, lip):
    ball_world = (0, Y0 + BALL_R, Z0 + BALL_Z)
    ball = obj("Ball", cm(ball_world), None, (2 * BALL_R * CM,) * 3, [
        mesh("sphere", mat("#ffffff", 0.7, texture="sprites/skeeball/ball.svg")),
        # A trigger in hand (it takes the press and no rolling ball bumps it); solid once thrown.
        {"type": "SphereCollider", "radius": 0.5, "isTrigger": True, "friction": 0.5, "bounciness": 0.0,
         "continuousCollision": True},
        {"type": "Rigidbody", "mass": BALL_MASS, "drag": 0.05, "angularDrag": 0.2, "isKinematic": True},
        {"type": "Ctrl_PelotaSkeeBall", "cogible": True},
    ])
    triggers = []
    # The gutter's trigger spans the gap between the lip and the board's lower edge.
    for i, (name, pts, (u, v), s) in enumerate(holes + [("Ten", 10, (0, 0), 0)]):
        if name == "Ten":
            zc = (lip[0] + board.z0) / 2
            centre = (0, board.y0 - 0.13, zc)
            rot = (0, 0, 0)
            size = (BOARD_W - 0.01, 0.12, GUTTER + 0.02)
            look = "#Target/Gutter"
        else:
            centre = board.world(u, v, -SLAB - 0.06)
            rot = (-THETA, 0, 0)
            size = (s - 0.004, s - 0.004, 0.1)
            look = "#Target/Board/Holes/Look%s/Rim" % name
        triggers.append(obj(str(i), cm(centre), rot, tuple(x * CM for x in size), [
            {"type": "BoxCollider", "isTrigger": True},
            {"type": "Ctrl_DetectorSkeeBall", "iPuntos": pay(pts), "goPartPuntos": "#Effects/Score%d" % i,
             "goPartEspecial": "#Effects/Special%d" % i, "mrObjeto": look + ":MeshRenderer"},
        ], tag="detector_skeeball"))
    fire = obj("Fire", cm(FIRE), None, None, [
        {"type": "BoxCollider", "center": [0, 2, 0], "size": [12, 6, 12]},
        {"type": "MachineButton", "onPress": {"target": "#Booth:Ctrl_JuegoSkeeBall", "handler": "DispararDown"},
         "onRelease": {"target": "#Booth:Ctrl_JuegoSkeeBall", "handler": "DispararUp"},
         "cap": "#Booth/Fire/Cap", "travel": [0, -1.0, 0]},
        {"type": "KeyPress", "key": "Space"},  # the desktop's keyboard presses it too
    ], [
        obj("Bezel", (0, 0, 0), None, (10, 1.2, 10), [mesh("cylinder", CHROME)]),
        obj("Cap", (0, 1.5, 0), None, (7.5, 1.4, 7.5), [mesh("cylinder", mat("#e8262e", 0.8, emission="#4a0000"))]),
    ])
    return ball_world, obj("Booth", None, None, (1 / CM, 1 / CM, 1 / CM), [booth_controller(len(triggers))],
                           [ball, fire, obj("Holes", children=triggers)])


def booth_controller(n_holes):
    return dict(scene_lib.booth_frame("Ctrl_JuegoSkeeBall", 2, "skeeball", "skeeball"), **{
        "pfBola": "#Booth/Ball", "fuerzaMin": 760, "fuerzaMax": 1240, "velFuerza": 1000,
        "indicadorFuerza": "#Hud/Gauge:Ctrl_IndicadorFuerza",
        "txtPuntos": "#Machine/Marquee/Score:TextMesh",
        "pfPuntosTiro": "#Hud/PopupTemplate", "rtHud": "#Hud:RectTransform",
        "lImgTirosBolas": ["#SkeeHud/Balls/Ball%d:Image" % i for i in range(5)],
        "lDetectores": ["#Booth/Holes/%d:Ctrl_DetectorSkeeBall" % i for i in range(n_holes)],
        "audio_lanzarBola": "audio/skeeball/lanzar_bola.wav", "audio_impacto": "audio/skeeball/impacto.wav",
        "matActivado": HOLE_LIT, "matDesactivado": HOLE_RIM,
    })


def effects(board, holes, lip):
    kids = []
    for i, (name, pts, (u, v), s) in enumerate(holes + [("Ten", 10, (0, -GUTTER / 2), 0.1)]):
        p = board.world(u, v, 0.02) if name != "Ten" else ((0, board.y0 + 0.02, (lip[0] + board.z0) / 2))
        kids.append(obj("Score%d" % i, p, (-THETA, 0, 0), None, [
            {"type": "ParticleBurst", "count": 36, "duration": 0.8, "speed": 1.1, "spread": 50, "size": 0.035,
             "gravity": 1.5, "startColor": "#fff6c0", "endColor": "#ffb02000"}], active=False))
        # While special: sparkles that keep coming and a bold x2 standing over the hole.
        special = [
            {"type": "ParticleBurst", "count": 14, "duration": 0.7, "speed": 0.35, "spread": 40, "size": 0.03,
             "gravity": -0.2, "startColor": "#ffffff", "endColor": "#fff3a000", "loop": True}]
        # Upright, facing the player, whatever the slope of its parent.
        # High enough to clear the hole values standing on the board.
        x2 = obj("Times2", (0, 0.3, 0.0), (THETA, 0, 0), None, [
            {"type": "TextMesh", "text": "x2", "characterSize": 0.085, "color": "#fff6c0", "bold": True}])
        beam = obj("Beam", (0, 0.13, 0), (THETA, 0, 0), (0.012, 0.12, 0.012),
                   [mesh("cylinder", mat("#ffffffb0", 0.9, emission="#fff6d0"))])
        # A wide white glow round the mouth: brighter than anything else on the board, whatever the hue.
        halo = obj("Halo", (0, 0.0048 - 0.02, 0), None, ((s or 0.1) + 0.07, 0.001, (s or 0.1) + 0.07),
                   [mesh("cylinder", mat("#ffffff", 0.9, emission="#fff6d0"))])
        kids.append(obj("Special%d" % i, p, (-THETA, 0, 0), None, special, [x2, beam] + ([halo] if name != "Ten" else []),
                        active=False))
    return obj("Effects", children=kids)


# --------------------------------------------------------------------------------------- the machine
def machine(board):
    top = board.world(0, BOARD_L)
    mz = top[2] + 0.07
    my = top[1] + 0.52  # low enough that the title stays on screen; its lower edge hides behind the back
    bulbs = []
    n = 11
    for i in range(n):
        x = -0.5 + i * 1.0 / (n - 1)
        for row, y in (("T", 0.24), ("B", -0.24)):
            bulbs.append(obj("Bulb%s%d" % (row, i), (x, y, -0.04), None, (0.05, 0.05, 0.05),
                             [mesh("sphere", mat("#fff6c0", 0.9, emission="#ffd860"))]))
    marquee = obj("Marquee", (0, my, mz), None, None, None, [
        box("Frame", (0, 0, 0.02), (1.14, 0.6, 0.06), mat("#ffc531", 0.7, emission="#3a2800"), collide=False),
        box("Panel", (0, 0, -0.015), (1.06, 0.52, 0.02), mat("#0e1a3c", 0.4), collide=False),
        obj("Title", (0, 0.11, -0.03), None, None, [
            {"type": "TextMesh", "text": "SKEE-BALL", "characterSize": 0.11, "color": "#ffe14a", "bold": True},
            {"type": "SetText", "textCode": "booth_skeeball"}]),
        box("Window", (0, -0.09, -0.03), (0.5, 0.17, 0.01), mat("#000000", 0.2), collide=False),
        obj("Score", (0, -0.09, -0.04), None, None, [
            {"type": "TextMesh", "text": "0", "characterSize": 0.14, "color": "#ff4a3a", "bold": True}]),
        obj("Bulbs", children=bulbs),
    ])
    posts = []
    for side, sx in (("L", -1), ("R", 1)):
        posts.append(box("Post" + side, (sx * (BOARD_W / 2 + RAIL_T / 2), (my + 0.3 + board.y0 - 0.75) / 2, mz),
                         (RAIL_T + 0.01, my + 0.3 - board.y0 + 0.75, 0.06), mat("#b3202a", 0.5), collide=False))
    return obj("Machine", children=[marquee] + posts)


# ----------------------------------------------------------------------------------------- the room
def room(board):
    kids = [
        # Drawn only: balls that leave the lane fall through it, out of play.
        obj("Floor", (0, 0, 2), None, (1.2, 1, 1.2), [mesh("plane", mat("#3a2c2a", 0.05, texture="sprites/skeeball/floor.svg"))]),
        box("BackWall", (0, 2.2, 5.0), (8, 5, 0.2), mat("#ffffff", 0.1, texture="sprites/boxeo/stripes.svg"), collide=False),
    ]
    # Neighbouring lanes glimpsed at the sides.
    for side, sx in (("L", -1), ("R", 1)):
        x = sx * 1.25
        kids.append(box("Neighbour" + side, (x, 0.9, 1.9), (0.95, 0.5, 4.2), CABINET, collide=False))
        kids.append(box("NeighbourLane" + side, (x, 1.2, 1.9), (0.8, 0.05, 4.0), WOOD, rot=(-7, 0, 0), collide=False))
    return obj("Room", children=kids)


# ----------------------------------------------------------------------------------------- interface
def rect(anchor, pos, size, pivot=None):
    rt = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size)}
    if pivot:
        rt["pivot"] = list(pivot)
    return rt, pos


def ui(name, anchor, pos, size, comps=None, children=None, pivot=None, active=None):
    rt, p = rect(anchor, pos, size, pivot)
    return obj(name, (p[0], p[1], 0), None, None, [rt] + (comps or []), children, active=active)


def skee_hud():
    balls = [ui("Ball%d" % i, (0, 0.5), (70 + 130 * i, 0), (112, 112),
                [{"type": "Image", "sprite": "sprites/skeeball/ball_icon.svg", "raycastTarget": False}])
             for i in range(5)]
    return obj("SkeeHud", comps=[{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}], children=[
        ui("Balls", (0, 0), (30, 30), (660, 130), [
            {"type": "Image", "sprite": "sprites/ui/pill.svg", "color": "#0e1a3cd0", "raycastTarget": False}],
           balls, pivot=(0, 0)),
    ])


def scene():
    lane_obj, lip = lane()
    board = Board(lip)
    holes = openings()
    ball_world, booth_obj = booth(board, holes, lip)
    target_obj = target(board, holes)
    # The gutter's look (what lights up when the 10 is special): a strip across the gap.
    target_obj["children"].append(obj("Gutter", ((0, board.y0 - 0.02, (lip[0] + board.z0) / 2)), None,
                                      (BOARD_W - 0.02, 0.004, GUTTER - 0.01), [mesh("box", HOLE_RIM)]))
    objects = [
        {"prefab": "prefabs/services.json"},
        obj("Cam", CAMERA[0], (CAMERA[1], 0, 0), None, [{"type": "Camera", "fieldOfView": CAMERA[2], "backgroundColor": "#1a1430"}],
            tag="MainCamera"),
        scene_lib.sun((48, -18, 0), "#fff2de", 1.0),
        scene_lib.environment("#70688a", "#120e30", "#d86a4a", "#2a2040", 8, 30),
        # Under the booth's own fall-out depth, which resolves a ball that left the lane: only a body that
        # somehow outlived that is removed here.
        obj("FallLimit", comps=[{"type": "FallLimit", "killDepth": KILL_DEPTH}]),
        room(board),
        lane_obj,
        target_obj,
        machine(board),
        effects(board, holes, lip),
        booth_obj,
        skee_hud(),
        scene_lib.booth_hud("Ctrl_JuegoSkeeBall", {"Gauge": {"active": True}}),
    ]
    return {"objects": objects}


def main():
    scene_lib.write("scenes/skee_ball.scene.json",
                    "// The skee-ball booth, written by tools/scenes/skee_ball.py: edit the generator, not this file.\n",
                    scene())


if __name__ == "__main__":
    main()
