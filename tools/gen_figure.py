#!/usr/bin/env python3
"""Writes the contestant figure template, content/Character/Contestant.prefab.

The rig is the one of content/Anim/Character.prefab (same bone names and rest pose; the model
faces +Z): Hips (1.0 above the feet) > Spine > Chest > Neck > Head, Chest > Arm_L > Forearm_L and
Arm_R > Forearm_R, Hips > Leg_L > Shin_L and Leg_R > Shin_R, with the body Animator on the root.
On it hang:
  - the outfit anchors "Anchor_0" .. "Anchor_9" (at their bone's origin, no rotation, unit scale);
  - the 13 body-region meshes named as the WhereInvisible values (Arm_L_1 .. Torso_2, Head),
    rounded lathes, capsules and spheres, each its own inline material so that it shows from
    the first frame: the shirt regions (arms, torso) in a plain top and the legs in leggings, so
    that a contestant is dressed before her model's materials arrive; hands and head in skin;
  - "Skin_*" meshes that take the skin material: a skin layer just inside each region (so a
    region an item hides or switches off leaves the body whole), the neck, ears, nose and feet;
  - "Face", for the face material: a band just outside the head that shows the model's face
    picture (eyes, brows, blush and smile, drawn by tools/gen_faces.py);
  - the effect anchors "BodyEffectHolder", "BlinkEffectHolder", "LeftFootEffectHolder" and
    "RightFootEffectHolder" (at the soles);
  - "OverheadAnchor" (where the name and icons float), "CameraHolder", and the particle effects
    "EquipParticle", "UpgradeEffect" and "SpawnEffect" (played on demand).

Usage: tools/gen_figure.py [--out content/Character/Contestant.prefab]
Output is deterministic.
"""

import argparse
import json
import math
import os

import item_shapes as s

SKIN = [0.99, 0.86, 0.74, 1.0]  # Materials/Skin/skin_01.mat
BASE_TOP = [0.96, 0.95, 0.97, 1.0]  # the base outfit, worn until the model's own
BASE_LEGGINGS = [0.36, 0.33, 0.46, 1.0]

DEPTH = 0.8  # the torso is flatter front to back than side to side
UNDER = 0.93  # how much thinner the skin layer is than its region


def node(name, pos=(0, 0, 0), children=(), components=(), rot=None, scale=None):
    return s.transformed({"name": name, "components": list(components),
                          "children": list(children)}, pos, rot, scale)


def skin_part(name, mesh, pos=(0, 0, 0), scale=None, shadow=False, colour=SKIN):
    renderer = {"type": "MeshRenderer", "mesh": mesh,
                "material": {"name": name, "color": colour}, "castsBlobShadow": shadow}
    return node(name, pos, components=[renderer], scale=scale)


def region(name, mesh, pos=(0, 0, 0), scale=None, shadow=False):
    """A body-region mesh and, just inside it, a skin layer ("Skin_<name>"). Clothes by material
    go on the region; when an item hides the region or switches it off (a full dress), the skin
    layer keeps the body whole under the item instead of leaving a hole."""
    sx, sy, sz = scale or (1, 1, 1)
    colour = (BASE_LEGGINGS if name.startswith("Leg_")
              else BASE_TOP if name.startswith(("Arm_", "Torso_")) else SKIN)
    return [skin_part(name, mesh, pos, scale, shadow, colour),
            skin_part(f"Skin_{name}", mesh, pos, (sx * UNDER, sy * 0.99, sz * UNDER))]


def capsule(radius, height, segments=16):
    return {"shape": "Capsule", "radius": s.r4(radius), "height": s.r4(height),
            "segments": segments, "rings": 6}


def anchor(index):
    return node(f"Anchor_{index}")


def particles(name, pos, colour, count=24, speed=(0.6, 1.4), size=(0.03, 0.07), radius=0.35,
              shape="sphere", gravity=-0.05):
    system = {"type": "ParticleSystem", "duration": 1.0, "looping": False, "playOnAwake": False,
              "startLifetime": [0.5, 0.9], "startSpeed": list(speed), "startSize": list(size),
              "startColor": colour, "gravityModifier": gravity, "rateOverTime": 0,
              "bursts": [{"time": 0, "count": count}], "shape": shape, "radius": radius,
              "simulationSpace": "world", "maxParticles": 200, "sizeOverLifetime": [1, 0.2],
              "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]]}
    return node(name, pos, components=[system])


def arm(side, x):
    """Upper arm (region _1), forearm (_2) and hand, hanging straight down."""
    forearm = node(f"Forearm_{side}", (0, -0.28, 0), [
        *region(f"Arm_{side}_2", capsule(0.038, 0.27), (0, -0.12, 0)),
        *region(f"Hand_{side}", s.sphere(0.042, 14, 8), (0, -0.265, 0.005),
                scale=(0.8, 1.15, 0.95)),
    ])
    return node(f"Arm_{side}", (x, 0.18, 0), [
        *region(f"Arm_{side}_1", capsule(0.046, 0.32), (0, -0.13, 0)),
        forearm,
    ])


def leg(side, x, foot_holder):
    """Thigh (region _1), shin (_2) with its shoe anchor(s), a foot and the sole's effect anchor."""
    shin_children = [
        *region(f"Leg_{side}_2", s.lathe([(0, 0.03), (0.052, 0.02), (0.058, -0.12),
                                            (0.04, -0.36), (0.035, -0.43), (0, -0.44)], 20),
                  shadow=True),
        skin_part(f"Skin_Foot_{side}", s.sphere(0.045, 14, 8), (0, -0.44, 0.03),
                  scale=(0.85, 0.6, 1.5)),
        node(foot_holder, (0, -0.47, 0)),
    ]
    shin_children += [anchor(4)] if side == "L" else [anchor(9)]
    return node(f"Leg_{side}", (x, -0.05, 0), [
        *region(f"Leg_{side}_1", s.lathe([(0, 0.04), (0.07, 0.02), (0.075, -0.12),
                                            (0.058, -0.42), (0, -0.46)], 20), shadow=True),
        node(f"Shin_{side}", (0, -0.45, 0), shin_children),
    ])


# The band the face picture covers (tools/gen_faces.py draws it for the same one): degrees
# around the head and of latitude, and its radius, just outside the head's 0.13.
FACE_SWEEP, FACE_TOP, FACE_BOTTOM = 110.0, 50.0, -50.0
FACE_RADIUS = 0.1312


def face_band():
    """The "Face" mesh: a lathe whose profile runs down the band from FACE_TOP to FACE_BOTTOM, so
    that the picture's rows run down the face and its columns across it; the sweep is turned to
    be centred on +Z."""
    steps = 12
    profile = []
    for i in range(steps + 1):
        up = math.radians(FACE_TOP - i * (FACE_TOP - FACE_BOTTOM) / steps)
        profile.append((FACE_RADIUS * math.cos(up), FACE_RADIUS * math.sin(up)))
    renderer = {"type": "MeshRenderer", "mesh": s.lathe(profile, 24, FACE_SWEEP),
                "material": {"name": "Face", "color": [1.0, 1.0, 1.0, 1.0],
                             "texture": "Materials/Face/face_base.png"}}
    return node("Face", (0, 0.1, 0), components=[renderer], rot=(0, FACE_SWEEP / 2 - 90, 0))


def head():
    face = [
        # "Face" takes the model's face material: a picture of eyes, brows, blush and smile
        # (tools/gen_faces.py) on a band of a sphere just outside the head, facing +Z.
        face_band(),
        skin_part("Skin_Nose", s.sphere(0.014, 10, 6), (0, 0.085, 0.128), (1, 0.8, 0.8)),
    ]
    return node("Head", (0, 0.1, 0), [
        skin_part("Head", s.sphere(0.13, 28, 18), (0, 0.1, 0)),
        *face,
        skin_part("Skin_Ear_L", s.sphere(0.024, 10, 6), (-0.127, 0.095, 0), (0.5, 1, 0.8)),
        skin_part("Skin_Ear_R", s.sphere(0.024, 10, 6), (0.127, 0.095, 0), (0.5, 1, 0.8)),
        anchor(2), anchor(3), anchor(5),
        node("BlinkEffectHolder", (0, 0.11, 0.1)),
    ])


def figure():
    chest = node("Chest", (0, 0.2, 0), [
        *region("Torso_1", s.lathe([(0, 0.232), (0.04, 0.23), (0.08, 0.222), (0.12, 0.206),
                                      (0.15, 0.186), (0.166, 0.16), (0.17, 0.125), (0.164, 0.08),
                                      (0.15, 0.03), (0.135, -0.03), (0.127, -0.08), (0.125, -0.13),
                                      (0, -0.13)], 32),
                  scale=(1, 1, DEPTH), shadow=True),
        node("Neck", (0, 0.22, 0), [
            skin_part("Skin_Neck", s.cylinder(0.045, 0.14, 16), (0, 0.03, 0)),
            anchor(6),
            head(),
        ]),
        arm("L", -0.2),
        arm("R", 0.2),
        anchor(7),
    ])
    hips = node("Hips", (0, 1.0, 0), [
        *region("Torso_2", s.lathe([(0, 0.2), (0.122, 0.2), (0.126, 0.14), (0.138, 0.07),
                                      (0.152, 0.01), (0.157, -0.04), (0.148, -0.08),
                                      (0.125, -0.115), (0.09, -0.135), (0.045, -0.143), (0, -0.145)],
                                     32),
                  scale=(1, 1, DEPTH), shadow=True),
        node("Spine", (0, 0.12, 0), [chest]),
        leg("L", -0.1, "LeftFootEffectHolder"),
        leg("R", 0.1, "RightFootEffectHolder"),
        anchor(0), anchor(1), anchor(8),
        node("BodyEffectHolder"),
    ])
    return {
        "name": "Contestant",
        "components": [{"type": "Animator", "controller": "Anim/Character.controller.json"}],
        "children": [
            hips,
            node("OverheadAnchor", (0, 1.95, 0)),
            node("CameraHolder"),
            particles("EquipParticle", (0, 1.0, 0), [1.0, 0.85, 0.95, 1.0]),
            particles("UpgradeEffect", (0, 0.9, 0), [1.0, 0.85, 0.35, 1.0], count=40,
                      speed=(0.8, 1.8), gravity=-0.1),
            particles("SpawnEffect", (0, 0.05, 0), [0.85, 0.7, 1.0, 1.0], count=36,
                      speed=(1.0, 2.0), radius=0.4, shape="cone"),
        ],
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "Character",
                                                      "Contestant.prefab"))
    args = parser.parse_args()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w") as f:
        json.dump(figure(), f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
