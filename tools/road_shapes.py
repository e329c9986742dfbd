"""The queen-event road's pieces, for tools/gen_content.py.

A visit lays up to 101 pieces one behind the other towards -Z, each 1.52 further and 0.081
higher than the one before (QueenEvent.json's spawnPosRate), with 5.521 more room at every
hundred for its milestone. A piece's root is scaled by PIECE_SCALE, so that the catalogue's
stand positions (a few hundredths, in the piece's own units) land where the figure stands; its
look is a child "Look" scaled back to world units. Named nodes in the piece's own units:
  "standPos"        where the figure stands (the catalogue's stand position of the piece's kind);
  "endPos"          where the next piece begins;
  "rival"           (road tiles) the rival's picture card, a MeshRenderer the game gives the
                    rival's picture as its texture;
  "labelPoint"      (road tiles) the point the name, rank and star labels hang over;
  "starAddedPoint"  (road tiles) where the added-stars marker shows when the tile is the
                    player's, at the height its pop starts from (0.0575);
  "Look/Confetti"   (milestones and the queen's stage) an inactive particle burst the game turns
                    on to celebrate.
Each hundred has its own colours (HUNDREDS); the sky pieces set the scene's background colour
through an invisible "Background" marker and float clouds and sparkles beside the road.
Output is deterministic.
"""

import math

import item_shapes as s

PIECE_SCALE = 10.0
STEP = 1.52  # one rank along the road
ROAD_STAND = (0.0248, 0.0036, -0.0272)
POINT_STAND = (0.0066, 0.0032, -0.1524)
LAST_STAND = (0.0081, 0.0038, -0.1514)

# Per hundred (0..4 road looks, 5 the queen's sky): tile, trim, lamp glow, background.
HUNDREDS = [
    dict(name="Blossom", tile=(0.98, 0.72, 0.82), trim=(1.0, 0.5, 0.72), glow=(1.0, 0.86, 0.5),
         sky=(1.0, 0.86, 0.93), cloud=(1.0, 0.95, 0.98)),
    dict(name="Lilac", tile=(0.8, 0.72, 0.98), trim=(0.62, 0.48, 0.95), glow=(0.9, 0.8, 1.0),
         sky=(0.9, 0.86, 1.0), cloud=(0.97, 0.95, 1.0)),
    dict(name="Mint", tile=(0.62, 0.9, 0.82), trim=(0.3, 0.75, 0.68), glow=(0.8, 1.0, 0.9),
         sky=(0.84, 0.96, 0.95), cloud=(0.96, 1.0, 0.99)),
    dict(name="Peach", tile=(1.0, 0.8, 0.62), trim=(1.0, 0.6, 0.38), glow=(1.0, 0.9, 0.6),
         sky=(1.0, 0.9, 0.8), cloud=(1.0, 0.98, 0.94)),
    dict(name="Ruby", tile=(0.9, 0.45, 0.6), trim=(0.7, 0.15, 0.4), glow=(1.0, 0.7, 0.85),
         sky=(0.96, 0.78, 0.9), cloud=(1.0, 0.93, 0.97)),
    dict(name="Crown", tile=(1.0, 0.85, 0.45), trim=(0.9, 0.65, 0.2), glow=(1.0, 0.95, 0.7),
         sky=(1.0, 0.93, 0.78), cloud=(1.0, 0.99, 0.93)),
]
GOLD = (1.0, 0.8, 0.3)
WHITE = (1.0, 0.98, 0.99)


def c4(rgb, a=1.0):
    return [round(v, 4) for v in rgb] + [a]


def lit(rgb, amount):
    return [round(v * amount, 4) for v in rgb]


def part(name, mesh, rgb, pos=(0, 0, 0), rot=None, scale=None, glow=0.0, shadow=False,
         children=()):
    p = s.part(name, mesh, c4(rgb), pos, rot, scale, emission=lit(rgb, glow) if glow else None,
               children=children)
    p["components"][0]["castsBlobShadow"] = shadow
    return p


def point(name, pos, children=(), active=True):
    node = s.group(name, children, pos)
    if not active:
        node["active"] = False
    return node


def local(pos):
    """World units at the piece's root, in the root's own units."""
    return tuple(v / PIECE_SCALE for v in pos)


def look(children):
    node = s.group("Look", children)
    node["transform"] = {"scale": [1 / PIECE_SCALE] * 3}
    return node


def piece_root(pos=(0, 0, 0)):
    return {"transform": {"position": [round(v, 4) for v in pos], "scale": [PIECE_SCALE] * 3}}


def rounded_rect(w, h, r, steps=4):
    pts = []
    for cx, cy, a0 in ((w / 2 - r, -h / 2 + r, -90), (w / 2 - r, h / 2 - r, 0),
                       (-w / 2 + r, h / 2 - r, 90), (-w / 2 + r, -h / 2 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def confetti(theme, pos):
    burst = s.transformed({"name": "Confetti", "children": [], "active": False, "components": [{
        "type": "ParticleSystem", "rateOverTime": 60, "startLifetime": [1.6, 2.6],
        "startSpeed": [0.6, 1.6], "startSize": [0.08, 0.16],
        "startColor": c4(theme["trim"]), "shape": "box", "boxSize": [3.0, 0.2, 1.5],
        "gravityModifier": 0.15, "maxParticles": 160,
        "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]]}]}, pos)
    return burst


def arch(theme, z, width=3.4, height=3.1, name="Arch"):
    path = [(-width / 2 * math.cos(a), height * math.sin(a), 0.0)
            for a in (math.pi * i / 10 for i in range(11))]
    bulbs = [part(f"Bulb_{i}", s.sphere(0.09, 8, 6), theme["glow"],
                  (-width / 2 * math.cos(a), height * math.sin(a), -0.1), glow=1.0)
             for i, a in enumerate(math.pi * j / 6 for j in range(1, 6))]
    return part(name, s.tube(path, 0.11, sides=8, samples=3), GOLD, (0, 0, z), glow=0.35,
                children=bulbs)


# ---------------------------------------------------------------------------------------------
# Road tiles


def road(hundred):
    t = HUNDREDS[hundred]
    stand_x, _, stand_z = (v * PIECE_SCALE for v in ROAD_STAND)
    slab = s.extrusion(rounded_rect(2.5, 1.44, 0.3), 0.22, 0.05)
    shapes = [
        part("Tile", slab, t["tile"], (0, -0.11, 0), rot=(90, 0, 0)),
        part("Trim_L", s.box(0.09, 0.06, 1.2), t["trim"], (-1.18, 0.01, 0), glow=0.5),
        part("Trim_R", s.box(0.09, 0.06, 1.2), t["trim"], (1.18, 0.01, 0), glow=0.5),
        part("Spot", s.cylinder(0.42, 0.03, 20), WHITE, (stand_x, 0.015, stand_z)),
        part("Lamp", s.cylinder(0.05, 1.1, 8), t["trim"], (-1.08, 0.55, 0.45),
             children=[part("Bulb", s.sphere(0.13, 10, 8), t["glow"], (0, 0.62, 0), glow=1.0)]),
    ]
    card = part("rival", s.extrusion(rounded_rect(1.0, 1.25, 0.12), 0.05, 0.015), WHITE,
                local((stand_x, 0.78, stand_z)), rot=(0, 180, 0), scale=[1 / PIECE_SCALE] * 3)
    card["components"][0]["material"]["texture"] = "Sprites/Models/amara.png"
    card["active"] = False
    base = part("CardBase", s.cylinder(0.3, 0.08, 16), t["trim"], (stand_x, 0.04, stand_z))
    shapes.append(base)
    children = [
        look(shapes),
        card,
        point("standPos", ROAD_STAND),
        point("endPos", local((0, 0, -STEP))),
        point("labelPoint", local((stand_x, 2.0, stand_z))),
        point("starAddedPoint", (0.095, 0.0575, 0.01)),
    ]
    return children


# ---------------------------------------------------------------------------------------------
# Start, milestone and the queen's stage


def start_point():
    t = HUNDREDS[0]
    shapes = [
        part("Plaza", s.cylinder(1.7, 0.22, 32), WHITE, (0.25, -0.11, -0.27)),
        part("Ring", s.torus(1.62, 0.07, 40, 8), t["trim"], (0.25, 0.0, -0.27), glow=0.4),
        part("Pot_L", s.lathe([(0, 0.7), (0.3, 0.65), (0.22, 0.0), (0, 0)], 14), t["trim"],
             (-1.3, 0, 0.4), children=[part("Bush", s.sphere(0.38, 12, 8), (0.5, 0.78, 0.5),
                                            (0, 0.9, 0))]),
        part("Pot_R", s.lathe([(0, 0.7), (0.3, 0.65), (0.22, 0.0), (0, 0)], 14), t["trim"],
             (1.8, 0, 0.4), children=[part("Bush", s.sphere(0.38, 12, 8), (0.5, 0.78, 0.5),
                                           (0, 0.9, 0))]),
    ]
    return [look(shapes), point("standPos", ROAD_STAND), point("endPos", local((0, 0, -STEP)))]


def milestone_point():
    t = HUNDREDS[5]
    sx, _, sz = (v * PIECE_SCALE for v in POINT_STAND)
    plaza = s.extrusion(rounded_rect(3.8, 7.0, 0.6), 0.24, 0.06)
    medal = part("Medal", s.cylinder(0.42, 0.1, 28), GOLD, (0, 3.55, sz + 0.05), rot=(90, 0, 0),
                 glow=0.45, children=[part("Star", s.extrusion(s.star(5, 0.3, 0.14), 0.06), WHITE,
                                           (0, 0.06, 0), rot=(-90, 0, 0), glow=0.3)])
    shapes = [
        part("Plaza", plaza, WHITE, (0, -0.12, -2.8), rot=(90, 0, 0)),
        part("Carpet", s.box(1.4, 0.02, 6.4), (0.95, 0.4, 0.6), (0, 0.01, -2.8)),
        part("Podium", s.lathe([(0, 0.12), (0.7, 0.12), (0.8, 0.0), (0, 0)], 28), GOLD,
             (sx, 0, sz), glow=0.2),
        arch(t, sz - 0.2),
        medal,
        part("Pillar_L", s.cylinder(0.16, 1.6, 12), t["trim"], (-1.6, 0.8, -5.2),
             children=[part("Flame", s.sphere(0.2, 10, 8), t["glow"], (0, 0.95, 0), glow=1.0)]),
        part("Pillar_R", s.cylinder(0.16, 1.6, 12), t["trim"], (1.6, 0.8, -5.2),
             children=[part("Flame", s.sphere(0.2, 10, 8), t["glow"], (0, 0.95, 0), glow=1.0)]),
    ]
    return [look(shapes + [confetti(t, (0, 3.4, sz))]), point("standPos", POINT_STAND),
            point("endPos", local((0, 0, -7.0)))]


def queen_point():
    t = HUNDREDS[5]
    sx, _, sz = (v * PIECE_SCALE for v in LAST_STAND)
    crown = s.extrusion([(-1.0, 0.0), (1.0, 0.0), (1.2, 1.1), (0.6, 0.55), (0.0, 1.35),
                         (-0.6, 0.55), (-1.2, 1.1)], 0.16, 0.04)
    berry = (0.82, 0.16, 0.45)
    throne_z = sz - 1.5
    flame = (1.0, 0.85, 0.45)
    shapes = [
        part("Stage", s.lathe([(0, 0.3), (2.6, 0.3), (2.8, 0.1), (2.8, -0.2), (0, -0.2)], 40),
             WHITE, (sx, -0.1, sz - 0.6)),
        part("StageRing", s.torus(2.7, 0.08, 48, 8), GOLD, (sx, 0.2, sz - 0.6), glow=0.4),
        part("Carpet", s.box(1.2, 0.02, 2.6), (0.95, 0.4, 0.6), (sx, 0.21, sz + 0.4)),
        part("Seat", s.box(1.3, 0.45, 0.9), berry, (sx, 0.42, throne_z + 0.2)),
        part("Frame", s.extrusion(rounded_rect(1.9, 2.6, 0.5), 0.2, 0.05), GOLD,
             (sx, 1.6, throne_z - 0.42), glow=0.3),
        part("Back", s.extrusion(rounded_rect(1.55, 2.25, 0.4), 0.24, 0.06), berry,
             (sx, 1.6, throne_z - 0.3)),
        part("Crown", crown, GOLD, (sx, 3.1, throne_z - 0.4), rot=(0, 180, 0), glow=0.5),
        arch(t, throne_z - 1.2, width=5.2, height=4.6, name="Arch"),
        part("Pillar_L", s.cylinder(0.16, 1.8, 12), GOLD, (sx - 2.3, 0.9, throne_z + 0.4),
             children=[part("Flame", s.sphere(0.22, 10, 8), flame, (0, 1.05, 0), glow=1.0)]),
        part("Pillar_R", s.cylinder(0.16, 1.8, 12), GOLD, (sx + 2.3, 0.9, throne_z + 0.4),
             children=[part("Flame", s.sphere(0.22, 10, 8), flame, (0, 1.05, 0), glow=1.0)]),
    ]
    return [look(shapes + [confetti(t, (sx, 3.8, sz))]), point("standPos", LAST_STAND)]


# ---------------------------------------------------------------------------------------------
# Skies


def sky(index):
    t = HUNDREDS[index]
    children = [s.transformed({"name": "Background", "children": [], "components": [{
        "type": "MeshRenderer",
        "material": {"name": "Background", "color": c4(t["sky"]), "invisible": True}}]},
        (0, 0, 0))]
    # Clouds beside and below the road's first stretch, where the fog still lets them show.
    for i in range(10):
        side = -1 if i % 2 == 0 else 1
        z = 4 - 7.5 * i
        x = side * (5.5 + 1.3 * ((i * 37) % 5))
        y = -2.5 + 0.6 * i * 0.081 * 7.5 - ((i * 13) % 3) * 0.6
        puffs = [part(f"Puff_{k}", s.sphere(1.0, 14, 10), t["cloud"],
                      (dx, dy, 0), scale=(sc, sc * 0.7, sc), glow=0.35)
                 for k, (dx, dy, sc) in enumerate(((0, 0, 1.6), (1.4, 0.3, 1.2),
                                                   (-1.3, 0.2, 1.1)))]
        children.append(s.group(f"Cloud_{i}", puffs, (x, y, z)))
    return children
