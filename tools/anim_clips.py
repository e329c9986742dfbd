"""The figure's animation clips and the animator controllers, for tools/gen_content.py.

Clips are keyed local transforms of the nodes of content/Anim/Character.prefab (see the clip
document in src/engine/anim/anim.h). The rig faces +Z; Euler degrees apply Z, then X, then Y.
A limb hangs along -Y, so a negative X turn swings it forwards and a positive one backwards; a
negative Z turn lifts the limb on the -X side (Arm_L, Leg_L) outwards, a positive Z turn the
one on the +X side. Hips rest 1.0 above the feet.

Walks are in place (the game moves the figure) and loop; their states scale by "Speed". Wins,
idles and the lose pose loop too; cute and dance play once on a layer of their own and hand
back to what runs below them.

Every controller, the body's and the items', has the same parameters and state names, so one
call from the game reaches them all:
  float "Speed"; triggers "WinTrigger", "LoseTrigger", "CuteTrigger", "DanceTrigger",
  "CustomizeShow", "CatWalk {n}"; bools "Idle 0", "Idle 1", "Lose 0", "Win {n}";
  states "Idle 0", "Idle 1", "Lose 0", "Win {n}", "CatWalk {n}".
"""

import json
import math

TAU = 2 * math.pi

PATHS = {
    "hips": "Hips",
    "spine": "Hips/Spine",
    "chest": "Hips/Spine/Chest",
    "neck": "Hips/Spine/Chest/Neck",
    "head": "Hips/Spine/Chest/Neck/Head",
    "arm_l": "Hips/Spine/Chest/Arm_L",
    "fore_l": "Hips/Spine/Chest/Arm_L/Forearm_L",
    "arm_r": "Hips/Spine/Chest/Arm_R",
    "fore_r": "Hips/Spine/Chest/Arm_R/Forearm_R",
    "leg_l": "Hips/Leg_L",
    "shin_l": "Hips/Leg_L/Shin_L",
    "leg_r": "Hips/Leg_R",
    "shin_r": "Hips/Leg_R/Shin_R",
}
BODY = list(PATHS)
UPPER = ["spine", "chest", "neck", "head", "arm_l", "fore_l", "arm_r", "fore_r"]
HIPS_REST = (0.0, 1.0, 0.0)

# Arms hang a little away from the body at rest.
STAND = {"arm_l": (0, 0, -6), "arm_r": (0, 0, 6), "fore_l": (-8, 0, 0), "fore_r": (-8, 0, 0)}


def r3(v):
    return round(v, 3) + 0.0


def s(p, k=1.0, shift=0.0):
    return math.sin(TAU * (k * p + shift))


def c(p, k=1.0, shift=0.0):
    return math.cos(TAU * (k * p + shift))


def pose(**parts):
    """A pose: the standing pose with `parts` (node key -> Euler degrees, "pos" -> hips offset)
    put over it."""
    out = dict(STAND)
    out.update(parts)
    return out


# ---------------------------------------------------------------------------------------------
# Clip documents


def clip_doc(name, length, loop, frames, nodes=BODY):
    """A clip from `frames`, a list of (time, pose); every node of `nodes` is keyed at every
    frame (rest where the pose leaves it out) and the hips' position where any pose moves it."""
    curves = []
    moves_hips = any("pos" in p for _, p in frames)
    for key in nodes:
        curve = {"node": PATHS[key]}
        if key == "hips" and moves_hips:
            curve["position"] = [
                [r3(t)] + [r3(HIPS_REST[i] + p.get("pos", (0, 0, 0))[i]) for i in range(3)]
                for t, p in frames]
        curve["rotation"] = [[r3(t)] + [r3(v) for v in p.get(key, (0, 0, 0))] for t, p in frames]
        curves.append(curve)
    return {"name": name, "length": r3(length), "loop": loop, "curves": curves}


def sampled(name, length, fn, keys=16, loop=True, nodes=BODY, steps=False):
    """A clip of `fn(phase) -> pose` sampled at `keys` even steps over one cycle (phase 0 to 1);
    `steps` holds each sample until the next one, for a jerky, mechanical look."""
    frames = []
    for k in range(keys + 1):
        p = k / keys
        if steps and k > 0:
            frames.append((p * length - 0.02, fn((k - 1) / keys)))
        frames.append((p * length, fn(p % 1.0 if loop else p)))
    return clip_doc(name, length, loop, frames, nodes)


def keyed(name, frames, loop=True, nodes=BODY):
    """A clip through the poses of `frames`, (time, pose) in order; a looping one returns to
    its first pose at its length."""
    length = frames[-1][0]
    if loop and frames[-1][1] is not frames[0][1]:
        raise ValueError(f"{name}: a looping clip ends on its first pose")
    return clip_doc(name, length, loop, frames, nodes)


# ---------------------------------------------------------------------------------------------
# Walks: one parametric cycle, each style its own numbers and touches


def walk_pose(p, w):
    sw, cw = s(p), c(p)
    stride, knee = w.get("stride", 24), w.get("knee", 30)
    bob, sway, twist = w.get("bob", 0.012), w.get("sway", 5), w.get("twist", 5)
    arm, spread, elbow = w.get("arm", 18), w.get("spread", 6), w.get("elbow", 12)
    cross, lean = w.get("cross", 0), w.get("lean", 0)
    lift = w.get("lift", 0)  # extra knee lift while a leg comes forward
    out = {
        "pos": (sway * 0.002 * sw, -bob + bob * c(p, 2), 0),
        "hips": (0, twist * sw, sway * sw),
        "spine": (lean, -twist * 0.6 * sw, -sway * 0.4 * sw),
        "chest": (0, -twist * 0.5 * sw, -sway * 0.5 * sw),
        "neck": (0, twist * 0.3 * sw, 0),
        "head": (w.get("head", 0) + w.get("nod", 0) * c(p, 2), twist * 0.5 * sw,
                 w.get("tilt", 0)),
        "leg_l": (-stride * sw - lift * max(0.0, cw) ** 2, -twist * sw, cross),
        "shin_l": (knee * max(0.0, cw) ** 1.5 + lift * 1.5 * max(0.0, cw) ** 2, 0, 0),
        "leg_r": (stride * sw - lift * max(0.0, -cw) ** 2, -twist * sw, -cross),
        "shin_r": (knee * max(0.0, -cw) ** 1.5 + lift * 1.5 * max(0.0, -cw) ** 2, 0, 0),
        "arm_l": (arm * sw, 0, -spread),
        "fore_l": (-elbow - w.get("pump", 0) * max(0.0, -sw), 0, 0),
        "arm_r": (-arm * sw, 0, spread),
        "fore_r": (-elbow - w.get("pump", 0) * max(0.0, sw), 0, 0),
    }
    for touch in w.get("touches", ()):
        out.update(touch(p))
    return out


def hand_on_hip(side):
    sign = -1 if side == "l" else 1
    return lambda p: {f"arm_{side}": (12, 0, sign * 48), f"fore_{side}": (-10, 0, -sign * 105)}


def wave_overhead(side, rate=3):
    sign = -1 if side == "l" else 1
    return lambda p: {f"arm_{side}": (-10, 0, sign * 155),
                      f"fore_{side}": (0, 0, sign * 25 * s(p, rate))}


def robot_arms(p):
    sw = s(p)
    return {"arm_l": (25 * sw, 0, -4), "fore_l": (-90, 0, 0), "arm_r": (-25 * sw, 0, 4),
            "fore_r": (-90, 0, 0), "head": (0, 20 * (1 if sw > 0 else -1), 0), "neck": (0, 0, 0)}


def ballet_arms(p):
    return {"arm_l": (-10, 0, -70 - 6 * s(p, 2)), "fore_l": (-15, 0, 25),
            "arm_r": (-10, 0, 70 + 6 * s(p, 2)), "fore_r": (-15, 0, -25), "head": (-8, 0, 0)}


def skip_hop(p):
    sw = s(p)
    return {"pos": (0, 0.07 * abs(sw) - 0.01, 0)}


def shoulder_roll(p):
    return {"chest": (4 * c(p, 2), 0, 9 * s(p))}


WALKS = [
    ("Classic Catwalk", 1.0, {"cross": 5, "sway": 7, "twist": 6, "head": -3}),
    ("Sassy Strut", 1.0, {"sway": 11, "twist": 10, "tilt": 6, "arm": 34, "spread": 10,
                          "touches": [hand_on_hip("l")]}),
    ("Runway Glide", 1.15, {"stride": 27, "knee": 22, "bob": 0.004, "arm": 7, "spread": 5,
                            "twist": 3, "sway": 3, "head": -6}),
    ("Bouncy Step", 0.8, {"stride": 26, "knee": 48, "bob": 0.045, "arm": 30, "elbow": 35,
                          "lift": 14, "nod": 5}),
    ("Diva Sway", 1.4, {"stride": 20, "sway": 9, "twist": 16, "arm": 26, "spread": 22,
                        "elbow": 25, "head": -9, "tilt": -4}),
    ("Power Walk", 0.8, {"stride": 34, "knee": 38, "arm": 42, "elbow": 85, "lean": 7,
                         "bob": 0.02, "twist": 9}),
    ("Skip Along", 0.9, {"stride": 18, "knee": 55, "lift": 30, "arm": 40, "spread": 20,
                         "elbow": 30, "bob": 0.0, "touches": [skip_hop]}),
    ("Robot Walk", 1.2, {"stride": 20, "knee": 0, "bob": 0.0, "sway": 0, "twist": 0,
                         "touches": [robot_arms]}),
    ("Hands on Hips", 1.05, {"cross": 7, "sway": 12, "twist": 7, "head": -5,
                             "touches": [hand_on_hip("l"), hand_on_hip("r")]}),
    ("Tiptoe Ballerina", 0.6, {"stride": 12, "knee": 14, "bob": 0.008, "sway": 2, "twist": 2,
                               "touches": [ballet_arms]}),
    ("Cowgirl Swagger", 1.3, {"stride": 22, "cross": -8, "sway": 4, "twist": 12, "arm": 10,
                              "spread": 16, "elbow": 40, "touches": [shoulder_roll]}),
    ("Happy Wave", 0.95, {"stride": 24, "sway": 6, "twist": 6, "arm": 22, "nod": 4,
                          "touches": [wave_overhead("r")]}),
]


def walk_clip(index):
    title, length, style = WALKS[index]
    robot = title.startswith("Robot")
    return sampled(f"CatWalk {index}", length, lambda p: walk_pose(p, style),
                   keys=8 if robot else 16, steps=robot)


# ---------------------------------------------------------------------------------------------
# Wins: short choreographies, each returning to where it starts so it can loop


def arms_up(spread=150, bend=-15):
    return {"arm_l": (0, 0, -spread), "fore_l": (bend, 0, 0), "arm_r": (0, 0, spread),
            "fore_r": (bend, 0, 0)}


def win_blow_kiss():
    rest = pose(head=(0, 0, 4))
    lips = pose(arm_r=(-60, 0, 30), fore_r=(-120, 0, 0), head=(-5, 0, 6), spine=(3, 0, 0))
    blow = pose(arm_r=(-95, 0, 15), fore_r=(-10, 0, 0), head=(-8, 0, -4), spine=(-4, 0, 0),
                leg_l=(-6, 0, 0), shin_l=(35, 0, 0), pos=(0, -0.01, 0))
    return [(0, rest), (0.4, lips), (0.8, lips), (1.1, blow), (1.6, blow), (2.0, rest)]


def win_spin():
    def fn(p):
        spin = 360 * min(1.0, p / 0.6)
        up = arms_up(160, -20)
        return pose(hips=(0, spin, 0), **up, head=(-10, 0, 0),
                    leg_l=(0, 0, 4), leg_r=(-8, 0, 0), shin_r=(25, 0, 0),
                    pos=(0, 0.02 * s(p, 2), 0))
    return fn


def win_victory():
    low = pose(arm_l=(0, 0, -140), fore_l=(-30, 0, 0), arm_r=(0, 0, 140), fore_r=(-30, 0, 0),
               leg_l=(-8, 0, 0), shin_l=(15, 0, 0), leg_r=(-8, 0, 0), shin_r=(15, 0, 0),
               pos=(0, -0.04, 0), head=(5, 0, 0))
    high = pose(arm_l=(0, 0, -165), fore_l=(0, 0, 0), arm_r=(0, 0, 165), fore_r=(0, 0, 0),
                head=(-15, 0, 0), spine=(-6, 0, 0), pos=(0, 0.04, 0))
    return [(0, low), (0.35, high), (0.7, low), (1.05, high), (1.6, high), (1.9, low)]


def win_hair_flip():
    start = pose(hips=(0, 0, -6))
    flick = pose(head=(-25, 30, -12), arm_r=(-40, 0, 120), fore_r=(-70, 0, 0),
                 hips=(0, -10, 8), spine=(-6, 0, 0), leg_r=(-12, 0, 0), shin_r=(30, 0, 0))
    hold = pose(head=(-5, -15, 6), arm_r=(0, 0, 40), fore_r=(-100, 0, -60), hips=(0, -5, 10),
                arm_l=(12, 0, -48), fore_l=(-10, 0, 105))
    return [(0, start), (0.5, flick), (0.8, hold), (1.7, hold), (2.1, start)]


def win_curtsy():
    up = pose(arm_l=(0, 0, -30), arm_r=(0, 0, 30))
    down = pose(arm_l=(-15, 0, -45), fore_l=(0, 0, 20), arm_r=(-15, 0, 45), fore_r=(0, 0, -20),
                leg_r=(25, 0, 10), shin_r=(40, 0, 0), leg_l=(-15, 0, 0), shin_l=(40, 0, 0),
                spine=(15, 0, 0), head=(20, 0, 0), pos=(0, -0.12, 0))
    return [(0, up), (0.6, down), (1.4, down), (2.0, up), (2.4, up)]


def win_crown_dance():
    def fn(p):
        side = s(p, 2)
        return pose(**arms_up(135 + 15 * side, -30), hips=(0, 0, 10 * side),
                    spine=(0, 0, -8 * side), head=(0, 15 * side, 8 * side),
                    leg_l=(-10 * max(0.0, side), 0, -6), shin_l=(25 * max(0.0, side), 0, 0),
                    leg_r=(-10 * max(0.0, -side), 0, 6), shin_r=(25 * max(0.0, -side), 0, 0),
                    pos=(0.05 * side, -0.02 * abs(side), 0))
    return fn


def win_jump():
    crouch = pose(leg_l=(-40, 0, 0), shin_l=(70, 0, 0), leg_r=(-40, 0, 0), shin_r=(70, 0, 0),
                  spine=(20, 0, 0), arm_l=(30, 0, -20), arm_r=(30, 0, 20), pos=(0, -0.16, 0))
    air = pose(**arms_up(165, 0), leg_l=(-30, 0, -10), shin_l=(80, 0, 0), leg_r=(-30, 0, 10),
               shin_r=(80, 0, 0), head=(-20, 0, 0), pos=(0, 0.3, 0))
    land = pose(**arms_up(120, -20), pos=(0, -0.03, 0))
    stand = pose()
    return [(0, stand), (0.3, crouch), (0.55, air), (0.8, land), (1.1, stand), (1.4, stand)]


def win_wave():
    def fn(p):
        return pose(arm_r=(-15, 0, 150), fore_r=(0, 0, 30 * s(p, 3)), head=(-5, -10, 6),
                    arm_l=(12, 0, -48), fore_l=(-10, 0, 105), hips=(0, 8, -5),
                    leg_l=(-10, 0, -4), shin_l=(20, 0, 0), pos=(0, -0.01, 0))
    return fn


def win_bow():
    up = pose()
    bow = pose(spine=(50, 0, 0), chest=(10, 0, 0), head=(15, 0, 0), arm_r=(-60, 0, 40),
               fore_r=(-80, 0, -50), arm_l=(40, 0, -35), fore_l=(-20, 0, 0),
               leg_r=(8, 0, 0), shin_r=(10, 0, 0), pos=(0, -0.03, -0.04))
    return [(0, up), (0.6, bow), (1.4, bow), (2.0, up), (2.3, up)]


def win_clap():
    def fn(p):
        closed = (1 + c(p, 4)) / 2  # 4 claps a cycle
        return pose(arm_l=(-70, 0, -30 + 22 * closed), fore_l=(-40, 0, 25 + 25 * closed),
                    arm_r=(-70, 0, 30 - 22 * closed), fore_r=(-40, 0, -25 - 25 * closed),
                    head=(-8 + 4 * c(p, 4), 0, 0), pos=(0, 0.02 * s(p, 2), 0),
                    leg_l=(-6 * max(0.0, s(p, 2)), 0, 0), shin_l=(14 * max(0.0, s(p, 2)), 0, 0))
    return fn


def win_superstar():
    start = pose()
    sky = pose(arm_r=(-20, 0, 170), fore_r=(0, 0, 0), arm_l=(0, 0, -35), fore_l=(-20, 0, 0),
               hips=(0, -15, 10), head=(-25, -10, 0), leg_l=(-20, 0, -12), shin_l=(10, 0, 0))
    point = pose(arm_r=(-85, -10, 20), fore_r=(0, 0, 0), arm_l=(12, 0, -48), fore_l=(-10, 0, 105),
                 hips=(0, 15, -8), head=(0, 10, 0), leg_r=(-15, 0, 8), shin_r=(25, 0, 0))
    return [(0, start), (0.35, sky), (0.9, sky), (1.25, point), (1.9, point), (2.2, start)]


def win_shimmy():
    def fn(p):
        shake = s(p, 8)
        return pose(chest=(0, 12 * shake, 0), spine=(8, 0, 0),
                    arm_l=(-20, 0, -50), fore_l=(-60, 0, 0), arm_r=(-20, 0, 50),
                    fore_r=(-60, 0, 0), leg_l=(-20, 0, -6), shin_l=(35, 0, 0), leg_r=(-20, 0, 6),
                    shin_r=(35, 0, 0), head=(-10, 0, 6 * s(p, 2)),
                    pos=(0, -0.06 + 0.02 * s(p, 4), 0))
    return fn


WINS = [
    ("Blow a Kiss", win_blow_kiss), ("Spin Twirl", win_spin), ("Victory Pose", win_victory),
    ("Hair Flip", win_hair_flip), ("Royal Curtsy", win_curtsy), ("Crown Dance", win_crown_dance),
    ("Jump for Joy", win_jump), ("Wave to Fans", win_wave), ("Deep Bow", win_bow),
    ("Clap Cheer", win_clap), ("Superstar Point", win_superstar), ("Shimmy Shake", win_shimmy),
]
WIN_LENGTHS = {"Spin Twirl": 1.6, "Crown Dance": 1.6, "Wave to Fans": 1.5, "Clap Cheer": 1.6,
               "Shimmy Shake": 1.6}


def win_clip(index):
    title, make = WINS[index]
    made = make()
    name = f"Win {index}"
    if callable(made):
        return sampled(name, WIN_LENGTHS[title], made, keys=24)
    frames = made
    return keyed(name, frames[:-1] + [(frames[-1][0], frames[0][1])])


# ---------------------------------------------------------------------------------------------
# Idles, the lost pose, and the two one-shot gestures


def idle_0(p):
    breath = s(p)
    return pose(chest=(-2 * breath, 0, 0), head=(2 * c(p), 4 * s(p, 1, 0.2), 0),
                arm_l=(2 * breath, 0, -7), arm_r=(-2 * breath, 0, 7), hips=(0, 0, 1.5 * breath),
                pos=(0, 0.004 * breath, 0))


def idle_1(p):
    look = s(p)
    return pose(hips=(0, 6, 7), spine=(0, -4, -5), arm_l=(12, 0, -48), fore_l=(-10, 0, 105),
                arm_r=(3 * look, 0, 8), head=(-3, 25 * look, -4),
                leg_r=(-8, 0, 6), shin_r=(18, 0, 0), leg_l=(0, 0, -2), pos=(0.02, -0.006, 0))


def lose_0(p):
    sob = s(p, 2)
    return pose(spine=(18, 0, 0), chest=(8, 0, 0), neck=(15, 0, 0),
                head=(25 + 3 * sob, 12 * s(p), 0), arm_l=(-10, 0, -2), fore_l=(-25, 0, 0),
                arm_r=(-10, 0, 2), fore_r=(-25, 0, 0), leg_l=(-6, 0, 0), shin_l=(12, 0, 0),
                leg_r=(-6, 0, 0), shin_r=(12, 0, 0), pos=(0, -0.03 + 0.005 * sob, 0))


def cute_frames():
    # Hands to the cheeks, a head tilt and a little kick of one heel.
    base = {"spine": (0, 0, 0), "chest": (0, 0, 0), "neck": (0, 0, 0), "head": (0, 0, 0),
            **STAND}
    cheeks = {"spine": (4, 0, 0), "chest": (0, 0, 0), "neck": (0, 0, 0), "head": (-5, 0, 14),
              "arm_l": (-35, 0, -28), "fore_l": (-135, 0, 25), "arm_r": (-35, 0, 28),
              "fore_r": (-135, 0, -25)}
    tilt = dict(cheeks, head=(-5, 0, -14), spine=(4, 0, 0))
    return [(0, base), (0.3, cheeks), (0.7, tilt), (1.1, cheeks), (1.5, base)]


def dance_pose(p):
    beat = s(p, 4)
    side = s(p, 2)
    return pose(hips=(0, 20 * side, 8 * beat), spine=(0, -10 * side, -6 * beat),
                head=(-6, 10 * side, 10 * beat),
                arm_l=(-40 + 40 * max(0.0, side), 0, -60 - 40 * max(0.0, -side)),
                fore_l=(-70, 0, 0),
                arm_r=(-40 + 40 * max(0.0, -side), 0, 60 + 40 * max(0.0, side)),
                fore_r=(-70, 0, 0),
                leg_l=(-18 * max(0.0, beat), 0, -6), shin_l=(35 * max(0.0, beat), 0, 0),
                leg_r=(-18 * max(0.0, -beat), 0, 6), shin_r=(35 * max(0.0, -beat), 0, 0),
                pos=(0.04 * side, -0.03 + 0.03 * abs(beat), 0))


def cute_clip():
    return keyed("Cute", cute_frames(), loop=False, nodes=UPPER)


def dance_clip():
    # Two bars, then it settles back into the standing pose.
    def fn(p):
        settle = min(1.0, max(0.0, (1.0 - p) / 0.1))
        full = dance_pose(p * 2)
        if settle >= 1:
            return full
        rest = pose()
        return {k: tuple(settle * a + (1 - settle) * b
                         for a, b in zip(full.get(k, (0, 0, 0)), rest.get(k, (0, 0, 0))))
                for k in set(full) | set(rest)}
    return sampled("Dance", 3.2, fn, keys=40, loop=False)


def body_clips():
    """(address, clip document) of every clip the body controller plays."""
    clips = [(f"Anim/Clips/CatWalk_{i}.clip.json", walk_clip(i)) for i in range(len(WALKS))]
    clips += [(f"Anim/Clips/Win_{i}.clip.json", win_clip(i)) for i in range(len(WINS))]
    clips += [
        ("Anim/Clips/Idle_0.clip.json", sampled("Idle 0", 3.0, idle_0, keys=12)),
        ("Anim/Clips/Idle_1.clip.json", sampled("Idle 1", 4.0, idle_1, keys=12)),
        ("Anim/Clips/Lose_0.clip.json", sampled("Lose 0", 2.4, lose_0, keys=12)),
        ("Anim/Clips/Cute.clip.json", cute_clip()),
        ("Anim/Clips/Dance.clip.json", dance_clip()),
    ]
    return clips


# ---------------------------------------------------------------------------------------------
# Controllers


def parameters(walks, wins):
    out = [{"name": "Speed", "type": "float", "default": 1}]
    out += [{"name": n, "type": "trigger"} for n in
            ("WinTrigger", "LoseTrigger", "CuteTrigger", "DanceTrigger", "CustomizeShow")]
    out += [{"name": f"CatWalk {i}", "type": "trigger"} for i in range(walks)]
    out += [{"name": n, "type": "bool"} for n in ("Idle 0", "Idle 1", "Lose 0")]
    out += [{"name": f"Win {i}", "type": "bool"} for i in range(wins)]
    return out


def cond(parameter, mode="if", threshold=None):
    out = {"parameter": parameter, "mode": mode}
    if threshold is not None:
        out["threshold"] = threshold
    return out


def base_layer(walks, wins, clip_of, extra_states=(), extra_any=()):
    """The states every controller has, playing `clip_of(state name)`:
    - "Idle 0" (the start) moves on to "Idle 1" while that bool is set, and back;
    - "CatWalk {n}" starts on its trigger from anywhere and runs at "Speed"; a speed below
      0.05 goes back to the idle whose bool is set;
    - "WinTrigger" plays the highest "Win {n}" whose bool is set ("Win 0" when none is);
      "CustomizeShow" lets a win go back to idle at the end of its round;
    - "LoseTrigger" plays "Lose 0"."""
    stop = [cond("Speed", "less", 0.05)]
    to_idle = [{"to": "Idle 1", "duration": 0.3, "conditions": stop + [cond("Idle 1")]},
               {"to": "Idle 0", "duration": 0.3, "conditions": stop}]
    states = [
        {"name": "Idle 0", "clip": clip_of("Idle 0"),
         "transitions": [{"to": "Idle 1", "duration": 0.4, "conditions": [cond("Idle 1")]}]},
        {"name": "Idle 1", "clip": clip_of("Idle 1"),
         "transitions": [{"to": "Idle 0", "duration": 0.4,
                          "conditions": [cond("Idle 1", "ifNot")]}]},
        {"name": "Lose 0", "clip": clip_of("Lose 0")},
    ]
    states += [{"name": f"CatWalk {i}", "clip": clip_of(f"CatWalk {i}"),
                "speedParameter": "Speed", "transitions": to_idle} for i in range(walks)]
    back = {"to": "Idle 0", "duration": 0.3, "exitTime": 0.95,
            "conditions": [cond("CustomizeShow")]}
    states += [{"name": f"Win {i}", "clip": clip_of(f"Win {i}"), "transitions": [back]}
               for i in range(wins)]
    states += list(extra_states)
    any_state = [{"to": f"CatWalk {i}", "duration": 0.2, "canTransitionToSelf": True,
                  "conditions": [cond(f"CatWalk {i}")]} for i in range(walks)]
    any_state += [{"to": f"Win {i}", "duration": 0.25, "canTransitionToSelf": True,
                   "conditions": [cond("WinTrigger"), cond(f"Win {i}")]}
                  for i in range(wins - 1, 0, -1)]
    any_state += [{"to": "Win 0", "duration": 0.25, "canTransitionToSelf": True,
                   "conditions": [cond("WinTrigger")]},
                  {"to": "Lose 0", "duration": 0.3, "canTransitionToSelf": True,
                   "conditions": [cond("LoseTrigger")]}]
    any_state += list(extra_any)
    return {"name": "Base", "defaultState": "Idle 0", "states": states,
            "anyStateTransitions": any_state}


def body_controller(walks, wins):
    """The figure's controller. Beside the shared states it has "Walk" (the first walk while
    the bool "Walking" is set: the stand-alone demo's stroll) and a "Gesture" layer whose "Cute"
    and "Dance" play once over whatever the body is doing and fade back."""
    def clip_of(state):
        return "Anim/Clips/" + state.replace(" ", "_") + ".clip.json"

    walk = {"name": "Walk", "clip": clip_of("CatWalk 0"), "speedParameter": "Speed",
            "transitions": [{"to": "Idle 0", "duration": 0.2,
                             "conditions": [cond("Walking", "ifNot")]}]}
    base = base_layer(walks, wins, clip_of, extra_states=[walk])
    base["states"][0]["transitions"].append(
        {"to": "Walk", "duration": 0.2, "conditions": [cond("Walking")]})
    done = {"to": "None", "duration": 0.3, "exitTime": 1}
    gesture = {
        "name": "Gesture", "defaultState": "None",
        "states": [{"name": "None"},
                   {"name": "Cute", "clip": "Anim/Clips/Cute.clip.json", "transitions": [done]},
                   {"name": "Dance", "clip": "Anim/Clips/Dance.clip.json",
                    "transitions": [done]}],
        "anyStateTransitions": [
            {"to": "Cute", "duration": 0.2, "canTransitionToSelf": True,
             "conditions": [cond("CuteTrigger")]},
            {"to": "Dance", "duration": 0.3, "canTransitionToSelf": True,
             "conditions": [cond("DanceTrigger")]}],
    }
    params = parameters(walks, wins) + [{"name": "Walking", "type": "bool"}]
    return {"name": "Character", "parameters": params, "layers": [base, gesture]}


def item_controller(name, walks, wins, clips):
    """An item's controller: the shared names, each state playing one of the item's own clips
    ("walk", "idle", "win", "lose" in `clips`, clip documents of the item's nodes)."""
    kind = {"Idle 0": "idle", "Idle 1": "idle", "Lose 0": "lose"}

    def clip_of(state):
        return clips[kind.get(state, "walk" if state.startswith("CatWalk") else "win")]["name"]

    return {"name": name, "parameters": parameters(walks, wins),
            "clips": [clips[k] for k in ("walk", "idle", "win", "lose")],
            "layers": [base_layer(walks, wins, clip_of)]}


def flap_clips(left, right, rest_yaw):
    """Wing clips: each wing turns about the vertical axis from its rest yaw, the left one
    (`left`, the node path of the wing on -X) mirrored by the right."""
    def make(name, length, amplitude, droop=0.0, keys=8):
        frames = []
        for k in range(keys + 1):
            p = k / keys
            swing = rest_yaw + amplitude * (0.5 - 0.5 * c(p))
            frames.append((p * length, swing))
        curves = []
        for node, sign in ((left, 1), (right, -1)):
            curves.append({"node": node, "rotation": [
                [r3(t), r3(droop), r3(sign * yaw), r3(-sign * droop * 0.5)] for t, yaw in frames]})
        return {"name": name, "length": r3(length), "loop": True, "curves": curves}

    return {"walk": make("flap_walk", 0.5, 30), "idle": make("flap_idle", 1.6, 10),
            "win": make("flap_win", 0.3, 40), "lose": make("flap_lose", 2.4, 6, droop=25)}


def sway_clips(node):
    """Clips of a hanging piece (a cape, a train) swinging about its top edge."""
    def make(name, length, lift, amplitude, side, keys=8):
        frames = []
        for k in range(keys + 1):
            p = k / keys
            frames.append([r3(p * length), r3(lift + amplitude * s(p)), 0.0,
                           r3(side * s(p, 1, 0.25))])
        return {"name": name, "length": r3(length), "loop": True,
                "curves": [{"node": node, "rotation": frames}]}

    return {"walk": make("sway_walk", 0.5, 10, 6, 3), "idle": make("sway_idle", 2.4, 2, 2, 1),
            "win": make("sway_win", 0.8, 16, 10, 6), "lose": make("sway_lose", 3.0, -2, 1, 0)}


# ---------------------------------------------------------------------------------------------
# Writing


def clip_text(doc):
    """A clip document with each curve on a line of its own per channel."""
    lines = ["{", f'  "name": {json.dumps(doc["name"])},', f'  "length": {doc["length"]},',
             f'  "loop": {json.dumps(doc["loop"])},', '  "curves": [']
    curves = []
    for curve in doc["curves"]:
        parts = [f'"node": {json.dumps(curve["node"])}']
        for channel in ("position", "rotation", "scale"):
            if channel in curve:
                parts.append(f'"{channel}": ' + json.dumps(curve[channel], separators=(",", ":")))
        curves.append("    {" + ",\n     ".join(parts) + "}")
    lines.append(",\n".join(curves))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def controller_text(doc):
    """A controller document with one line per parameter, state and transition."""
    def one(value):
        return json.dumps(value, separators=(", ", ": "), ensure_ascii=False)

    out = ["{", f'  "name": {one(doc["name"])},', '  "parameters": [']
    out.append(",\n".join("    " + one(p) for p in doc["parameters"]))
    out.append("  ],")
    if "clips" in doc:
        out.append('  "clips": [')
        out.append(",\n".join("    " + one(c) for c in doc["clips"]))
        out.append("  ],")
    out.append('  "layers": [')
    layers = []
    for layer in doc["layers"]:
        head = f'"name": {one(layer["name"])}, "defaultState": {one(layer["defaultState"])}'
        body = ["    {" + head + ",",
                '     "states": [']
        body.append(",\n".join("       " + one(st) for st in layer["states"]))
        body.append("     ],")
        body.append('     "anyStateTransitions": [')
        body.append(",\n".join("       " + one(t) for t in layer["anyStateTransitions"]))
        body.append("     ]}")
        layers.append("\n".join(body))
    out.append(",\n".join(layers))
    out += ["  ]", "}"]
    return "\n".join(out) + "\n"
