"""The cosmetic effects' particle prefabs, for tools/gen_content.py.

Each effect is a ParticleSystem on the prefab's root (see src/engine/particles/particles.h for
the fields), sometimes with a second system or a small glowing mesh below it:
  Body   worn on the hips ("BodyEffectHolder", 1.0 above the feet): loops around the figure;
  Blink  worn on the head ("BlinkEffectHolder"; the eyes are at y = 0.115, z = 0.13): loops;
  Foot   one under each sole: the game places it on the floor and calls Play at each step, so
         it is a short, non-looping puff that stays where it was made (world space).
Particles are camera-facing squares: effects differ by colour, size, motion and rhythm.
Output is deterministic.
"""

import item_shapes as s


def system(**fields):
    out = {"type": "ParticleSystem"}
    out.update(fields)
    return out


def node(name, components, children=(), pos=(0, 0, 0), rot=None):
    return s.transformed({"name": name, "children": list(children), "components": components},
                         pos, rot)


def fade(rgb, end=None):
    """Colour over a particle's life: full to `end` (the same hue by default), fading out."""
    return [[1, 1, 1, 1], list(end or rgb) + [0]]


def glow(name, mesh, colour, pos):
    return s.part(name, mesh, colour, pos, emission=[round(c * 0.8, 4) for c in colour[:3]])


# Body effects by id: name -> (root system, extra children).
def body_effects():
    gold, pink, red = [1.0, 0.85, 0.35, 1], [1.0, 0.55, 0.75, 1], [0.9, 0.15, 0.3, 1]
    white, blue, lilac = [1, 1, 1, 1], [0.55, 0.75, 1.0, 1], [0.8, 0.7, 1.0, 1]
    return [
        ("Sparkle Aura", system(rateOverTime=24, startLifetime=[0.6, 1.2], startSpeed=[0.05, 0.2],
                                startSize=[0.02, 0.05], startColor=gold, shape="sphere",
                                radius=0.5, gravityModifier=-0.01, maxParticles=120,
                                colorOverLifetime=fade([1, 1, 1])), []),
        ("Heart Cloud", system(rateOverTime=9, startLifetime=[1.4, 2.2], startSpeed=[0.1, 0.25],
                               startSize=[0.07, 0.11], startColor=pink, shape="box",
                               boxSize=[0.7, 0.1, 0.5], gravityModifier=-0.015, maxParticles=60,
                               sizeOverLifetime=[0.6, 1.2], colorOverLifetime=fade([1, 0.3, 0.5])),
         [glow("heart", s.extrusion(s.heart(0.05), 0.015, 0.004), pink, (0.3, 0.55, 0.05))]),
        ("Rose Petals", system(rateOverTime=14, startLifetime=[1.8, 2.6], startSpeed=[0.0, 0.08],
                               startSize=[0.04, 0.06], startColor=red, shape="box",
                               boxSize=[1.0, 0.05, 0.7], gravityModifier=0.01, maxParticles=80,
                               sizeOverLifetime=[1.0, 0.7],
                               colorOverLifetime=fade([0.6, 0.05, 0.2])),
         []),
        ("Star Dust", system(rateOverTime=40, startLifetime=[0.4, 0.8], startSpeed=[0.3, 0.6],
                             startSize=[0.012, 0.025], startColor=white, shape="sphere",
                             radius=0.3, gravityModifier=0.0, maxParticles=120,
                             colorOverLifetime=fade([0.6, 0.7, 1.0])), []),
        ("Butterflies", system(rateOverTime=5, startLifetime=[2.0, 3.0], startSpeed=[0.15, 0.3],
                               startSize=[0.06, 0.09], startColor=[1.0, 0.6, 0.2, 1],
                               shape="cone", angle=70, radius=0.4, gravityModifier=-0.005,
                               maxParticles=40, colorOverLifetime=fade([0.3, 0.5, 1.0])), []),
        ("Golden Glow", system(rateOverTime=6, startLifetime=[1.5, 2.0], startSpeed=[0.0, 0.05],
                               startSize=[0.3, 0.45], startColor=[1.0, 0.8, 0.3, 0.35],
                               shape="sphere", radius=0.15, gravityModifier=0.0, maxParticles=30,
                               sizeOverLifetime=[0.8, 1.3], colorOverLifetime=fade([1, 0.6, 0.2])),
         []),
        ("Snow Flurry", system(rateOverTime=26, startLifetime=[2.0, 3.0], startSpeed=[0.0, 0.05],
                               startSize=[0.025, 0.045], startColor=white, shape="box",
                               boxSize=[1.2, 0.05, 0.9], gravityModifier=0.006,
                               maxParticles=120, colorOverLifetime=fade([0.8, 0.9, 1.0])),
         []),
        ("Moon Halo", system(rateOverTime=18, startLifetime=[0.8, 1.4], startSpeed=[0.02, 0.08],
                             startSize=[0.02, 0.04], startColor=lilac, shape="sphere",
                             radius=0.25, gravityModifier=-0.01, maxParticles=60,
                             colorOverLifetime=fade([0.5, 0.6, 1.0])),
         [glow("halo", s.torus(0.16, 0.012, 32, 6), [0.85, 0.85, 1.0, 1], (0, 0.98, -0.02)),
          glow("crescent", s.extrusion(s.ellipse(0.05, 0.05, 16), 0.012), blue,
               (0.28, 0.7, 0.0))]),
    ]


def blink_effects():
    eyes = (0, 0.115, 0.14)  # between the eyes, just in front of the face
    white, gold, violet = [1, 1, 1, 1], [1.0, 0.85, 0.3, 1], [0.75, 0.5, 1.0, 1]
    return [
        ("Twinkle", system(rateOverTime=10, startLifetime=[0.3, 0.6], startSpeed=[0.02, 0.08],
                           startSize=[0.015, 0.03], startColor=white, shape="box",
                           boxSize=[0.16, 0.03, 0.02], maxParticles=30,
                           colorOverLifetime=fade([0.7, 0.8, 1.0]))),
        ("Wink Star", system(duration=1.5, rateOverTime=0, bursts=[{"time": 0.0, "count": 6}],
                             startLifetime=[0.4, 0.7], startSpeed=[0.15, 0.3],
                             startSize=[0.03, 0.05], startColor=gold, shape="sphere",
                             radius=0.02, maxParticles=20, colorOverLifetime=fade([1, 0.6, 0.1]))),
        ("Lash Glitter", system(rateOverTime=22, startLifetime=[0.3, 0.5], startSpeed=[0.0, 0.04],
                                startSize=[0.008, 0.016], startColor=violet, shape="box",
                                boxSize=[0.2, 0.02, 0.02], maxParticles=30,
                                colorOverLifetime=fade([1.0, 0.6, 1.0]))),
        ("Heart Eyes", system(rateOverTime=4, startLifetime=[0.8, 1.2], startSpeed=[0.08, 0.14],
                              startSize=[0.04, 0.06], startColor=[1.0, 0.35, 0.55, 1],
                              shape="cone", angle=20, radius=0.06, gravityModifier=-0.01,
                              maxParticles=12, colorOverLifetime=fade([1.0, 0.6, 0.8]))),
        ("Rainbow Flash", system(duration=2.0, rateOverTime=3, bursts=[{"time": 0.0, "count": 8}],
                                 startLifetime=[0.5, 0.9], startSpeed=[0.1, 0.25],
                                 startSize=[0.03, 0.05], startColor=[1.0, 0.3, 0.3, 1],
                                 shape="sphere", radius=0.05, maxParticles=24,
                                 colorOverLifetime=[[1, 1, 0.2, 1], [0.2, 0.4, 1.0, 0]])),
        ("Diamond Gleam", system(duration=2.5, rateOverTime=0, bursts=[{"time": 0.0, "count": 2},
                                                                       {"time": 1.2, "count": 2}],
                                 startLifetime=[0.5, 0.7], startSpeed=0.0,
                                 startSize=[0.07, 0.1], startColor=[0.8, 1.0, 1.0, 1],
                                 shape="box", boxSize=[0.14, 0.02, 0.01], maxParticles=8,
                                 sizeOverLifetime=[0.2, 1.2],
                                 colorOverLifetime=fade([0.5, 0.9, 1.0]))),
        ("Spark Burst", system(rateOverTime=16, startLifetime=[0.25, 0.45], startSpeed=[0.4, 0.7],
                               startSize=[0.01, 0.02], startColor=[1.0, 0.6, 0.2, 1],
                               shape="cone", angle=35, radius=0.05, gravityModifier=0.08,
                               maxParticles=30, colorOverLifetime=fade([1.0, 0.2, 0.0]))),
        ("Petal Flutter", system(rateOverTime=5, startLifetime=[1.0, 1.5], startSpeed=[0.02, 0.06],
                                 startSize=[0.03, 0.045], startColor=[1.0, 0.7, 0.8, 1],
                                 shape="box", boxSize=[0.24, 0.02, 0.05], gravityModifier=0.01,
                                 maxParticles=12, colorOverLifetime=fade([1.0, 0.5, 0.7]))),
    ], eyes


def foot_effects():
    def puff(colour, count, speed, size, life, end, gravity=0.0, shape="sphere", angle=25,
             radius=0.04):
        return system(duration=0.2, looping=False, playOnAwake=False, rateOverTime=0,
                      bursts=[{"time": 0.0, "count": count}], startLifetime=life,
                      startSpeed=speed, startSize=size, startColor=colour, shape=shape,
                      angle=angle, radius=radius, gravityModifier=gravity,
                      simulationSpace="world", maxParticles=count * 4,
                      colorOverLifetime=fade(end))

    return [
        ("Flower Steps", puff([1.0, 0.6, 0.8, 1], 8, [0.15, 0.3], [0.03, 0.05], [0.5, 0.8],
                              [1.0, 0.9, 0.3], gravity=0.02)),
        ("Glitter Trail", puff([1.0, 0.85, 0.35, 1], 12, [0.1, 0.4], [0.01, 0.025], [0.4, 0.9],
                               [1, 1, 1], shape="cone", angle=30)),
        ("Bubble Steps", puff([0.6, 0.85, 1.0, 0.8], 5, [0.1, 0.2], [0.05, 0.09], [0.8, 1.2],
                              [0.8, 0.95, 1.0], gravity=-0.02, shape="cone", angle=20)),
        ("Music Notes", puff([0.6, 0.4, 1.0, 1], 3, [0.25, 0.35], [0.05, 0.07], [0.7, 1.0],
                             [0.9, 0.5, 1.0], gravity=-0.01, shape="cone", angle=15)),
        ("Fire Steps", puff([1.0, 0.55, 0.1, 1], 10, [0.3, 0.6], [0.03, 0.06], [0.25, 0.45],
                            [0.9, 0.1, 0.0], gravity=-0.03, shape="cone", angle=12)),
        ("Crown Prints", puff([1.0, 0.8, 0.2, 1], 10, [0.25, 0.35], [0.02, 0.03], [0.3, 0.5],
                              [1.0, 0.95, 0.6], shape="cone", angle=85, radius=0.02)),
        ("Frost Steps", puff([0.8, 0.95, 1.0, 1], 9, [0.05, 0.2], [0.02, 0.04], [0.6, 1.0],
                             [0.5, 0.8, 1.0], gravity=0.01)),
        ("Star Prints", puff([1.0, 1.0, 0.5, 1], 6, [0.2, 0.4], [0.035, 0.05], [0.4, 0.6],
                             [1.0, 0.7, 0.2], shape="cone", angle=60)),
    ]


def effect_prefabs():
    """{type name: [(title, root node without its name), ...]} in id order."""
    out = {"Body": [], "Blink": [], "Foot": []}
    for title, root, extra in body_effects():
        out["Body"].append((title, {"components": [root], "children": extra}))
    blinks, eyes = blink_effects()
    for title, root in blinks:
        out["Blink"].append((title, {"components": [root], "children": [], "position": eyes}))
    for title, root in foot_effects():
        out["Foot"].append((title, {"components": [root], "children": []}))
    return out
