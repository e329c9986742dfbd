"""The runway maps and the slot signboards, for tools/gen_content.py.

World units; contestants walk +Z. A map is the decoration of a level, placed at the origin:
  "Runway"      the walking surface (tagged "Map": feet and foot effects land on it), x -3.6 to
                3.6, z -8 to 44, its top at y = 0, with the carpet and edge lights on it;
  "StartPoint"  (0, 0, START_Z), where the start trigger stands, with a glowing mark on the
                floor: close to the first line, so that the walk from the start to the first
                cards is short;
  "LineEnd_0", "LineEnd_1"  (-3.4, 0, 5) and (3.4, 0, 5): the first choosing line's ends;
  "Podium_0".."Podium_3"  one per lane at z = 37 (lanes x = -0.8 for the player, -2.4, 0.8,
                2.4 for bots 1 to 3), each a MeshRenderer in a plain starting look;
  "RankMesh_0".."RankMesh_3"  under the inactive "PodiumLooks": the look (mesh and material) of
                rank position 0 (lowest score) to 3 (best), each a MeshRenderer. A podium stands
                under a contestant and rises with her by 0.25 per place, so rank p's pedestal
                reaches 0.25 p + 0.1 below its top, which sits just above the floor;
  "Sky"         the map's sky: the engine's Sky (a gradient from the horizon to the zenith with
                soft clouds, its colours chosen for the city), and three nodes without a mesh
                whose invisible materials carry the look the scene sets: "Background" (the
                camera's background and fog colour), "Sun" (its forward is the light's
                direction, its colour the light's, its scale's x the intensity) and "Ambient"
                (the ambient light colour);
and decorations: a stage with a screen at the far end, arches, lamps, a skyline and a landmark,
plants and stands. Every map keeps to about 40 mesh renderers.
Output is deterministic.
"""

import math

import item_shapes as s

LANES = (-0.8, -2.4, 0.8, 2.4)  # Podium_k's x: contestant k (0 the player, 1 to 3 the bots)
PODIUM_Z = 37.0
RUNWAY = {"x": 3.6, "z0": -8.0, "z1": 44.0}
START_Z = 3.2  # the start point; the first choosing line is at z = 5


def group(name, children, pos=(0, 0, 0), rot=None, active=True, tag=None):
    out = s.group(name, children, pos, rot)
    if not active:
        out["active"] = False
    if tag:
        out["tag"] = tag
    return out


def lit(colour, amount):
    return [round(c * amount, 4) for c in colour[:3]]


def part(name, mesh, colour, pos=(0, 0, 0), rot=None, scale=None, glow=0.0, children=()):
    p = s.part(name, mesh, colour, pos, rot, scale, emission=lit(colour, glow) if glow else None,
               children=children)
    p["components"][0]["castsBlobShadow"] = False
    return p


def marker(name, colour, pos=(0, 0, 0), rot=None, scale=None):
    """A node whose MeshRenderer draws nothing and only carries a colour."""
    node = s.transformed({"name": name, "children": [], "components": [{
        "type": "MeshRenderer",
        "material": {"name": name, "color": [round(c, 4) for c in colour[:3]] + [1.0],
                     "invisible": True}}]}, pos, rot, scale)
    return node


def rgb(hue, light, sat):
    return s.rgb(hue, light, sat)


# ---------------------------------------------------------------------------------------------
# Themes: (city, look). A sky is (zenith, middle, horizon, clouds), the clouds' alpha their cover:
# Paris a rosy dusk, Milan a clear warm noon, New York an indigo evening, Tokyo a blossom morning,
# London a bright overcast, Seoul a neon night.


THEMES = {
    "Paris": dict(hue=0.92, carpet=rgb(0.96, 0.72, 0.55), floor=rgb(0.08, 0.9, 0.25),
                  ground=rgb(0.3, 0.55, 0.35),
                  sky=([0.55, 0.62, 0.93], [0.94, 0.74, 0.87],
                       [1.0, 0.86, 0.78], [1.0, 0.94, 0.96, 0.45]),
                  sun=([1.0, 0.88, 0.78], 1.05, (38, -35, 0)), ambient=[0.55, 0.48, 0.56],
                  landmark="tower", plant="topiary", skyline="mansard"),
    "Milan": dict(hue=0.1, carpet=rgb(0.11, 0.62, 0.55), floor=rgb(0.1, 0.88, 0.2),
                  ground=rgb(0.09, 0.6, 0.35),
                  sky=([0.33, 0.6, 0.95], [0.62, 0.8, 0.98],
                       [1.0, 0.93, 0.78], [1.0, 1.0, 1.0, 0.35]),
                  sun=([1.0, 0.92, 0.75], 1.1, (45, 25, 0)), ambient=[0.55, 0.5, 0.45],
                  landmark="dome", plant="cypress", skyline="spires"),
    "New York": dict(hue=0.6, carpet=rgb(0.62, 0.28, 0.45), floor=rgb(0.62, 0.2, 0.2),
                     ground=rgb(0.62, 0.15, 0.1),
                     sky=([0.2, 0.23, 0.55], [0.46, 0.42, 0.78],
                          [0.95, 0.68, 0.78], [0.8, 0.72, 0.93, 0.35]),
                     sun=([0.75, 0.8, 1.0], 0.8, (55, 20, 0)), ambient=[0.38, 0.36, 0.52],
                     landmark="torch", plant="planter", skyline="towers"),
    "Tokyo": dict(hue=0.95, carpet=rgb(0.97, 0.75, 0.6), floor=rgb(0.0, 0.95, 0.1),
                  ground=rgb(0.3, 0.45, 0.25),
                  sky=([0.56, 0.76, 0.98], [0.97, 0.84, 0.92],
                       [1.0, 0.91, 0.9], [1.0, 0.97, 0.98, 0.4]),
                  sun=([1.0, 0.86, 0.9], 1.0, (40, -20, 0)), ambient=[0.55, 0.46, 0.55],
                  landmark="pagoda", plant="blossom", skyline="blocks"),
    "London": dict(hue=0.0, carpet=rgb(0.0, 0.4, 0.75), floor=rgb(0.6, 0.25, 0.1),
                   ground=rgb(0.3, 0.35, 0.2),
                   sky=([0.5, 0.62, 0.82], [0.73, 0.79, 0.9],
                        [0.92, 0.92, 0.95], [0.97, 0.97, 0.99, 0.65]),
                   sun=([0.9, 0.92, 1.0], 0.85, (50, 30, 0)), ambient=[0.5, 0.5, 0.55],
                   landmark="clock", plant="hedge", skyline="terraces"),
    "Seoul": dict(hue=0.78, carpet=rgb(0.8, 0.62, 0.55), floor=rgb(0.75, 0.12, 0.3),
                  ground=rgb(0.75, 0.12, 0.2),
                  sky=([0.19, 0.12, 0.4], [0.5, 0.26, 0.64],
                       [0.96, 0.56, 0.78], [0.66, 0.45, 0.8, 0.3]),
                  sun=([0.95, 0.8, 1.0], 0.85, (48, -25, 0)), ambient=[0.45, 0.38, 0.55],
                  landmark="tower_needle", plant="neon_tree", skyline="towers"),
}


# ---------------------------------------------------------------------------------------------
# Pieces


def runway(t):
    length = RUNWAY["z1"] - RUNWAY["z0"]
    mid = (RUNWAY["z1"] + RUNWAY["z0"]) / 2
    width = 2 * RUNWAY["x"]
    edge = rgb(t["hue"], 0.75, 0.9)
    children = [
        part("Carpet", s.box(width - 0.6, 0.01, length), t["carpet"], (0, 0.105, 0)),
        part("EdgeLight_L", s.box(0.08, 0.03, length), edge, (-RUNWAY["x"] + 0.12, 0.11, 0),
             glow=0.9),
        part("EdgeLight_R", s.box(0.08, 0.03, length), edge, (RUNWAY["x"] - 0.12, 0.11, 0),
             glow=0.9),
    ]
    surface = part("Runway", s.box(width, 0.2, length), t["floor"], (0, -0.1, mid),
                   children=children)
    surface["tag"] = "Map"
    return surface


def start_point():
    # Only where the game's trigger goes: a mark on the carpet would read as a spot to aim for.
    return group("StartPoint", [], (0, 0, START_Z))


def podium_lathe(rank):
    """Rank `rank`'s pedestal: its top just above the floor, reaching 0.25 rank + 0.1 below."""
    depth = 0.25 * rank + 0.1
    sides = (6, 8, 12, 40)[rank]
    top = 0.03
    profile = [(0.0, top), (0.38, top), (0.42, top - 0.03), (0.42, -0.06), (0.36, -0.1),
               (0.36, -depth), (0.0, -depth)]
    if rank == 3:  # the winner's has a crown-like rim
        profile = [(0.0, top), (0.36, top), (0.4, top + 0.04), (0.44, top),
                   (0.44, -0.06), (0.38, -0.1), (0.38, -depth), (0.0, -depth)]
    return s.lathe(profile, sides)


RANK_COLOURS = [[0.62, 0.58, 0.72, 1.0], [0.8, 0.5, 0.3, 1.0], [0.82, 0.85, 0.92, 1.0],
                [1.0, 0.8, 0.3, 1.0]]


def podiums():
    out = [part(f"Podium_{k}", s.lathe([(0.0, 0.03), (0.4, 0.03), (0.42, 0.0), (0.42, -0.1),
                                        (0.0, -0.1)], 24),
                [0.95, 0.93, 0.98, 1.0], (x, 0, PODIUM_Z)) for k, x in enumerate(LANES)]
    looks = [part(f"RankMesh_{p}", podium_lathe(p), RANK_COLOURS[p], glow=0.25 * p)
             for p in range(4)]
    return out + [group("PodiumLooks", looks, (0, 0, PODIUM_Z), active=False)]


def sky(t):
    """The engine's gradient sky with soft clouds (drawn behind everything, with no edge to see
    from any camera), and the look markers."""
    zenith, middle, horizon, clouds = t["sky"]
    light, intensity, direction = t["sun"]
    children = [marker("Background", horizon),
                marker("Sun", light, rot=direction, scale=(intensity, 1, 1)),
                marker("Ambient", t["ambient"])]
    out = group("Sky", children, (0, 0, 24))
    out["components"].append({"type": "Sky", "horizon": horizon, "middle": middle,
                              "zenith": zenith, "clouds": clouds})
    return out


def stage(t):
    wall = rgb(t["hue"], 0.3, 0.45)
    screen = rgb(t["hue"] + 0.5, 0.6, 0.9)
    crown = s.star(5, 0.9, 0.45)
    return group("Stage", [
        part("Backdrop", s.box(9.0, 4.6, 0.3), wall, (0, 2.2, 0.4)),
        part("Screen", s.box(5.0, 2.3, 0.06), screen, (0, 2.5, 0.22), glow=0.7),
        part("CrownSign", s.extrusion(crown, 0.12, 0.03), [1.0, 0.82, 0.35, 1.0],
             (0, 4.3, 0.2), glow=0.5),
    ], (0, 0, RUNWAY["z1"] + 0.5))


def arch(name, z, colour, height=3.6):
    path = [(-3.75 * math.cos(a), height * math.sin(a), 0.0)
            for a in (math.pi * i / 8 for i in range(9))]
    return part(name, s.tube(path, 0.09, sides=8, samples=4), colour, (0, 0, z), glow=0.35)


def lamp(name, x, z, colour, bulb):
    side = 1 if x > 0 else -1
    post = [(0, 0, 0), (0, 2.2, 0), (-side * 0.15, 2.6, 0), (-side * 0.45, 2.55, 0)]
    return part(name, s.tube(post, 0.05, sides=8, samples=4), colour, (x, 0, z),
                children=[part("Bulb", s.sphere(0.13, 12, 8), bulb, (-side * 0.45, 2.42, 0),
                               glow=1.0)])


def skyline_outline(kind, width, seed):
    """A city silhouette along x from 0 to `width`, its base at y = 0 (counter-clockwise)."""
    pts = [(width, 0.0), (0.0, 0.0)]
    x = 0.0
    k = seed
    while x < width:
        k = (k * 1103515245 + 12345) % 2147483648
        w = 1.6 + (k % 100) / 40.0
        h = {"towers": 6 + (k % 900) / 60.0, "spires": 3 + (k % 300) / 80.0,
             "mansard": 3.5 + (k % 200) / 100.0, "blocks": 4 + (k % 500) / 70.0,
             "terraces": 3 + (k % 160) / 80.0}[kind]
        w = min(w, width - x)
        if kind == "spires" and k % 3 == 0:
            pts += [(x, h), (x + w / 2, h + 2.5), (x + w, h)]
        elif kind == "mansard":
            pts += [(x, h), (x + 0.25 * w, h + 0.9), (x + 0.75 * w, h + 0.9), (x + w, h)]
        elif kind == "terraces" and k % 2 == 0:
            pts += [(x, h), (x + w / 2, h + 1.2), (x + w, h)]
        else:
            pts += [(x, h), (x + w, h)]
        x += w
    return pts


def skyline(t):
    """City silhouettes: one across the far end, beyond the stage, and one down each side."""
    near = rgb(t["hue"] + 0.55, 0.32, 0.3)
    far = rgb(t["hue"] + 0.55, 0.42, 0.25)
    return [
        part("Skyline_Far", s.extrusion(skyline_outline(t["skyline"], 70.0, 3), 1.5), far,
             (-35, 0, 64), glow=0.15),
        part("Skyline_L", s.extrusion(skyline_outline(t["skyline"], 40.0, 7), 1.5), near,
             (-13, 0, 15), rot=(0, -90, 0), glow=0.15),
        part("Skyline_R", s.extrusion(skyline_outline(t["skyline"], 40.0, 11), 1.5), near,
             (13, 0, 15), rot=(0, -90, 0), glow=0.15),
    ]


def landmark(t):
    kind = t["landmark"]
    metal = rgb(t["hue"] + 0.5, 0.35, 0.25)
    gold = [1.0, 0.82, 0.4, 1.0]
    pos = (-12, 0, 52)
    if kind == "tower":
        body = s.tube([(0, 0, 0), (0, 6, 0), (0, 12, 0), (0, 18, 0)], None, start=2.4, end=0.08,
                      sides=4)
        deck = part("Deck", s.torus(1.1, 0.15, 16, 4), metal, (0, 6.5, 0))
        return [part("Landmark", body, metal, pos, children=[deck])]
    if kind == "dome":
        body = s.lathe([(0.0, 9.0), (1.0, 8.6), (3.6, 5.8), (4.0, 4.0), (4.0, 0.0)], 28)
        spire = part("Spire", s.cone(0.3, 2.5, 8), gold, (0, 10.2, 0), glow=0.3)
        return [part("Landmark", body, rgb(t["hue"], 0.8, 0.3), pos, children=[spire])]
    if kind == "torch":
        body = s.lathe([(0.0, 14), (0.6, 13.5), (0.9, 11), (0.7, 10.5), (1.2, 4), (2.2, 0)], 16)
        flame = part("Flame", s.sphere(0.9, 12, 8), [1.0, 0.75, 0.3, 1.0], (0, 14.5, 0),
                     scale=(1, 1.4, 1), glow=1.0)
        return [part("Landmark", body, rgb(0.45, 0.5, 0.35), (12, 0, 54), children=[flame])]
    if kind == "pagoda":
        roofs = [(3.2 - 0.5 * i, 2.2 + 2.2 * i) for i in range(4)]
        profile = [(0.0, 11.5)]
        for r, y in reversed(roofs):
            profile += [(r * 0.55, y + 0.8), (r, y), (r * 0.6, y - 0.2)]
        profile += [(2.0, 0.0)]
        spire = part("Spire", s.cone(0.2, 2.5, 8), gold, (0, 12.2, 0), glow=0.3)
        return [part("Landmark", s.lathe(profile, 8), rgb(0.0, 0.45, 0.6), pos,
                     children=[spire])]
    if kind == "clock":
        body = s.box(2.4, 14, 2.4)
        face = part("ClockFace", s.cylinder(0.9, 0.1, 24), [1.0, 0.95, 0.8, 1.0],
                    (0, 4.2, -1.25), rot=(90, 0, 0), glow=0.6)
        roof = part("Roof", s.cone(1.8, 3.5, 4), metal, (0, 8.8, 0), rot=(0, 45, 0))
        return [part("Landmark", body, rgb(0.1, 0.45, 0.35), (12, 7, 54),
                     children=[face, roof])]
    # "tower_needle": a slim tower with a glowing pod
    body = s.tube([(0, 0, 0), (0, 8, 0), (0, 16, 0)], None, start=0.9, end=0.25, sides=8)
    pod = part("Pod", s.sphere(1.4, 16, 10), [0.95, 0.6, 1.0, 1.0], (0, 12, 0),
               scale=(1, 0.6, 1), glow=0.7)
    return [part("Landmark", body, metal, (12, 0, 54), children=[pod])]


def plant(t, name, pos):
    kind = t["plant"]
    green = rgb(0.33, 0.35, 0.5)
    if kind == "topiary":
        mesh = s.lathe([(0.0, 2.2), (0.5, 1.9), (0.6, 1.4), (0.25, 1.0), (0.12, 1.0),
                        (0.12, 0.0), (0.0, 0.0)], 16)
    elif kind == "cypress":
        mesh = s.lathe([(0.0, 4.5), (0.55, 2.5), (0.45, 0.6), (0.1, 0.5), (0.1, 0.0),
                        (0.0, 0.0)], 12)
    elif kind == "planter":
        mesh = s.lathe([(0.0, 1.6), (0.55, 1.35), (0.6, 0.9), (0.45, 0.7), (0.45, 0.0),
                        (0.0, 0.0)], 12)
    elif kind == "blossom":
        mesh = s.lathe([(0.0, 3.0), (0.9, 2.6), (1.1, 2.0), (0.6, 1.5), (0.12, 1.4),
                        (0.14, 0.0), (0.0, 0.0)], 14)
        green = [1.0, 0.74, 0.84, 1.0]
    elif kind == "hedge":
        return part(name, s.box(0.8, 1.0, 5.0), rgb(0.33, 0.28, 0.5), (pos[0], 0.5, pos[2]))
    else:  # neon_tree
        mesh = s.lathe([(0.0, 3.2), (0.7, 1.4), (0.1, 1.2), (0.1, 0.0), (0.0, 0.0)], 8)
        green = rgb(t["hue"] + 0.4, 0.6, 0.9)
        return part(name, mesh, green, pos, glow=0.6)
    return part(name, mesh, green, pos)


def stands(t):
    seat = rgb(t["hue"] + 0.5, 0.45, 0.35)
    return [part(f"Stand_{side}", s.box(2.5, 1.2, 30), seat, (sign * 6.2, 0.4, 18),
                 rot=(0, 0, sign * 12)) for side, sign in (("L", -1), ("R", 1))]


def confetti(t):
    return s.transformed({"name": "StageSparkles", "children": [], "components": [{
        "type": "ParticleSystem", "rateOverTime": 12, "startLifetime": [2.0, 3.0],
        "startSpeed": [0.1, 0.3], "startSize": [0.05, 0.1],
        "startColor": rgb(t["hue"] + 0.1, 0.75, 0.9), "shape": "box",
        "boxSize": [8.0, 0.1, 2.0], "gravityModifier": 0.01, "maxParticles": 60,
        "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]]}]}, (0, 4.5, PODIUM_Z + 3))


def map_children(city):
    t = THEMES[city]
    arch_colour = rgb(t["hue"] + 0.05, 0.7, 0.8)
    lamp_colour = rgb(t["hue"] + 0.5, 0.25, 0.2)
    bulb = rgb(t["hue"] + 0.12, 0.8, 1.0)
    deco = [arch(f"Arch_{i}", z, arch_colour) for i, z in enumerate((0.0, 20.0, 40.0))]
    deco += [lamp(f"Lamp_{i}", x, z, lamp_colour, bulb)
             for i, (x, z) in enumerate(((-4.3, 10.0), (4.3, 10.0), (-4.3, 30.0), (4.3, 30.0)))]
    deco += [plant(t, f"Plant_{i}", (x, 0, z))
             for i, (x, z) in enumerate(((-4.6, 2.0), (4.6, 2.0), (-4.6, 36.0), (4.6, 36.0)))]
    # The ground reaches past where distance fog turns everything to the sky's horizon colour
    # (90 units) and the camera's far plane, so no edge of it shows against the sky.
    ground = part("Ground", s.box(400, 0.1, 400), t["ground"], (0, -0.25, 20))
    return ([runway(t), ground, start_point(),
             group("LineEnd_0", [], (-3.4, 0, 5)), group("LineEnd_1", [], (3.4, 0, 5))]
            + podiums() + [sky(t), stage(t)] + skyline(t) + landmark(t)
            + [group("Decorations", deco + stands(t))] + [confetti(t)])


# ---------------------------------------------------------------------------------------------
# Slot signboards: a low sign with the slot's picture, placed by the level at
# (1.832, 0.3, 5.2 + 5 i), so the floor is 0.3 below the sign's origin.


def slot_icon(slot, colour):
    e = s.extrusion
    d = 0.03
    if slot == "FullDress":
        outline = [(-0.05, 0.13), (0.05, 0.13), (0.06, 0.03), (0.13, -0.13), (-0.13, -0.13),
                   (-0.06, 0.03)]
        return [("icon", e(outline, d, 0.006), (0, 0, 0))]
    if slot == "Shirt":
        outline = [(-0.05, 0.11), (0.05, 0.11), (0.14, 0.06), (0.12, 0.0), (0.08, 0.02),
                   (0.08, -0.12), (-0.08, -0.12), (-0.08, 0.02), (-0.12, 0.0), (-0.14, 0.06)]
        return [("icon", e(outline, d, 0.006), (0, 0, 0))]
    if slot == "Skirt":
        outline = [(-0.07, 0.09), (0.07, 0.09), (0.14, -0.1), (-0.14, -0.1)]
        return [("icon", e(outline, d, 0.006), (0, 0, 0))]
    if slot == "Hair":
        outline = [(0.0, 0.13), (0.09, 0.1), (0.12, 0.0), (0.13, -0.13), (0.07, -0.09),
                   (0.06, 0.0), (0.0, 0.05), (-0.06, 0.0), (-0.07, -0.09), (-0.13, -0.13),
                   (-0.12, 0.0), (-0.09, 0.1)]
        return [("icon", e(outline, d, 0.006), (0, 0, 0))]
    if slot == "Glass":
        return [("lens_left", e(s.ellipse(0.055, 0.045, 20), d, 0.006), (-0.07, 0, 0)),
                ("lens_right", e(s.ellipse(0.055, 0.045, 20), d, 0.006), (0.07, 0, 0)),
                ("bridge", s.box(0.05, 0.015, d), (0, 0.01, 0))]
    if slot == "Shoe":
        outline = [(-0.13, 0.1), (-0.09, 0.1), (-0.06, 0.02), (0.12, -0.06), (0.13, -0.1),
                   (-0.03, -0.1), (-0.1, -0.02), (-0.1, -0.1), (-0.13, -0.1)]
        return [("icon", e(outline, d, 0.004), (0, 0, 0))]
    if slot == "Hat":
        crown = [(-0.08, -0.05), (0.08, -0.05), (0.08, 0.11), (-0.08, 0.11)]
        return [("crown", e(crown, d, 0.006), (0, 0, 0)),
                ("brim", s.box(0.28, 0.03, d), (0, -0.065, 0))]
    if slot == "Neck":
        chain = [(-0.1, 0.11, 0), (-0.07, 0.0, 0), (0.0, -0.04, 0), (0.07, 0.0, 0),
                 (0.1, 0.11, 0)]
        return [("chain", s.tube(chain, 0.008, sides=6, samples=4), (0, 0, 0)),
                ("pendant", e(s.heart(0.05), d, 0.006), (0, -0.08, 0))]
    if slot == "Wing":
        wing = [(0.0, 0.0), (0.05, 0.1), (0.15, 0.13), (0.14, 0.05), (0.1, -0.03), (0.02, -0.08)]
        left = [(-x, y) for x, y in reversed(wing)]
        return [("wing_right", e(wing, d, 0.004), (0.01, 0, 0)),
                ("wing_left", e(left, d, 0.004), (-0.01, 0, 0))]
    # Effect: a sparkle
    return [("icon", e(s.star(4, 0.13, 0.04), d, 0.006), (0, 0, 0)),
            ("spark", e(s.star(4, 0.05, 0.015), d, 0.004), (0.11, 0.09, 0))]


def lable_children(slot, index):
    hue = (0.08 * index + 0.9) % 1.0
    board = rgb(hue, 0.9, 0.5)
    frame = rgb(hue, 0.45, 0.7)
    icon = rgb(hue, 0.35, 0.75)
    w, h, r = 0.56, 0.4, 0.06
    corners = []
    for cx, cy, start in ((w / 2 - r, h / 2 - r, 0), (-w / 2 + r, h / 2 - r, 90),
                          (-w / 2 + r, -h / 2 + r, 180), (w / 2 - r, -h / 2 + r, 270)):
        for k in range(4):
            a = math.radians(start + 30 * k)
            corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    big = [(x * 1.1, y * 1.14) for x, y in corners]
    icons = [part(name, mesh, icon, (1.3 * pos[0], 1.3 * pos[1], -0.03), scale=(1.3, 1.3, 1),
                  glow=0.15) for name, mesh, pos in slot_icon(slot, icon)]
    sign = group("Sign", [
        part("Frame", s.extrusion(big, 0.03, 0.008), frame, (0, 0, 0.01)),
        part("Board", s.extrusion(corners, 0.03, 0.008), board, (0, 0, -0.005), glow=0.2,
             children=icons),
    ], (0, 0.3, 0), rot=(0, 180, 0))  # the picture faces +Z, where the runway is seen from
    post = part("Post", s.cylinder(0.025, 0.42, 10), frame, (0, -0.1, -0.03))
    foot = part("Foot", s.cylinder(0.12, 0.03, 16), frame, (0, -0.285, -0.03))
    return [post, foot, sign]
