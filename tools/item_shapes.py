"""The geometry of outfit item templates, for tools/gen_content.py.

Every item is a small tree of MeshRenderer parts (see MeshRenderer in src/engine/render/render.h
for the fields) authored in the frame of the rig node it is worn on, at that node's rest pose
(content/Anim/Character.prefab; the model faces +Z, +X is its left hand side):

  FullDress, Skirt, Effect  Hips   (1.0 above the feet; hips 0.28 wide, legs at x = +-0.1)
  Shirt                     Hips too, but drawn in the chest's frame (0.32 above the hips;
                            shoulders at x = +-0.2, y = 0.18) and lifted by that much
  Wing                      Chest
  Hair, Hat, Glass          Head   (the head is a ball of radius 0.13 centred at y = 0.1)
  Neck                      Neck   (a neck of radius 0.045; the chest's top is 0.1 below)
  Shoe                      the children shoe_left and shoe_right, each worn on Shin_L and
                            Shin_R (the sole at y = -0.47, the shin's foot end)

Round pieces are lathes flattened front to back (the body is deeper at its sides than at its
front). Items of one round differ in silhouette by their place in the round (tier 0 plain,
1 and 2 with more to them, 3 the showpiece: larger, layered and glowing), and in colour by the
topic's hue shifted per tier. Output is deterministic: numbers are rounded to 4 places.
"""

import colorsys
import math

DEPTH = 0.85  # how much flatter front to back than side to side a round garment is
CHEST_ABOVE_HIPS = 0.32  # Spine 0.12 + Chest 0.2 at rest
# The node an item's Animator swings: the wings, and the hanging piece of a cape or a train.
WING_NODES = ("look/wing_left", "look/wing_right")
WING_REST_YAW = 25
SWAY_NODE = "look/sway"


def r4(v):
    return round(v, 4) + 0.0  # + 0.0 writes -0.0 as 0.0


def rgb(hue, light, sat, alpha=1.0):
    r, g, b = colorsys.hls_to_rgb(hue % 1.0, max(0.0, min(1.0, light)), max(0.0, min(1.0, sat)))
    return [r4(r), r4(g), r4(b), alpha]


class Palette:
    """The colours of one item: its topic's hue turned a little per tier."""

    def __init__(self, hue, tier):
        self.hue = hue + (0.0, 0.09, -0.09, 0.03)[tier]
        self.tier = tier
        self.main = rgb(self.hue, 0.5 + 0.04 * tier, 0.55 + 0.12 * tier)
        self.dark = rgb(self.hue, 0.3, 0.5)
        self.light = rgb(self.hue + 0.05, 0.78, 0.6)
        self.accent = rgb(self.hue + 0.45, 0.55, 0.7)
        self.gold = [1.0, 0.8, 0.35, 1.0]
        self.glow = [r4(c * 0.55) for c in rgb(self.hue + 0.05, 0.6, 0.9)[:3]]


def material(color, emission=None, transparent=False):
    m = {"color": [r4(c) for c in color]}
    if emission:
        m["emission"] = [r4(c) for c in emission]
    if transparent:
        m["transparent"] = True
    return m


def renderer(mesh, color, emission=None, transparent=False):
    return {"type": "MeshRenderer", "mesh": mesh,
            "material": material(color, emission, transparent), "castsBlobShadow": True}


def transformed(node, pos, rot=None, scale=None):
    """`node` with the transform members that are not their defaults."""
    transform = {}
    if any(pos):
        transform["position"] = [r4(v) for v in pos]
    if rot:
        transform["rotation"] = [r4(v) for v in rot]
    if scale:
        transform["scale"] = [r4(v) for v in scale]
    if transform:
        node["transform"] = transform
    return node


def part(name, mesh, color, pos=(0, 0, 0), rot=None, scale=None, emission=None,
         transparent=False, children=()):
    return transformed({"name": name, "children": list(children),
                        "components": [renderer(mesh, color, emission, transparent)]},
                       pos, rot, scale)


def group(name, children, pos=(0, 0, 0), rot=None):
    return transformed({"name": name, "children": list(children), "components": []}, pos, rot)


def lathe(profile, segments=32, sweep=360):
    return {"shape": "Lathe", "profile": [[r4(r), r4(y)] for r, y in profile],
            "segments": segments, "sweep": sweep}


def extrusion(outline, depth=0.02, bevel=0.0, steps=2):
    mesh = {"shape": "Extrusion", "outline": [[r4(x), r4(y)] for x, y in outline],
            "depth": depth}
    if bevel:
        mesh["bevel"] = bevel
        mesh["bevelSteps"] = steps
    return mesh


def tube(path, radius=None, start=None, end=None, sides=8, samples=6):
    mesh = {"shape": "Tube", "path": [[r4(v) for v in p] for p in path],
            "radialSegments": sides, "samplesPerSpan": samples}
    if radius is not None:
        mesh["radius"] = radius
    else:
        mesh["startRadius"], mesh["endRadius"] = start, end
    return mesh


def sphere(radius, segments=16, rings=10):
    return {"shape": "Sphere", "radius": r4(radius), "segments": segments, "rings": rings}


def box(x, y, z):
    return {"shape": "Box", "size": [r4(x), r4(y), r4(z)]}


def cylinder(radius, height, segments=20):
    return {"shape": "Cylinder", "radius": r4(radius), "height": r4(height), "segments": segments}


def cone(radius, height, segments=12):
    return {"shape": "Cone", "radius": r4(radius), "height": r4(height), "segments": segments}


def torus(radius, thickness, segments=32, sides=8):
    return {"shape": "Torus", "radius": r4(radius), "tube": r4(thickness), "segments": segments,
            "tubeSegments": sides}


def with_hem(profile, inset=0.012):
    """Leads an open garment's profile back up a little inside its hem, so the hem has a lip
    and the inside shows when seen from below."""
    r, y = profile[-1]
    return profile + [(r - inset, y + 0.025)]


def star(points, outer, inner, cx=0.0, cy=0.0, turn=90.0):
    out = []
    for i in range(points * 2):
        a = math.radians(turn + 180.0 * i / points)
        rad = outer if i % 2 == 0 else inner
        out.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    return out


def ellipse(rx, ry, count=20, cx=0.0, cy=0.0):
    return [(cx + rx * math.cos(2 * math.pi * i / count),
             cy + ry * math.sin(2 * math.pi * i / count)) for i in range(count)]


def heart(size, cx=0.0, cy=0.0, count=28):
    out = []
    for i in range(count):
        t = 2 * math.pi * i / count
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        out.append((cx + size * x / 17.0, cy + size * y / 17.0))
    return out


def bow(pal, pos, size=1.0, rot=None):
    s = size
    left = [(0, 0), (-0.05 * s, 0.03 * s), (-0.055 * s, -0.03 * s)]
    right = [(0, 0), (0.055 * s, -0.03 * s), (0.05 * s, 0.03 * s)]
    return group("bow", [
        part("bow_left", extrusion(left, 0.015 * s, 0.003), pal.accent),
        part("bow_right", extrusion(right, 0.015 * s, 0.003), pal.accent),
        part("bow_knot", sphere(0.013 * s, 10, 6), pal.accent),
    ], pos, rot)


def beads(pal, points, radius, name="bead", glow=True):
    return [part(f"{name}_{i}", sphere(radius, 10, 6), pal.gold if i % 2 == 0 else pal.light,
                 p, emission=pal.glow if glow else None) for i, p in enumerate(points)]


def has(word, *keys):
    return any(k in word for k in keys)


# ---------------------------------------------------------------------------------------------
# Slots


def full_dress(word, tier, pal):
    bodice = [(0.07, 0.56), (0.16, 0.51), (0.2, 0.42), (0.2, 0.34), (0.16, 0.2), (0.18, 0.1),
              (0.19, 0.0)]
    if tier == 0:  # a straight slip to the knee
        skirt = [(0.2, -0.2), (0.22, -0.48)]
    elif tier == 1:  # an A-line to mid-calf
        skirt = [(0.25, -0.2), (0.36, -0.7)]
    elif tier == 2:  # fitted to the knee, then a flare to the floor
        skirt = [(0.19, -0.25), (0.17, -0.5), (0.3, -0.8), (0.44, -0.94)]
    else:  # the showpiece: a wide ball gown in layers
        skirt = [(0.32, -0.15), (0.5, -0.55), (0.58, -0.94)]
    parts = [part("dress", lathe(with_hem(bodice + skirt), 40), pal.main,
                  scale=(1, 1, DEPTH if tier < 3 else 0.85))]
    if tier >= 1:
        parts.append(part("sash", torus(0.18, 0.016), pal.gold if tier == 3 else pal.accent,
                          (0, 0.1, 0), scale=(1, 1, DEPTH)))
    if tier == 2 or has(word, "ruffle", "mermaid", "shell"):
        hem_r, hem_y = skirt[-1]
        parts.append(part("ruffle", torus(hem_r * 0.97, 0.03, 40, 8), pal.light,
                          (0, hem_y + 0.03, 0), scale=(1, 1, DEPTH)))
    if tier == 3:
        parts.append(part("overskirt", lathe(with_hem([(0.2, 0.02), (0.36, -0.2), (0.5, -0.6)]),
                                             36), pal.light, scale=(1, 1, 0.85),
                          emission=pal.glow))
        parts.append(bow(pal, (0, 0.12, -0.13), 2.0))
        ring = [(0.16 * math.sin(a), 0.38, 0.12 * math.cos(a))
                for a in (math.radians(d) for d in range(-60, 61, 20))]
        parts += beads(pal, ring, 0.014)
    elif tier == 1 or has(word, "bow", "tea", "gingham"):
        parts.append(bow(pal, (0, 0.1, 0.165), 1.0))
    if has_train(word):
        # A cape or a train from the back of the waist; SWAY_NODE swings it as she walks.
        length = 1.0 if has(word, "cape") else 1.05
        parts.append(group("sway", [hanging_panel("train", 0.3, 0.85, length, pal.light, 22,
                                                  emission=pal.glow if tier == 3 else None,
                                                  hem=pal.gold)], (0, 0.1, -0.2)))
    return group("look", parts)


def has_train(word):
    return has(word, "cape", "cathedral", "coronation")


def shirt(word, tier, pal):
    """Authored in the chest's frame and lifted by CHEST_ABOVE_HIPS: a shirt hangs on anchor 0,
    which is under the hips."""
    profile = [(0.07, 0.25), (0.15, 0.23), (0.21, 0.17), (0.21, 0.04), (0.16, -0.12)]
    hem = [(0.19, -0.3)] if tier != 0 else [(0.185, -0.25)]
    parts = [part("shirt", lathe(with_hem(profile + hem), 36), pal.main, scale=(1, 1, DEPTH))]
    # Cap sleeves over the shoulders.
    for side, x in (("left", -0.205), ("right", 0.205)):
        parts.append(part(f"sleeve_{side}", lathe(with_hem([(0.0, 0.06), (0.055, 0.04),
                                                            (0.06, -0.05)]), 16),
                          pal.main, (x, 0.17, 0)))
    if tier >= 1:  # a collar
        parts.append(part("collar", torus(0.075, 0.018, 28, 8), pal.light if tier < 3 else pal.gold,
                          (0, 0.24, 0), scale=(1, 1, 0.9)))
    if tier == 1 or has(word, "jacket", "blazer", "bomber"):
        for side, x in (("left", -1), ("right", 1)):
            lapel = [(0, 0), (0.06 * x, 0.0), (0.02 * x, -0.16)]
            parts.append(part(f"lapel_{side}", extrusion(lapel, 0.012, 0.003), pal.dark,
                              (0, 0.22, 0.135), rot=(-12, 0, 0)))
    if tier == 2 or has(word, "hood"):
        parts.append(part("hood", lathe(with_hem([(0.0, 0.2), (0.12, 0.12), (0.14, 0.0)]), 20,
                                        200), pal.dark, (0, 0.2, -0.06), rot=(-30, 180, 0)))
        parts.append(part("pocket", box(0.16, 0.07, 0.02), pal.dark, (0, -0.17, 0.12)))
    if tier == 3:  # the showpiece: shoulder pieces, glowing buttons and a high collar
        for side, x in (("left", -0.21), ("right", 0.21)):
            parts.append(part(f"epaulette_{side}", lathe([(0, 0.03), (0.085, 0.0), (0.07, -0.02),
                                                          (0, -0.02)], 20),
                              pal.gold, (x, 0.22, 0), emission=pal.glow))
        parts += beads(pal, [(0, y, 0.128) for y in (0.12, 0.04, -0.04, -0.12)], 0.014)
        parts.append(part("high_collar", lathe(with_hem([(0.085, 0.1), (0.075, 0.0)]), 24),
                          pal.gold, (0, 0.24, 0), emission=pal.glow))
    return group("look", parts, (0, CHEST_ABOVE_HIPS, 0))


def skirt(word, tier, pal):
    if has(word, "pants", "jeans", "trousers", "leggings", "flares", "bellbottoms", "shorts"):
        short = has(word, "shorts")
        parts = [part("waist", lathe(with_hem([(0.175, 0.1), (0.19, 0.0), (0.19, -0.12)]), 32),
                      pal.main, scale=(1, 1, DEPTH))]
        length = 0.2 if short else 0.86
        flare = 0.1 if has(word, "flare", "bellbottom", "wide") else 0.075
        for side, x in (("left", -0.095), ("right", 0.095)):
            parts.append(part(f"leg_{side}", lathe(with_hem([(0.085, -0.05), (0.075, -0.3),
                                                             (flare, -0.05 - length)]), 20),
                              pal.main, (x, 0, 0)))
        if tier >= 2:
            parts.append(part("belt", torus(0.16, 0.014), pal.gold, (0, 0.08, 0),
                              scale=(1, 1, DEPTH), emission=pal.glow if tier == 3 else None))
        return group("look", parts)
    if tier == 0:  # a mini
        profile = [(0.175, 0.1), (0.19, 0.0), (0.24, -0.26)]
    elif tier == 1:  # a pencil skirt to the knee
        profile = [(0.175, 0.1), (0.19, 0.0), (0.19, -0.2), (0.17, -0.48)]
    elif tier == 2:  # pleats: a flare with few sides
        profile = [(0.175, 0.1), (0.19, 0.0), (0.34, -0.4)]
    else:  # the showpiece: a layered tutu
        profile = [(0.15, 0.1), (0.2, 0.0), (0.45, -0.12), (0.44, -0.18)]
    parts = [part("skirt", lathe(with_hem(profile), 12 if tier == 2 else 36), pal.main,
                  scale=(1, 1, DEPTH if tier < 3 else 0.9))]
    parts.append(part("waistband", torus(0.175, 0.018), pal.dark if tier < 3 else pal.gold,
                      (0, 0.09, 0), scale=(1, 1, DEPTH)))
    if tier == 3:
        for k, (r, y) in enumerate(((0.38, -0.06), (0.32, -0.0))):
            parts.append(part(f"layer_{k}", lathe(with_hem([(0.17, y + 0.04), (r, y - 0.06)]), 28),
                              pal.light, scale=(1, 1, 0.9), emission=pal.glow))
        hem = [(0.42 * math.cos(a), -0.16, 0.38 * math.sin(a))
               for a in (2 * math.pi * i / 10 for i in range(10))]
        parts += beads(pal, hem, 0.016)
    elif tier == 1 or has(word, "plaid", "tartan"):
        parts.append(bow(pal, (0.1, 0.07, 0.12), 0.9))
    return group("look", parts)


def hair(word, tier, pal, colour=None):
    c = colour or rgb(pal.hue, 0.35 + 0.05 * tier, 0.45)
    # The cap stops at the hairline; the back piece goes lower behind the face.
    cap = [(0.0, 0.255), (0.09, 0.235), (0.135, 0.175), (0.142, 0.15)]
    parts = [part("cap", lathe(with_hem(cap), 28), c, (0, 0, -0.005))]
    # The back falls from the cap down behind the ears; the face stays open.
    back_length = (0.02, -0.06, -0.02, -0.08)[tier]
    parts.append(part("back", lathe(with_hem([(0.0, 0.2), (0.15, 0.1), (0.14, back_length)]),
                                    20, 220), c, (0, 0, -0.01), rot=(0, 200, 0)))
    strands = []
    if tier == 1 or has(word, "waves", "curls", "locks"):
        for i, x in enumerate((-0.12, -0.06, 0.0, 0.06, 0.12)):
            z = -0.11 + abs(x) * 0.3
            path = [(x, 0.1, z), (x * 1.2 + 0.02, -0.02, z - 0.03),
                    (x * 1.2 - 0.02, -0.14, z - 0.04),
                    (x * 1.25, -0.26, z - 0.03)]
            strands.append(part(f"strand_{i}", tube(path, start=0.03, end=0.012), c))
    if tier == 2 or has(word, "braid", "ponytail", "tails", "bun"):
        path = [(0, 0.2, -0.13), (0, 0.12, -0.2), (0.01, -0.05, -0.2), (0, -0.3, -0.17)]
        strands.append(part("braid", tube(path, start=0.045, end=0.02, sides=10), c))
        strands += beads(pal, [(0, 0.14, -0.2), (0.005, -0.1, -0.2)], 0.022, "tie", glow=False)
    if tier == 3:  # the showpiece: long flowing tresses, a jewelled band
        for i, x in enumerate((-0.13, -0.07, 0.0, 0.07, 0.13)):
            z = -0.12 + abs(x) * 0.25
            path = [(x, 0.12, z), (x * 1.3, -0.1, z - 0.05), (x * 1.4 + 0.02, -0.35, z - 0.04),
                    (x * 1.5, -0.55, z - 0.02)]
            strands.append(part(f"tress_{i}", tube(path, start=0.035, end=0.008), c))
        strands.append(part("band", torus(0.14, 0.012, 32, 6), pal.gold, (0, 0.18, 0),
                            rot=(-15, 0, 0), emission=pal.glow))
        strands += beads(pal, [(0, 0.22, 0.115), (-0.06, 0.21, 0.1), (0.06, 0.21, 0.1)], 0.017)
    if tier == 0 and not has(word, "bun", "bob"):
        strands.append(part("fringe", lathe([(0.0, 0.25), (0.14, 0.17), (0.135, 0.14)], 16, 120),
                            c, (0, 0, 0.01), rot=(0, -60, 0)))
    return group("look", parts + strands)


def glasses(word, tier, pal):
    y, z, eye = 0.115, 0.132, 0.048
    frame = pal.dark if tier == 0 else (pal.gold if tier == 3 else pal.main)
    tint = rgb(pal.hue + 0.5, 0.3, 0.5, 0.55)
    parts = []
    if tier == 1 or has(word, "shield", "visor", "goggles", "sport"):
        visor = [(-0.11, 0.02), (-0.1, -0.025), (-0.03, -0.035), (0, -0.02), (0.03, -0.035),
                 (0.1, -0.025), (0.11, 0.02), (0, 0.03)]
        parts.append(part("visor", extrusion(visor, 0.012, 0.003), tint, (0, y, z + 0.01),
                          transparent=True))
        parts.append(part("brow", box(0.23, 0.012, 0.015), frame, (0, y + 0.03, z + 0.008)))
    else:
        for side, x in (("left", -eye), ("right", eye)):
            if tier == 0:
                lens = ellipse(0.03, 0.03, 20)
            elif tier == 2:
                lens = heart(0.036)
                if has(word, "cat", "tortoise", "lorgnette", "gold", "rims"):
                    lens = [(-0.035, 0.012), (-0.025, -0.022), (0.02, -0.024), (0.04, 0.022)]
                    if x < 0:
                        lens = [(-px, py) for px, py in reversed(lens)]
            else:
                lens = star(5, 0.05, 0.024)
            parts.append(part(f"rim_{side}", extrusion(lens, 0.008, 0.002), frame,
                              (x, y, z + 0.004), scale=(1.18, 1.18, 1)))
            parts.append(part(f"lens_{side}", extrusion(lens, 0.01), tint, (x, y, z + 0.006),
                              transparent=True))
        parts.append(part("bridge", box(0.035, 0.008, 0.008), frame, (0, y + 0.008, z + 0.004)))
    for side, x in (("left", -0.123), ("right", 0.123)):
        parts.append(part(f"arm_{side}", box(0.008, 0.008, 0.13), frame, (x, y + 0.01, 0.07)))
    if tier == 3:
        parts += beads(pal, [(-0.09, y + 0.03, z + 0.01), (0.09, y + 0.03, z + 0.01),
                             (0, y + 0.02, z + 0.012)], 0.01)
    return group("look", parts)


def shoes(word, tier, pal, colour=None):
    c = colour or pal.main
    boot = has(word, "boot", "wellies", "skates")
    heel = tier >= 2 or has(word, "heel", "pump", "stiletto", "wedge")
    sole_y = -0.47

    def one(side):
        parts = [part("sole", box(0.085, 0.02, 0.17), pal.dark, (0, sole_y + 0.01, 0.03)),
                 part("toe", sphere(0.05, 14, 8), c, (0, sole_y + 0.03, 0.08),
                      scale=(0.9, 0.6, 1.2))]
        if heel:
            height = 0.06 if tier == 2 else 0.08
            parts.append(part("heel", cylinder(0.014, height, 10),
                              pal.dark if tier < 3 else pal.gold,
                              (0, sole_y + height / 2, -0.04)))
        if boot:
            top = 0.22 if tier >= 1 else 0.14
            parts.append(part("shaft", lathe(with_hem([(0.062, sole_y + 0.05 + top),
                                                       (0.058, sole_y + 0.04)]), 20), c))
        else:
            parts.append(part("strap", torus(0.05, 0.01, 20, 6), c, (0, sole_y + 0.05, 0)))
        if tier == 1 or has(word, "bow", "ribbon"):
            parts.append(bow(pal, (0, sole_y + 0.05, 0.09), 0.5))
        if tier == 3:  # the showpiece: glassy, with a jewel and a glow
            parts.append(part("shell", sphere(0.058, 16, 10), rgb(pal.hue, 0.8, 0.7, 0.55),
                              (0, sole_y + 0.04, 0.05), scale=(1.0, 0.8, 1.6), transparent=True,
                              emission=pal.glow))
            parts.append(part("jewel", extrusion(star(4, 0.03, 0.012), 0.01, 0.002), pal.gold,
                              (0, sole_y + 0.07, 0.11), emission=pal.glow))
        return group(f"shoe_{side}", parts)

    return group("shoes", [one("left"), one("right")])


def hat(word, tier, pal):
    top = 0.2 if tier >= 2 else 0.16
    parts = []
    if tier == 0:  # a cap or beanie: a dome and a little brim
        parts.append(part("crown", lathe([(0.0, 0.11), (0.1, 0.09), (0.145, 0.0)], 24), pal.main,
                          (0, top, 0)))
        parts.append(part("peak", lathe([(0.0, 0.0), (0.14, 0.0)], 16, 120), pal.dark,
                          (0, top + 0.005, 0.02), rot=(0, -60, 0)))
        parts.append(part("button", sphere(0.018, 8, 6), pal.accent, (0, top + 0.115, 0)))
    elif tier == 1:  # a bucket hat
        parts.append(part("crown", lathe([(0.0, 0.12), (0.12, 0.12), (0.14, 0.02), (0.2, -0.03),
                                          (0.19, -0.04)], 28), pal.main, (0, top, 0)))
        parts.append(part("band", torus(0.138, 0.012), pal.accent, (0, top + 0.03, 0)))
    elif tier == 2:  # a wide brim with a flower
        parts.append(part("crown", lathe([(0.0, 0.13), (0.11, 0.13), (0.13, 0.0)], 28), pal.main,
                          (0, top, 0)))
        parts.append(part("brim", lathe([(0.12, 0.005), (0.3, -0.02), (0.32, -0.035),
                                         (0.12, 0.0)], 40), pal.main, (0, top, 0)))
        parts.append(part("band", torus(0.125, 0.015), pal.accent, (0, top + 0.025, 0)))
        parts.append(part("flower", extrusion(star(6, 0.05, 0.025), 0.015, 0.004), pal.light,
                          (0.11, top + 0.05, 0.06), rot=(0, 50, 0)))
    else:  # the showpiece: a tall jewelled crown
        parts.append(part("circlet", lathe(with_hem([(0.13, 0.06), (0.125, 0.0)]), 32),
                          pal.gold, (0, top - 0.02, 0), emission=pal.glow))
        for i in range(7):
            a = 2 * math.pi * i / 7
            parts.append(part(f"point_{i}", cone(0.025, 0.12, 10), pal.gold,
                              (0.12 * math.sin(a), top + 0.09, 0.12 * math.cos(a)),
                              emission=pal.glow))
        parts += beads(pal, [(0.13 * math.sin(2 * math.pi * i / 7), top + 0.015,
                              0.13 * math.cos(2 * math.pi * i / 7)) for i in range(7)], 0.016)
        parts.append(part("velvet", sphere(0.115, 20, 12), pal.main, (0, top + 0.02, 0),
                          scale=(1, 0.7, 1)))
    if has(word, "ear", "antenna"):
        for side, x in (("left", -0.08), ("right", 0.08)):
            parts.append(part(f"ear_{side}", cone(0.035, 0.07, 8), pal.accent, (x, top + 0.06, 0)))
    return group("look", parts)


def necklace(word, tier, pal):
    loop = []
    for i in range(13):
        a = math.pi * (-1 + 2 * i / 12)  # from the back round the front and back again
        front = max(0.0, math.cos(a))
        # It lies over a garment's neckline: wide at the back, well out in front.
        drop = (0.05 + 0.03 * tier) * front ** 2
        loop.append((0.1 * math.sin(a), -0.03 - drop, 0.09 * math.cos(a) + 0.075 * front))
    chain = pal.gold if tier != 1 else pal.light
    parts = [part("chain", tube(loop, 0.006 + 0.002 * tier, sides=6, samples=4), chain)]
    low = loop[6]
    if tier == 1 or has(word, "pearl", "bead"):
        parts += beads(pal, loop[1:-1:1], 0.014, "pearl", glow=False)
    if tier >= 2 or has(word, "pendant", "medallion"):
        shape = heart(0.035) if tier == 2 else star(6, 0.05, 0.028)
        parts.append(part("pendant", extrusion(shape, 0.012, 0.003),
                          pal.accent if tier == 2 else pal.gold,
                          (low[0], low[1] - 0.035, low[2] + 0.01), emission=pal.glow))
    if tier == 3:  # the showpiece: a second row of glowing stones
        row = [(0.11 * math.sin(a), -0.06 - 0.06 * math.cos(a) ** 2, 0.1 * math.cos(a) + 0.075)
               for a in (math.radians(d) for d in range(-70, 71, 20))]
        parts += beads(pal, row, 0.016, "stone")
    return group("look", parts)


def wings(word, tier, pal):
    if tier == 0:
        outline = [(0, 0), (0.25, 0.18), (0.32, 0.05), (0.22, -0.12), (0.06, -0.1)]
    elif tier == 1:  # two lobes, like a butterfly's
        outline = [(0, 0), (0.18, 0.26), (0.34, 0.22), (0.3, 0.04), (0.12, -0.02), (0.24, -0.16),
                   (0.16, -0.26), (0.03, -0.12)]
    elif tier == 2:  # feathers: a scalloped trailing edge
        outline = [(0, 0), (0.2, 0.22), (0.42, 0.3), (0.4, 0.18), (0.34, 0.12), (0.36, 0.02),
                   (0.28, 0.0), (0.28, -0.1), (0.18, -0.1), (0.14, -0.2), (0.04, -0.1)]
    else:  # the showpiece: great sweeping wings
        outline = [(0, 0), (0.2, 0.35), (0.5, 0.55), (0.62, 0.42), (0.5, 0.3), (0.56, 0.18),
                   (0.42, 0.12), (0.46, -0.02), (0.3, -0.04), (0.32, -0.2), (0.16, -0.2),
                   (0.12, -0.34), (0.03, -0.12)]
    glassy = tier == 0 or has(word, "organza", "lace", "frost", "paper", "dragonfly", "glow")
    colour = rgb(pal.hue, 0.75, 0.7, 0.65) if glassy else pal.main
    parts = []
    for side, sign in (("left", -1), ("right", 1)):
        shape = [(sign * x, y) for x, y in outline]
        if sign < 0:
            shape.reverse()
        # The wing's own frame turns with its flap; a spot on it rides along.
        spots = []
        if tier >= 2:
            spots.append(part(f"spot_{side}", extrusion(ellipse(0.05, 0.035, 14), 0.02),
                              pal.accent, (sign * 0.15, 0.1, 0)))
        parts.append(part(f"wing_{side}", extrusion(shape, 0.014, 0.004), colour,
                          (sign * 0.03, 0.12, -0.14), rot=(0, -sign * WING_REST_YAW, 0),
                          transparent=glassy, emission=pal.glow if tier == 3 else None,
                          children=spots))
    parts.append(part("mount", sphere(0.035, 10, 6), pal.dark, (0, 0.12, -0.12)))
    return group("look", parts)


def hanging_panel(name, top, bottom, length, colour, tilt, emission=None, hem=None):
    """A flat piece of cloth hanging from its top edge at its node's origin, tilted back by
    `tilt` degrees, wider at the bottom; `hem` adds a trim along the bottom edge."""
    outline = [(-top / 2, 0), (top / 2, 0), (bottom / 2, -length), (0.0, -length * 1.04),
               (-bottom / 2, -length)]
    cloth = part(name, extrusion(outline, 0.012, 0.003), colour, rot=(tilt, 0, 0),
                 emission=emission)
    if hem:
        cloth["children"].append(part(name + "_hem", tube([(-bottom / 2, -length, 0),
                                                           (0.0, -length * 1.04, 0),
                                                           (bottom / 2, -length, 0)], 0.012,
                                                          sides=6, samples=4), hem))
    return cloth


def cape(word, tier, pal):
    """A cape from the shoulders (worn on the chest); its swinging part is SWAY_NODE."""
    length = (0.7, 0.8, 0.9, 1.05)[tier]
    panel = hanging_panel("cape", 0.34, 0.5 + 0.08 * tier, length, pal.main, 8,
                          emission=pal.glow if tier == 3 else None,
                          hem=pal.gold if tier >= 2 else None)
    parts = [group("sway", [panel], (0, 0.2, -0.12)),
             part("clasp", torus(0.09, 0.014, 24, 6), pal.gold, (0, 0.2, 0.0),
                  scale=(1, 1, 0.9))]
    return group("look", parts)


# How the particles of an effect item move, by the words of its name: (words, settings).
# The first match wins; the settings go over DRIFT's.
DRIFT = {"rateOverTime": 14, "startLifetime": [0.8, 1.6], "startSpeed": [0.1, 0.35],
         "startSize": [0.03, 0.07], "shape": "sphere", "radius": 0.35, "gravityModifier": -0.02}
EFFECT_MOTIONS = [
    (("snow", "rain", "drizzle", "petal", "rice", "sprinkle", "meteor", "powder", "feather",
      "confetti", "dust_storm"),
     {"shape": "box", "boxSize": [0.9, 0.05, 0.6], "position": [0, 1.05, 0],
      "startSpeed": [0.0, 0.05], "gravityModifier": 0.012, "startLifetime": [1.6, 2.4],
      "rateOverTime": 22}),
    (("bubble", "mist", "cloud", "breath", "fog", "nebula"),
     {"startSize": [0.08, 0.16], "startSpeed": [0.05, 0.15], "gravityModifier": -0.01,
      "startLifetime": [1.5, 2.5], "rateOverTime": 8, "radius": 0.45}),
    (("burst", "fireworks", "popcorn", "splash", "pop", "storm", "avalanche"),
     {"bursts": [{"time": 0.0, "count": 18}], "duration": 1.2, "rateOverTime": 4,
      "startSpeed": [0.5, 1.0], "gravityModifier": 0.04, "radius": 0.15,
      "startLifetime": [0.5, 0.9]}),
    (("orbit", "ring", "swirl", "twirl", "arc", "halo", "juggling"),
     {"shape": "cone", "angle": 80, "radius": 0.4, "startSpeed": [0.15, 0.3],
      "gravityModifier": 0.0, "rateOverTime": 20, "position": [0, 0.2, 0]}),
    (("stream", "grid", "pixel", "glitch", "light_sticks", "lights", "data"),
     {"shape": "box", "boxSize": [0.6, 0.05, 0.4], "position": [0, -0.6, 0],
      "startSpeed": [0.6, 1.0], "startSize": [0.02, 0.04], "startLifetime": [0.6, 1.0],
      "gravityModifier": 0.0, "rateOverTime": 30}),
    (("heart", "glow", "sunbeam", "firefly", "star", "sparkle", "glitter", "frost", "ice",
      "diamond", "aurora", "fairy", "bat", "ghost", "moon", "dove", "wave", "sea", "ribbon"),
     {"startSpeed": [0.05, 0.25], "gravityModifier": -0.015, "rateOverTime": 16}),
]


def effect_motion(word):
    for words, settings in EFFECT_MOTIONS:
        if has(word, *words):
            return settings
    return {}


def effect(word, tier, pal):
    """An effect item: its first child, "particles", holds the particle system (moved by the
    words of its name, richer along the round), and a small glowing charm floats at the
    wearer's side."""
    settings = dict(DRIFT)
    settings.update(effect_motion(word))
    position = settings.pop("position", [0, 0.3, 0])
    lo, hi = settings["startSize"]
    system = {"type": "ParticleSystem", "looping": True, "playOnAwake": True}
    system.update(settings)
    system.update({
        "rateOverTime": round(settings["rateOverTime"] * (1 + 0.35 * tier), 2),
        "startSize": [r4(lo), r4(hi * (1 + 0.15 * tier))],
        "startColor": pal.light, "maxParticles": 200,
        "sizeOverLifetime": [1.0, 0.3 if tier < 2 else 0.6],
        "colorOverLifetime": [[1, 1, 1, 1], pal.main[:3] + [0]],
    })
    particles = transformed({"name": "particles", "children": [], "components": [system]},
                            position)
    if tier == 3:  # the showpiece adds a golden glitter of its own
        glitter = {
            "type": "ParticleSystem", "rateOverTime": 10, "startLifetime": [0.4, 0.8],
            "startSpeed": [0.2, 0.5], "startSize": [0.015, 0.03], "startColor": pal.gold,
            "shape": "sphere", "radius": 0.4, "maxParticles": 60,
            "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]]}
        particles["children"].append({"name": "glitter", "children": [],
                                      "components": [glitter]})
    size = 0.04 + 0.015 * tier
    glow = [r4(c * (0.6 + 0.1 * tier)) for c in pal.light[:3]]
    if tier == 0:
        mesh = sphere(size, 14, 8)
    elif tier == 1:
        mesh = extrusion(heart(size), 0.015, 0.004)
    elif tier == 2:
        mesh = extrusion(star(5, size, size * 0.45), 0.015, 0.004)
    else:
        mesh = torus(size, size * 0.25, 24, 8)
    charm = part("charm", mesh, pal.light, (0.32, 0.45, 0.05), emission=glow)
    if tier == 3:
        charm["children"].append(part("charm_core", sphere(size * 0.5, 12, 8), pal.gold,
                                      emission=pal.glow))
    return [particles, charm]


def swings(slot, word):
    """Which Animator an item carries: "wing" (its wings flap), "sway" (a cape or a train
    swings) or None."""
    if slot == "Wing":
        return "sway" if has(word, "cape") else "wing"
    if slot == "FullDress" and has_train(word):
        return "sway"
    return None


def item_nodes(slot, word, tier, hue):
    """The children of an item template of `slot`: its parts, in its topic's palette."""
    pal = Palette(hue, tier)
    if slot == "FullDress":
        return [full_dress(word, tier, pal)]
    if slot == "Shirt":
        return [shirt(word, tier, pal)]
    if slot == "Skirt":
        return [skirt(word, tier, pal)]
    if slot == "Hair":
        return [hair(word, tier, pal)]
    if slot == "Glass":
        return [glasses(word, tier, pal)]
    if slot == "Shoe":
        return [shoes(word, tier, pal)]
    if slot == "Hat":
        return [hat(word, tier, pal)]
    if slot == "Neck":
        return [necklace(word, tier, pal)]
    if slot == "Wing":
        return [cape(word, tier, pal) if has(word, "cape") else wings(word, tier, pal)]
    if slot == "Effect":
        return effect(word, tier, pal)
    raise ValueError(f"no geometry for slot {slot}")


def model_hair(hue, index):
    """A contestant's own hair: the four cuts in turn, in natural colours."""
    colours = [rgb(0.07, 0.22, 0.5), rgb(0.11, 0.62, 0.6), rgb(0.0, 0.1, 0.1), rgb(0.04, 0.35, 0.6)]
    return [hair("own", index % 4, Palette(hue, index % 4), colours[index % 4])]


def model_shoes(hue, index):
    """A contestant's own plain shoes."""
    return [shoes("own", index % 2, Palette(hue, index % 2))]
