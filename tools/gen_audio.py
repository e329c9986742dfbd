#!/usr/bin/env python3
"""Makes Catwalk Crown's sounds as Ogg Vorbis, and the catalogue that names them.

The reaction words, the interface and game effects, and one music loop per runway map.

Usage: tools/gen_audio.py [--out CONTENT_DIR] [--jobs N]      (default: the repo's content/)

Writes, under CONTENT_DIR:
  Audio/Voice/<Word>.ogg     the reaction words (ClipName 10 to 24) spoken by espeak-ng in a
                             bright announcer's voice, trimmed, normalised, with a little room
  Audio/Sfx/<Name>.ogg       every other ClipName, synthesised here (mono, 0.1 to 2 s)
  Audio/Music/<city>.ogg     one loop per map, composed and mixed here (stereo, 16 to 30 s);
                             every note, echo and room tail that runs past the end of the loop
                             is folded back onto its start, so the loop joins without a seam
  Catalogue/AudioClips.json  clipList in ClipName order, bgAudioClips in map order; this tool
                             owns that file (tools/gen_content.py leaves it alone)
and removes every other file under Audio/. Then it decodes each file again and prints its
length, peak, RMS and size, and for a loop how far it jumps where it joins, as a fraction of
the step between neighbouring samples that only one in a thousand inside it exceeds. It fails
when a clip reaches full scale (peak 0.99), is nearly silent (RMS under 0.02), is too short or
too long, or a loop decodes to another length than it was made or jumps more than that step.

Needs the command-line programs espeak-ng and sox with its Ogg Vorbis format (Debian packages
espeak-ng, sox and libsox-fmt-all); they are needed only to remake the sounds, never to build
or play the game. The clip names and the maps come from tools/gen_content.py. Output is
deterministic: the synthesis uses fixed seeds and sox runs in its repeatable mode, so a rerun
writes the same bytes.
"""

import argparse
import array
import concurrent.futures
import functools
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from dataclasses import dataclass

# The clip names and the maps are gen_content's; importing it leaves no bytecode in tools/.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_content import CLIP_NAMES, MAPS  # noqa: E402

RATE = 22050  # every clip: speech, effects and music sit well below 11 kHz
SFX_QUALITY = 3  # Vorbis quality (-1 to 10) of effects and words
MUSIC_QUALITY = 3  # and of the music loops, which are most of the bytes
PEAK_LIMIT = 0.99  # a decoded clip at or above this is clipping
TWO_PI = 2 * math.pi

# ---------------------------------------------------------------------------------------------
# [SECTION] Tools


def require_tools():
    """Exits with the Debian packages to install when espeak-ng or sox (with Vorbis) is missing."""
    missing = [tool for tool in ("espeak-ng", "sox") if shutil.which(tool) is None]
    if not missing:
        formats = subprocess.run(["sox", "--help"], capture_output=True, text=True).stdout
        if "vorbis" not in formats.split("AUDIO FILE FORMATS:")[-1].split("\n")[0]:
            missing.append("sox's Ogg Vorbis format")
    if missing:
        sys.exit(f"gen_audio: {', '.join(missing)} not found. These sounds are made with "
                 "espeak-ng and sox; install them with:\n"
                 "  sudo apt-get install espeak-ng sox libsox-fmt-all")


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"gen_audio: {' '.join(command)} failed:\n{result.stderr}")
    return result


# ---------------------------------------------------------------------------------------------
# [SECTION] Oscillators, envelopes, noise and filters

TABLE_SIZE = 4096
TABLE_MASK = TABLE_SIZE - 1
SINE = [math.sin(TWO_PI * i / TABLE_SIZE) for i in range(TABLE_SIZE)]


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


@functools.lru_cache(maxsize=None)
def wavetable(partials):
    """One cycle of the sum of `partials` ((harmonic, amplitude), ...), peak 1."""
    cycle = [sum(a * SINE[(h * i) & TABLE_MASK] for h, a in partials) for i in range(TABLE_SIZE)]
    peak = max(abs(v) for v in cycle) or 1.0
    return [v / peak for v in cycle]


def band_limited(partials, freq):
    """The partials of a tone at `freq` that stay under the Nyquist frequency."""
    kept = tuple((h, a) for h, a in partials if h * freq < 0.45 * RATE)
    return kept or partials[:1]


@dataclass(frozen=True)
class Instrument:
    """A wavetable voice. It starts with the `bright` partials and settles to the `mellow` ones
    (the same when empty) with the time constant `mellowing`; its level rises over `attack`,
    falls towards `sustain` with the time constant `decay`, and fades over `release` after the
    note ends. `vibrato` is a depth in semitones that fades in after `vibrato_delay`; `detune`
    (cents) adds a second copy a little sharp, for a chorused tone."""
    bright: tuple
    mellow: tuple = ()
    mellowing: float = 0.2
    attack: float = 0.005
    decay: float = 0.4
    sustain: float = 0.0
    release: float = 0.08
    vibrato: float = 0.0
    vibrato_rate: float = 5.5
    vibrato_delay: float = 0.15
    detune: float = 0.0


@functools.lru_cache(maxsize=None)
def play(inst, freq, length, glide_to=0.0):
    """Samples of one note of `inst` held `length` seconds, then released. With `glide_to`
    the pitch slides there (exponentially) over the held part."""
    gate = max(1, int(length * RATE))
    count = gate + int(inst.release * RATE)
    bright = wavetable(band_limited(inst.bright, max(freq, glide_to)))
    mellow = wavetable(band_limited(inst.mellow, max(freq, glide_to))) if inst.mellow else bright
    out = [0.0] * count
    step = freq * TABLE_SIZE / RATE
    step_ratio = (glide_to / freq) ** (1 / gate) if glide_to else 1.0
    copy_ratio = 2 ** (inst.detune / 1200)
    attack = max(1, int(inst.attack * RATE))
    fall = math.exp(-1 / (inst.decay * RATE))
    settle = math.exp(-1 / (inst.mellowing * RATE))
    release = max(1, count - gate)
    vib_step = inst.vibrato_rate * TABLE_SIZE / RATE
    vib_depth = inst.vibrato * math.log(2) / 12
    vib_delay = int(inst.vibrato_delay * RATE)
    vib_ramp = 1 / (0.2 * RATE)
    phase = phase2 = vib_phase = 0.0
    above = 1.0  # envelope part above the sustain level
    shine = 1.0  # weight of the bright table
    sustain = inst.sustain
    for i in range(count):
        if i < attack:
            level = i / attack
        else:
            above *= fall
            level = sustain + (1 - sustain) * above
        if i >= gate:
            level *= 1 - (i - gate) / release
        shine *= settle
        rate = step
        if vib_depth and i > vib_delay:
            wobble = SINE[int(vib_phase) & TABLE_MASK] * min(1.0, (i - vib_delay) * vib_ramp)
            rate = step * (1 + vib_depth * wobble)
            vib_phase += vib_step
        k = int(phase) & TABLE_MASK
        value = mellow[k] + shine * (bright[k] - mellow[k])
        if inst.detune:
            k2 = int(phase2) & TABLE_MASK
            value = 0.5 * (value + mellow[k2] + shine * (bright[k2] - mellow[k2]))
            phase2 += rate * copy_ratio
        out[i] = level * value
        phase += rate
        if i < gate:
            step *= step_ratio
    return out


def bell(freq, length, partials):
    """A struck tone of inharmonic `partials` ((ratio, amplitude, decay seconds), ...)."""
    count = int(length * RATE)
    out = [0.0] * count
    attack = max(1, int(0.002 * RATE))  # the strike
    for ratio, amp, decay in partials:
        f = freq * ratio
        if f >= 0.45 * RATE:
            continue
        step = f * TABLE_SIZE / RATE
        fall = math.exp(-1 / (decay * RATE))
        level, phase = amp, 0.0
        for i in range(count):
            out[i] += level * min(1.0, i / attack) * SINE[int(phase) & TABLE_MASK]
            phase += step
            level *= fall
    # The tail ends at zero so a clip that stops here does not click.
    tail = min(count, int(0.02 * RATE))
    for i in range(tail):
        out[count - 1 - i] *= i / tail
    return out


def pluck(freq, length, rng, damping=0.996):
    """A plucked string (a noise burst circulating in a delay line the length of one period)."""
    count = int(length * RATE)
    delay = RATE / freq - 0.5  # the two-point average in the loop delays half a sample
    whole = int(delay)
    frac = delay - whole
    out = [0.0] * count
    for i in range(min(whole + 2, count)):
        out[i] = rng.uniform(-1, 1)
    # Soften the burst a little (a harsh start rings metallic) and ease its first millisecond in.
    for i in range(1, min(whole + 2, count)):
        out[i] = 0.5 * (out[i] + out[i - 1])
    ease = int(0.001 * RATE)
    for i in range(min(ease, count)):
        out[i] *= i / ease
    for i in range(whole + 2, count):
        a = 0.5 * (out[i - whole] + out[i - whole - 1])
        b = 0.5 * (out[i - whole - 1] + out[i - whole - 2])
        out[i] = damping * (a + frac * (b - a))
    return fade_out(out, 0.02)


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def svf(samples, cutoff, q=0.7, mode="band"):
    """State-variable filter (stable at any cutoff). `cutoff` is Hz or one Hz value per sample;
    `mode` is "low", "band" or "high"."""
    out = [0.0] * len(samples)
    k = 1 / q
    fixed = not isinstance(cutoff, list)
    ic1 = ic2 = 0.0
    g = math.tan(math.pi * min(cutoff, 0.45 * RATE) / RATE) if fixed else 0.0
    for i, x in enumerate(samples):
        if not fixed:
            g = math.tan(math.pi * min(cutoff[i], 0.45 * RATE) / RATE)
        a1 = 1 / (1 + g * (g + k))
        v3 = x - ic2
        v1 = a1 * ic1 + g * a1 * v3
        v2 = ic2 + g * a1 * ic1 + g * g * a1 * v3
        ic1 = 2 * v1 - ic1
        ic2 = 2 * v2 - ic2
        out[i] = v2 if mode == "low" else v1 if mode == "band" else x - k * v1 - v2
    return out


def shape(samples, attack, decay):
    """`samples` under a linear rise over `attack` s and an exponential fall (time constant
    `decay` s)."""
    rise = max(1, int(attack * RATE))
    fall = math.exp(-1 / (decay * RATE))
    level = 1.0
    out = [0.0] * len(samples)
    for i, x in enumerate(samples):
        if i >= rise:
            level *= fall
        out[i] = x * level * min(1.0, i / rise)
    return out


def fade_out(samples, seconds):
    tail = min(len(samples), int(seconds * RATE))
    for i in range(tail):
        samples[len(samples) - 1 - i] *= i / tail
    return samples


class Canvas:
    """A mono clip being built: sounds are added at times, and it grows to hold them."""

    def __init__(self):
        self.samples = []

    def add(self, sound, at, gain=1.0):
        start = int(at * RATE)
        if len(self.samples) < start + len(sound):
            self.samples.extend([0.0] * (start + len(sound) - len(self.samples)))
        for i, s in enumerate(sound):
            self.samples[start + i] += gain * s
        return self


def write_wav(path, channels, peak=0.9):
    """16-bit WAV of one or two equally long float channels, scaled so the loudest sample is
    `peak`, or as they are when `peak` is None."""
    loudest = max(max(abs(s) for s in ch) for ch in channels) or 1.0
    scale = (peak / loudest if peak else 1.0) * 32767
    frames = array.array("h", [0] * (len(channels[0]) * len(channels)))
    for c, ch in enumerate(channels):
        frames[c::len(channels)] = array.array("h", (int(round(s * scale)) for s in ch))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


# ---------------------------------------------------------------------------------------------
# [SECTION] Effects: one function per clip, each returning mono samples

BRASS = Instrument(bright=tuple((h, 1 / h ** 0.7) for h in range(1, 13)),
                   mellow=tuple((h, 1 / h ** 1.4) for h in range(1, 9)), mellowing=0.5,
                   attack=0.025, decay=0.5, sustain=0.75, release=0.12, vibrato=0.18,
                   vibrato_delay=0.25, detune=6)
MALLET = Instrument(bright=((1, 1.0), (4, 0.45), (10, 0.12)), mellow=((1, 1.0),),
                    mellowing=0.05, attack=0.002, decay=0.35, release=0.05)
SQUARE_BLIP = Instrument(bright=((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14)),
                         mellow=((1, 1.0), (3, 0.2)), mellowing=0.06, attack=0.003, decay=0.05,
                         release=0.02)
VOWEL_AH = Instrument(bright=((1, 0.5), (2, 1.0), (3, 0.8), (4, 0.35), (5, 0.15)),
                      mellow=((1, 0.6), (2, 0.7), (3, 0.3)), mellowing=0.5, attack=0.05,
                      decay=0.8, sustain=0.6, release=0.25, vibrato=0.25, vibrato_rate=5.0,
                      vibrato_delay=0.25)
PAD = Instrument(bright=((1, 1.0), (2, 0.25), (3, 0.1)), attack=0.35, decay=1.0, sustain=0.8,
                 release=0.5, detune=8)
GLOCK = ((1, 1.0, 0.6), (2.71, 0.35, 0.25), (5.15, 0.15, 0.1))
CELESTA = ((1, 1.0, 0.5), (2, 0.3, 0.2), (3, 0.12, 0.12), (4.1, 0.08, 0.08))
COIN = ((1, 1.0, 0.25), (2, 0.35, 0.12), (3, 0.2, 0.08), (4.16, 0.12, 0.05))
CRYSTAL = ((1, 1.0, 0.3), (2.0, 0.45, 0.15), (3.01, 0.3, 0.1), (5.43, 0.12, 0.05))


def sparkles(canvas, rng, start, span, count, gain=0.18):
    """Tiny high pings scattered over `span` seconds, fading out: the glitter of a reward."""
    for i in range(count):
        at = start + span * i / count + rng.uniform(0, span / count)
        freq = rng.uniform(2600, 5200)
        canvas.add(bell(freq, 0.08, ((1, 1.0, 0.025),)), at, gain * (1 - 0.6 * i / count))


def button_click(rng):
    pop = play(Instrument(bright=((1, 1.0), (2, 0.15)), attack=0.001, decay=0.03, release=0.1),
               1100, 0.04, glide_to=380)
    tick = shape(svf(noise(0.01, rng), 3000, 0.8, "low"), 0.0005, 0.002)
    return Canvas().add(pop, 0.0).add(tick, 0.0, 0.25).samples


def top1(rng):
    c = Canvas()
    beat = 0.11
    for i, note in enumerate((67, 72, 76)):  # the pickup: G4 C5 E5
        c.add(play(BRASS, midi(note), beat * 0.8), i * beat)
    hit = 3 * beat
    c.add(play(BRASS, midi(79), 0.3), hit)  # G5
    c.add(play(BRASS, midi(76), 0.1), hit + 0.33)  # E5
    held = hit + 0.46
    c.add(play(BRASS, midi(79), 0.85), held)  # G5, held, over a C major chord
    for note in (60, 64, 67, 72):
        c.add(play(BRASS, midi(note), 0.85), held, 0.35)
    timpani = bell(midi(36), 0.9, ((1, 1.0, 0.3), (1.5, 0.3, 0.15), (2.0, 0.2, 0.1)))
    c.add(timpani, hit, 0.7).add(timpani, held, 0.9)
    cymbal = shape(svf(noise(1.0, rng), 7000, 0.6, "high"), 0.002, 0.35)
    c.add(cymbal, held, 0.2)
    sparkles(c, rng, held + 0.3, 0.7, 8, 0.12)
    return c.samples


def top2(rng):
    c = Canvas()
    step = 0.105
    for i, note in enumerate((72, 76, 79, 76, 79, 84)):  # C5 E5 G5 E5 G5 C6
        c.add(play(MALLET, midi(note), step), i * step)
    end = 6 * step
    for note in (84, 88):  # C6 and E6 together
        c.add(play(MALLET, midi(note), 0.45), end, 0.8)
    for i, note in enumerate((48, 55, 48)):
        c.add(play(MALLET, midi(note), 0.2), i * 2 * step, 0.5)
    c.add(play(MALLET, midi(48), 0.4), end, 0.6)
    return c.samples


def lose(rng):
    c = Canvas()
    c.add(play(VOWEL_AH, midi(71), 0.28, glide_to=midi(69)), 0.0)  # "aw"
    c.add(play(VOWEL_AH, midi(67), 0.85, glide_to=midi(62.5)), 0.36)  # "awww", sinking
    return c.samples


def time_up(rng):
    def blast(seconds):
        count = int(seconds * RATE)
        out = [0.0] * count
        phase = 0.0
        for i in range(count):
            # The pea in the whistle flutters the pitch and the level about 28 times a second.
            flutter = SINE[int(i * 28 * TABLE_SIZE / RATE) & TABLE_MASK]
            phase += 2800 * (1 + 0.035 * flutter) * TABLE_SIZE / RATE
            k = int(phase) & TABLE_MASK
            out[i] = (0.8 + 0.2 * flutter) * (SINE[k] + 0.12 * SINE[(2 * k) & TABLE_MASK])
        breath = svf(noise(seconds, rng), 2800, 4.0)
        out = [s + 0.6 * b for s, b in zip(out, breath)]
        rise = int(0.012 * RATE)
        for i in range(rise):
            out[i] *= i / rise
        return fade_out(out, 0.04)
    return Canvas().add(blast(0.2), 0.0).add(blast(0.55), 0.27).samples


def add_ruby(rng):
    c = Canvas()
    c.add(bell(midi(83), 0.09, COIN), 0.0)  # B5, cut short by
    c.add(bell(midi(88), 0.55, COIN), 0.075)  # E6
    sparkles(c, rng, 0.12, 0.4, 7)
    return c.samples


def unlock_new_map(rng):
    c = Canvas()
    arpeggio = (72, 76, 79, 83, 86, 88, 91)  # C major nine, rising
    for i, note in enumerate(arpeggio):
        c.add(bell(midi(note), 1.0, CELESTA), i * 0.085, 0.7)
    for note in (60, 67, 76):
        c.add(play(PAD, midi(note), 0.8), 0.0, 0.25)
    rise = noise(1.2, rng)
    sweep = [1500 * 4 ** (i / len(rise)) for i in range(len(rise))]
    c.add(shape(svf(rise, sweep, 3.0), 0.5, 0.25), 0.1, 0.25)
    sparkles(c, rng, 0.6, 0.8, 9, 0.14)
    return c.samples


def unlock_new_concept(rng):
    c = Canvas()
    run_up = (62, 64, 66, 69, 71, 74, 76, 78, 81, 83, 86, 88)  # D major pentatonic, two octaves
    for i, note in enumerate(run_up):
        c.add(pluck(midi(note), 0.6, rng, 0.995), i * 0.042, 0.55)
    ring = len(run_up) * 0.042
    for note in (86, 90, 93):  # D6 F#6 A6
        c.add(bell(midi(note), 0.95, GLOCK), ring, 0.45)
    sparkles(c, rng, ring + 0.15, 0.6, 6, 0.12)
    return c.samples


def unlock_name_tag(rng):
    c = Canvas()
    for i, note in enumerate((76, 81, 86)):  # E5 A5 D6, a fourth apart
        c.add(bell(midi(note), 0.7, GLOCK), i * 0.16)
    c.add(bell(midi(93), 0.6, CRYSTAL), 0.5, 0.6)  # A6: the tag shines
    sparkles(c, rng, 0.55, 0.45, 6, 0.12)
    return c.samples


def equip_item(rng):
    seconds = 0.32
    air = noise(seconds, rng)
    count = len(air)
    sweep = [550 * 9 ** (i / count) for i in range(count)]
    swish = svf(air, sweep, 1.6)
    # The swish swells to its loudest two-thirds of the way through, then falls away.
    for i in range(count):
        x = i / count
        swell = math.sin(math.pi / 2 * min(1.0, x / 0.66)) ** 2
        fall = (1 - max(0.0, x - 0.66) / 0.34) ** 1.5
        swish[i] *= swell * fall
    return Canvas().add(swish, 0.0).add(bell(midi(96), 0.12, ((1, 1.0, 0.03),)), 0.2, 0.05).samples


def upgrade_like(rng):
    c = Canvas()
    for i, note in enumerate((72, 76, 79, 84)):  # C5 E5 G5 C6, each bubbling up a tone
        c.add(play(SQUARE_BLIP, midi(note), 0.05, glide_to=midi(note + 2)), i * 0.07)
    c.add(play(SQUARE_BLIP, midi(88), 0.12), 0.28, 0.8)
    return c.samples


def upgrade_ruby(rng):
    c = Canvas()
    for i, note in enumerate((79, 83, 86)):  # G5 B5 D6
        c.add(bell(midi(note), 0.2, CRYSTAL), i * 0.065, 0.8)
    c.add(bell(midi(91), 0.5, CRYSTAL), 0.195)  # G6 rings on
    sparkles(c, rng, 0.25, 0.3, 5, 0.14)
    return c.samples


# name -> (maker, peak in dBFS, reverberance % or 0 for dry). The button is quiet and dry:
# it is heard hundreds of times.
EFFECTS = {
    "ButtonClick": (button_click, -6.0, 0),
    "Top1": (top1, -1.5, 30),
    "Top2": (top2, -2.0, 25),
    "Lose": (lose, -3.0, 25),
    "TimeUp": (time_up, -4.0, 12),
    "AddRuby": (add_ruby, -3.0, 20),
    "UnlockNewMap": (unlock_new_map, -2.0, 35),
    "UnlockNewConcept": (unlock_new_concept, -2.0, 35),
    "UnlockNameTag": (unlock_name_tag, -2.5, 30),
    "EquipItem": (equip_item, -4.0, 10),
    "UpgradeLike": (upgrade_like, -3.0, 15),
    "UpgradeRuby": (upgrade_ruby, -3.0, 20),
}


def make_effect(name, folder, out_path):
    maker, peak_db, reverb = EFFECTS[name]
    raw = os.path.join(folder, f"{name}.wav")
    write_wav(raw, [maker(random.Random(f"sfx:{name}"))])
    room = ["pad", "0", "0.3", "reverb", str(reverb), "50", "40", "100", "0", "-4"] if reverb \
        else []
    finish(raw, room, peak_db, out_path)


def finish(raw, effects, peak_db, out_path):
    """Encodes `raw` through sox `effects`, with the trailing quiet (under -55 dB: the end of
    a room tail) trimmed, a short fade so the cut cannot click, and the peak set to `peak_db`
    dBFS. Two passes: the fade needs the trimmed length."""
    trimmed = raw[:-len(".wav")] + ".trimmed.wav"
    run(["sox", "-R", raw, trimmed, *effects,
         "reverse", "silence", "1", "0.005", "-55d", "reverse"])
    run(["sox", "-R", trimmed, "-C", str(SFX_QUALITY), out_path,
         "fade", "q", "0", "-0", "0.03", "gain", "-n", str(peak_db)])


# ---------------------------------------------------------------------------------------------
# [SECTION] Reaction words

VOICE = "en-us+Annie"  # a light female variant with a wide pitch range: an excited announcer

# name -> (text, pitch 0..99, words per minute, pitch range). The words of the best scores get
# the widest swing; the milder ones are still cheerful, only calmer.
WORDS = {
    "Gorgeous": ("Gorgeous!", 78, 150, "x-high"),
    "Perfect": ("Perfect!", 80, 160, "x-high"),
    "Stunning": ("Stunning!", 76, 155, "x-high"),
    "Wonderful": ("Wonderful!", 74, 165, "high"),
    "Amazing": ("Amazing!", 79, 150, "x-high"),
    "Attractive": ("Attractive!", 72, 170, "high"),
    "Elegant": ("Elegant!", 70, 150, "high"),
    "Great": ("Great!", 75, 165, "high"),
    "Cool": ("Cool!", 70, 160, "high"),
    "Good": ("Good!", 72, 170, "medium"),
    "Nice": ("Nice!", 74, 165, "high"),
    "Pretty": ("Pretty!", 76, 170, "high"),
    "Fine": ("Fine!", 68, 170, "medium"),
    "NotBad": ("Not bad!", 70, 175, "medium"),
    "Wow": ("Wow!", 77, 150, "x-high"),
}


def make_word(name, folder, out_path):
    text, pitch, speed, swing = WORDS[name]
    raw = os.path.join(folder, f"{name}.wav")
    run(["espeak-ng", "-m", "-z", "-v", VOICE, "-p", str(pitch), "-s", str(speed), "-w", raw,
         f'<speak><prosody range="{swing}">{text}</prosody></speak>'])
    # Rumble off, silence trimmed from the start, a little presence, a small bright room.
    finish(raw, ["rate", str(RATE), "highpass", "100", "silence", "1", "0.01", "-45d",
                 "equalizer", "3000", "1.2q", "3", "pad", "0.01", "0.25",
                 "reverb", "18", "60", "30", "100", "5", "-5"], -1.5, out_path)


# ---------------------------------------------------------------------------------------------
# [SECTION] Music
#
# A song is written on a grid of sixteenth notes, "beats" quarter notes to the bar, at "bpm",
# its off-beat eighths late by "swing" (0: straight). Parts:
#   chords  one Roman numeral per bar in the key ("I", "vi", "V7", "Imaj7", "bVII"); upper
#           case major, lower case minor
#   melody  a string of eighth notes, one token each: a scale degree 1..7 with "b"/"#" before
#           it and "'" (octave up) or "," (down) after it, "." to hold, "-" to rest
#   bass    sixteenths of R (root), 3, 5, 6, 7 (the chord's), 8 (octave), c (a semitone under
#           the next chord's root), "." hold, "-" rest; cycled over the song
#   comp    sixteenths of x (the chord), o (softer), "." hold, "-" rest; cycled
#   arp     sixteenths of chord-tone indexes 0..9 climbing the chord, "." hold, "-" rest; cycled
#   drums   per drum of the KIT, one bar of sixteenths of x (hit) and o (soft), or a pair
#           (groove, the loop's last bar)
# Each part has an instrument (an Instrument, or "pluck" / "mandolin" for plucked strings), a
# gain and a pan (-1 left to 1 right). The lead gets ping-pong "echo" (delay in beats,
# feedback), everything a small "room"; "duck" pumps the chords under the kick by that depth.

MAJOR = (0, 2, 4, 5, 7, 9, 11)
ROMAN = {"i": 0, "ii": 1, "iii": 2, "iv": 3, "v": 4, "vi": 5, "vii": 6}

EPIANO = Instrument(bright=((1, 1.0), (2, 0.25), (3, 0.3), (6, 0.15), (9, 0.06)),
                    mellow=((1, 1.0), (2, 0.12)), mellowing=0.15, attack=0.003, decay=0.7,
                    sustain=0.25, release=0.15)
ACCORDION = Instrument(bright=tuple((h, 1 / h) for h in range(1, 10)),
                       mellow=tuple((h, 1 / h ** 1.2) for h in range(1, 8)), mellowing=0.3,
                       attack=0.02, decay=0.4, sustain=0.8, release=0.06, vibrato=0.05,
                       vibrato_rate=6.5, vibrato_delay=0.05, detune=14)
SQUARE = Instrument(bright=((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14), (9, 0.11)),
                    mellow=((1, 1.0), (3, 0.3), (5, 0.15)), mellowing=0.2, attack=0.004,
                    decay=0.25, sustain=0.55, release=0.05, vibrato=0.12, vibrato_rate=6.0,
                    vibrato_delay=0.18)
TRIANGLE = Instrument(bright=((1, 1.0), (3, 0.11), (5, 0.04)), attack=0.003, decay=0.3,
                      sustain=0.7, release=0.04)
ORGAN = Instrument(bright=((1, 1.0), (2, 0.7), (3, 0.45), (4, 0.3), (6, 0.2), (8, 0.15)),
                   attack=0.01, decay=1.0, sustain=0.9, release=0.06, vibrato=0.06,
                   vibrato_rate=6.8, vibrato_delay=0.0)
SYNTH_LEAD = Instrument(bright=tuple((h, 1 / h) for h in range(1, 12)),
                        mellow=tuple((h, 1 / h ** 1.6) for h in range(1, 8)), mellowing=0.25,
                        attack=0.008, decay=0.3, sustain=0.6, release=0.08, vibrato=0.15,
                        vibrato_delay=0.2, detune=10)
SUPERSAW = Instrument(bright=tuple((h, 1 / h) for h in range(1, 10)),
                      mellow=tuple((h, 1 / h ** 1.5) for h in range(1, 6)), mellowing=0.4,
                      attack=0.03, decay=0.8, sustain=0.7, release=0.2, detune=18)
PLUCK_SYNTH = Instrument(bright=tuple((h, 1 / h) for h in range(1, 10)), mellow=((1, 1.0),),
                         mellowing=0.08, attack=0.002, decay=0.25, sustain=0.1, release=0.08)
STRINGS = Instrument(bright=tuple((h, 1 / h ** 1.3) for h in range(1, 9)), attack=0.12,
                     decay=1.0, sustain=0.85, release=0.3, vibrato=0.08, vibrato_delay=0.1,
                     detune=9)
SINE_BASS = Instrument(bright=((1, 1.0), (2, 0.35), (3, 0.12)), mellow=((1, 1.0), (2, 0.15)),
                       mellowing=0.1, attack=0.004, decay=0.5, sustain=0.6, release=0.05)
SLAP_BASS = Instrument(bright=((1, 1.0), (2, 0.6), (3, 0.4), (4, 0.25), (5, 0.15)),
                       mellow=((1, 1.0), (2, 0.3)), mellowing=0.06, attack=0.002, decay=0.35,
                       sustain=0.4, release=0.05)
UPRIGHT = Instrument(bright=((1, 1.0), (2, 0.4), (3, 0.15)), mellow=((1, 1.0), (2, 0.1)),
                     mellowing=0.12, attack=0.006, decay=0.35, sustain=0.15, release=0.06)
MUSIC_MALLET = Instrument(bright=((1, 1.0), (4, 0.35), (10, 0.08)), mellow=((1, 1.0),),
                          mellowing=0.05, attack=0.002, decay=0.3, release=0.05)

# The songs, one per map, in map order. "root" is the MIDI note of degree 1 of the melody;
# chords sit around "voicing", the bass below "bass_top".
SONGS = [
    {   # Paris: an accordion musette waltz, swung a little, with a plucked guitar's oom-pah.
        "beats": 3, "bpm": 150, "swing": 0.12, "root": 65, "voicing": 62, "bass_top": 46,
        "chords": ["I", "I", "V7", "V7", "V7", "V7", "I", "I",
                   "I", "I", "IV", "IV", "I", "V7", "I", "I"],
        "melody": "3 . 4 . 5 .  1' . . . 5 .  4 . 5 . 6 .  7 . . . 5 .  "
                  "2' . 1' . 7 .  6 . 5 . 4 .  3 4 3 2 3 .  5 . . . - -  "
                  "3 . 4 . 5 .  1' . . . 3' .  2' . 1' . 6 .  4' . . . 2' .  "
                  "1' . 6 . 5 .  4 . 2' . 7 .  1' . . . 5 3  1 . . . 2 .",
        "lead": ACCORDION, "lead_gain": 0.5, "lead_pan": 0.1,
        "bass": "R...-...-...5...-...-...", "bass_inst": UPRIGHT, "bass_gain": 0.75,
        "comp": "----x..-x..-", "comp_inst": "pluck", "comp_gain": 0.5, "comp_pan": -0.35,
        "drums": {"brush": "x.o.x.o.x.o.", "snap": "----x---x---"}, "drums_gain": 1.6,
        "echo": (1.0, 0.25), "room": 0.28,
    },
    {   # Milan: bright mandolin tremolo over pizzicato plucks and strings, a light tambourine.
        "beats": 4, "bpm": 116, "swing": 0.0, "root": 74, "voicing": 64, "bass_top": 45,
        "chords": ["I", "V", "vi", "IV", "I", "V", "IV", "V"],
        "melody": "3 . 5 . 1' . 7 6  5 . . . 2 . 5 .  6 . 1' . 3' . 2' 1'  6 . . . 4 . 6 .  "
                  "5 . 3 . 1' . 7 6  7 . 5 . 2' . 1' 7  1' . 6 . 4 . 6 1'  2' . . . 7 . 5 .",
        "lead": "mandolin", "lead_gain": 1.8, "lead_pan": 0.2,
        "bass": "R.....R.5...R...", "bass_inst": SINE_BASS, "bass_gain": 0.4,
        "comp": "x...", "comp_inst": STRINGS, "comp_gain": 0.16, "comp_pan": -0.2,
        "arp": "0-2-1-3-2-1-0-2-", "arp_voicing": 71, "arp_inst": "pluck", "arp_gain": 0.45,
        "arp_pan": -0.5,
        "drums": {"tambourine": "x.o.x.o.x.o.x.ox", "kick": "x.......x.......",
                  "snare": ("....x.......x...", "....x.......x.xx")},
        "echo": (0.75, 0.25), "room": 0.25,
    },
    {   # New York: an electric piano's swing over a walking bass, finger snaps and brushes.
        "beats": 4, "bpm": 112, "swing": 0.16, "root": 70, "voicing": 63, "bass_top": 45,
        "chords": ["Imaj7", "vi7", "ii7", "V7", "Imaj7", "vi7", "ii7", "V7"],
        "melody": "3 . 5 . 7 . . 6  5 . 3 . 1' . . 7  6 . 4 . 2 . 4 6  5 . . . - . 5 b6  "
                  "6 . 5 . 3' . . 2'  1' . 6 . 3 . 5 6  1' . 6 . 4' . 3' 2'  1' . . . - . 7 .",
        "lead": EPIANO, "lead_gain": 0.55, "lead_pan": 0.15,
        "bass": "R...3...5...c...", "bass_inst": UPRIGHT, "bass_gain": 0.6,
        "comp": "--x.--o---x.-o--", "comp_inst": EPIANO, "comp_gain": 0.22, "comp_pan": -0.3,
        "drums": {"brush": "x.o.x.o.x.o.x.o.", "snap": "----x-------x---",
                  "kick": ("x.......-.x.....", "x.......x.x.x.x.")},
        "echo": (0.5, 0.3), "room": 0.3,
    },
    {   # Tokyo: a chiptune square lead and bleeping arpeggios on the "royal road" progression.
        "beats": 4, "bpm": 138, "swing": 0.0, "root": 64, "voicing": 64, "bass_top": 47,
        "chords": ["IV", "V", "iii", "vi", "IV", "V", "I", "I",
                   "IV", "V", "iii", "vi", "ii", "IV", "V", "V"],
        "melody": "1' . 7 1' . 5 . 3  2 . 3 . 5 . 7 .  7 . 1' 7 . 5 . 3  6 . . . 5 . 6 .  "
                  "1' . 7 1' . 5 . 3  2 . 3 . 5 . 2' .  3' . 2' 1' . 5 . 3  1' . . . . . 5 .  "
                  "1' . 7 1' . 5 . 3  2 . 3 . 5 . 7 .  7 . 1' 7 . 5 . 3  6 . 1' . 3' . 2' 1'  "
                  "2' . 1' 6 . 4 . 6  1' . 6 4 . 6 1' .  2' . . . 7 . . .  5 . 6 . 7 . 2' .",
        "lead": SQUARE, "lead_gain": 0.36, "lead_pan": 0.0,
        "bass": "R.R.8.R.R.R.8.R.", "bass_inst": TRIANGLE, "bass_gain": 0.4,
        "arp": "0123012301230123", "arp_voicing": 83, "arp_inst": MUSIC_MALLET, "arp_gain": 0.16,
        "arp_pan": 0.45,
        "drums": {"kick": "x.....x...x.....", "snare": ("....x.......x...", "....x...x.x.xxxx"),
                  "hat": "x.o.x.o.x.o.x.o."},
        "echo": (0.75, 0.3), "room": 0.2,
    },
    {   # London: a brit-pop organ and a singing synth lead, tambourine on every sixteenth.
        "beats": 4, "bpm": 118, "swing": 0.0, "root": 67, "voicing": 62, "bass_top": 45,
        "chords": ["I", "bVII", "IV", "I", "I", "bVII", "IV", "V"],
        "melody": "5 . 5 6 5 . 3 .  4 . b7 . 2' . b7 .  6 . 1' . 6 . 4 .  5 . . . - . 3 5  "
                  "5 . 5 6 5 . 3' .  2' . 1' . b7 . 4 .  6 . 1' . 2' . 1' 6  5 . . . 7, . 2 .",
        "lead": SYNTH_LEAD, "lead_gain": 0.55, "lead_pan": 0.1,
        "bass": "R.R.R.R.5.5.8.R.", "bass_inst": SLAP_BASS, "bass_gain": 0.4,
        "comp": "x.......x.....o.", "comp_inst": ORGAN, "comp_gain": 0.18, "comp_pan": -0.3,
        "drums": {"kick": "x.....x.x.......", "snare": ("....x.......x...", "....x.......xoxx"),
                  "tambourine": "oxoxoxoxoxoxoxox"},
        "echo": (0.75, 0.22), "room": 0.3,
    },
    {   # Seoul: a k-pop dance loop: four on the floor, pumping supersaw chords, a plucky hook.
        "beats": 4, "bpm": 130, "swing": 0.0, "root": 60, "voicing": 57, "bass_top": 45,
        "chords": ["vi", "IV", "I", "V", "vi", "IV", "I", "V",
                   "vi", "IV", "I", "V", "vi", "IV", "V", "V"],
        "melody": "3' . 3' 1' . 6 . 1'  . . 6 . 1' . 4' .  3' . 3' 1' . 5 . 1'  . . 7 . 5 . 2' .  "
                  "3' . 3' 1' . 6 . 1'  . . 6 . 1' . 4' .  3' . 2' 1' . 5 . 1'  . . 7 . 2' . 5 .  "
                  "6 . 1' . 6 . 3 .  4 . 6 . 1' . 6 .  5 . 1' . 5 . 3 .  2 . 5 . 7 . 2' .  "
                  "3' . 3' 1' . 6 . 1'  . . 6 . 1' . 4' .  2' . 2' 7 . 5 . 7  . . 2' . 5 . 7 .",
        "lead": PLUCK_SYNTH, "lead_gain": 0.6, "lead_pan": 0.1,
        "bass": "R.R.R.R.R.R.R.5.", "bass_inst": SINE_BASS, "bass_gain": 0.4,
        "comp": "x...............", "comp_inst": SUPERSAW, "comp_gain": 0.22, "comp_pan": 0.0,
        "drums": {"kick": "x...x...x...x...", "clap": ("....x.......x...", "....x.......x.xx"),
                  "hat": "--x---x---x---x-"},
        "duck": 0.6, "echo": (0.75, 0.3), "room": 0.22,
    },
]

# The drum kit: name -> (maker, gain, pan).
KIT = {
    "kick": (lambda rng: kick(), 0.9, 0.0),
    "snare": (lambda rng: snare(rng), 0.45, 0.05),
    "clap": (lambda rng: clap(rng), 0.45, 0.0),
    "hat": (lambda rng: shape(svf(noise(0.06, rng), 7500, 0.8, "high"), 0.001, 0.018), 0.2, 0.3),
    "brush": (lambda rng: shape(svf(noise(0.12, rng), 4500, 0.6), 0.006, 0.04), 0.25, -0.2),
    "snap": (lambda rng: shape(svf(noise(0.05, rng), 2300, 3.0), 0.0005, 0.012), 0.5, -0.3),
    "tambourine": (lambda rng: tambourine(rng), 0.18, 0.4),
}


def kick():
    count = int(0.3 * RATE)
    out = [0.0] * count
    phase, level = 0.0, 1.0
    fall = math.exp(-1 / (0.11 * RATE))
    for i in range(count):
        freq = 45 + 105 * math.exp(-i / (0.035 * RATE))  # the thump: 150 Hz sinking to 45
        phase += freq * TABLE_SIZE / RATE
        out[i] = level * SINE[int(phase) & TABLE_MASK]
        level *= fall
    return fade_out(out, 0.02)


def snare(rng):
    body = bell(185, 0.2, ((1, 1.0, 0.04), (1.78, 0.5, 0.03)))
    rattle = shape(svf(noise(0.2, rng), 3500, 0.7), 0.001, 0.06)
    return fade_out([0.6 * b + r for b, r in zip(body, rattle)], 0.02)


def clap(rng):
    burst = svf(noise(0.25, rng), 1400, 1.5)
    out = [0.0] * len(burst)
    # Three hands a hair apart, then the room.
    for i, x in enumerate(burst):
        t = i / RATE
        flam = sum(math.exp(-(t - s) / 0.004) for s in (0, 0.011, 0.022) if t >= s)
        out[i] = x * (min(flam, 1.2) + (0.6 * math.exp(-(t - 0.022) / 0.07) if t > 0.022 else 0))
    return fade_out(out, 0.02)


def tambourine(rng):
    jingle = svf(noise(0.15, rng), 8000, 2.0, "band")
    return shape(jingle, 0.004, 0.05)


class Loop:
    """A stereo buffer whose end joins its start: what is added past the end wraps around."""

    def __init__(self, count):
        self.left = [0.0] * count
        self.right = [0.0] * count

    def add(self, sound, start, gain, pan):
        count = len(self.left)
        # Equal-power pan: -1 left, 1 right.
        angle = (pan + 1) * math.pi / 4
        gl, gr = gain * math.cos(angle), gain * math.sin(angle)
        left, right = self.left, self.right
        for i, s in enumerate(sound):
            k = (start + i) % count
            left[k] += gl * s
            right[k] += gr * s

    def mix(self, other, gain=1.0):
        for i in range(len(self.left)):
            self.left[i] += gain * other.left[i]
            self.right[i] += gain * other.right[i]


def chord_notes(symbol, key):
    """Pitch classes (root first, relative to C) of a Roman numeral in the major key `key`."""
    flat = symbol.startswith("b")
    numeral = symbol[1:] if flat else symbol
    seventh = 0
    for suffix, interval in (("maj7", 11), ("7", 10)):
        if numeral.endswith(suffix):
            numeral, seventh = numeral[:-len(suffix)], interval
            break
    root = (key + MAJOR[ROMAN[numeral.lower()]] - (1 if flat else 0)) % 12
    third = 3 if numeral.islower() else 4
    notes = [root, (root + third) % 12, (root + 7) % 12]
    return notes + [(root + seventh) % 12] if seventh else notes


def voiced(pitch_classes, centre):
    """The chord as MIDI notes, each within half an octave of `centre`, low to high."""
    return sorted(centre - 6 + (pc - (centre - 6)) % 12 for pc in pitch_classes)


def degree(token, root):
    """MIDI note of a melody token such as "5", "b7", "3'" or "7,"."""
    shift = 0
    while token[-1] in "',":
        shift += 12 if token[-1] == "'" else -12
        token = token[:-1]
    accidental = {"b": -1, "#": 1}.get(token[0], 0)
    number = int(token[1:] if accidental else token)
    return root + MAJOR[number - 1] + accidental + shift


def events(tokens, per_token):
    """(start, length, token) in sixteenths of each sounding token of a token list, each token
    `per_token` sixteenths long; "." holds the note before it, "-" rests."""
    found = []
    for i, token in enumerate(tokens):
        if token == ".":
            if found and found[-1][0] + found[-1][1] == i * per_token:
                start, length, held = found[-1]
                found[-1] = (start, length + per_token, held)
        elif token != "-":
            found.append((i * per_token, per_token, token))
    return found


def compose(index):
    """The stereo loop of song `index` as two float lists."""
    song = SONGS[index]
    rng = random.Random(f"music:{index}")
    beats, bpm = song["beats"], song["bpm"]
    bar_steps = 4 * beats
    bars = len(song["chords"])
    total_steps = bars * bar_steps
    count = int(round(bars * beats * 60 / bpm * RATE))
    step_seconds = 60 / bpm / 4
    key = song["root"] % 12

    def at(step):
        """Sample where a sixteenth starts, with the off-beat eighths swung late."""
        step %= total_steps
        beat, inside = divmod(step, 4)
        swung = (0, 1 + song["swing"], 2 * (1 + song["swing"]), 3 + song["swing"])[inside]
        return int(round((beat * 4 + swung) * step_seconds * RATE))

    def seconds(start, length):
        return (at(start + length) - at(start)) % count / RATE or length * step_seconds

    def chord_at(step):
        return song["chords"][step % total_steps // bar_steps]

    def cycled(pattern):
        return [pattern[i % len(pattern)] for i in range(total_steps)]

    def humane():
        return rng.uniform(0.88, 1.0)

    pluck_rng = random.Random(f"pluck:{index}")

    def sound(inst, note, length):
        if inst == "pluck":
            return pluck(midi(note), min(length + 0.3, 1.2), pluck_rng, 0.993)
        if inst == "mandolin":  # a tremolo: the note re-struck every sixteenth
            strokes = max(1, int(round(length / step_seconds)))
            c = Canvas()
            for k in range(strokes):
                c.add(pluck(midi(note), step_seconds + 0.25, pluck_rng, 0.994), k * step_seconds,
                      0.85 if k else 1.0)
            return c.samples
        return play(inst, midi(note), round(length * 0.92, 4))

    dry = Loop(count)
    lead_bus = Loop(count)
    chord_bus = Loop(count)

    melody = song["melody"].split()
    assert len(melody) * 2 == total_steps, f"song {index}: melody of {len(melody)} eighths"
    for start, length, token in events(melody, 2):
        note = degree(token, song["root"])
        lead_bus.add(sound(song["lead"], note, seconds(start, length)), at(start),
                     song["lead_gain"] * humane(), song["lead_pan"])

    for start, length, token in events(cycled(song["bass"]), 1):
        root = voiced(chord_notes(chord_at(start), key)[:1], song["bass_top"] - 6)[0]
        if token == "c":
            nxt = voiced(chord_notes(chord_at(start + length), key)[:1], song["bass_top"] - 6)[0]
            note = nxt - 1
        else:
            notes = chord_notes(chord_at(start), key)
            offset = {"R": 0, "3": (notes[1] - notes[0]) % 12, "5": 7, "6": 9, "8": 12,
                      "7": (notes[3] - notes[0]) % 12 if len(notes) > 3 else 10}[token]
            note = root + offset
        dry.add(sound(song["bass_inst"], note, seconds(start, length)), at(start),
                song["bass_gain"] * humane(), 0.0)

    if "comp" in song:
        for start, length, token in events(cycled(song["comp"]), 1):
            for note in voiced(chord_notes(chord_at(start), key), song["voicing"]):
                chord_bus.add(sound(song["comp_inst"], note, seconds(start, length)), at(start),
                              song["comp_gain"] * (0.6 if token == "o" else 1.0) * humane(),
                              song["comp_pan"])

    if "arp" in song:
        for start, length, token in events(cycled(song["arp"]), 1):
            tones = voiced(chord_notes(chord_at(start), key), song["arp_voicing"])
            i = int(token)
            note = tones[i % len(tones)] + 12 * (i // len(tones))
            chord_bus.add(sound(song["arp_inst"], note, seconds(start, length)), at(start),
                          song["arp_gain"] * humane(), song["arp_pan"])

    kicks = []
    for name, pattern in song["drums"].items():
        maker, gain, pan = KIT[name]
        gain *= song.get("drums_gain", 1.0)
        hit = maker(random.Random(f"drum:{index}:{name}"))
        groove, fill = pattern if isinstance(pattern, tuple) else (pattern, pattern)
        assert len(groove) == len(fill) == bar_steps, f"song {index}: {name} is not one bar"
        for step in range(total_steps):
            mark = (fill if step >= total_steps - bar_steps else groove)[step % bar_steps]
            if mark not in "xo":
                continue
            dry.add(hit, at(step), gain * (0.55 if mark == "o" else 1.0) * humane(), pan)
            if name == "kick":
                kicks.append(at(step))

    # Four on the floor: the chords duck under each kick and swell back, the dance "pump".
    if song.get("duck"):
        depth, recover, dip = song["duck"], 1 / (0.16 * RATE), 0.004 * RATE
        gain = [1.0] * count
        for k in kicks:
            for i in range(int(0.3 * RATE)):
                j = (k + i) % count
                gain[j] = min(gain[j], 1 - depth * math.exp(-i * recover) * min(1.0, i / dip))
        for i in range(count):
            chord_bus.left[i] *= gain[i]
            chord_bus.right[i] *= gain[i]

    beats_echo, feedback = song["echo"]
    echoes(lead_bus, int(round(beats_echo * 60 / bpm * RATE)), feedback)
    dry.mix(lead_bus)
    dry.mix(chord_bus)
    room(dry, song["room"])
    return dry.left, dry.right


def echoes(bus, delay, feedback, repeats=4):
    """Ping-pong echoes of the bus, wrapping round the loop, each a little darker."""
    count = len(bus.left)
    source_l, source_r = list(bus.left), list(bus.right)
    gain = 1.0
    for r in range(1, repeats + 1):
        gain *= feedback
        source_l, source_r = loop_lowpass(source_l, 0.5), loop_lowpass(source_r, 0.5)
        shift = r * delay
        # Odd repeats cross to the other side.
        into_l, into_r = (source_r, source_l) if r % 2 else (source_l, source_r)
        for i in range(count):
            j = (i + shift) % count
            bus.left[j] += gain * into_l[i]
            bus.right[j] += gain * into_r[i]


def loop_lowpass(samples, a):
    """One-pole low-pass over a loop: a first pass finds the state at the end, the second
    starts from it, so the filtered loop joins as the original does."""
    state = 0.0
    for x in samples:
        state += a * (x - state)
    out = [0.0] * len(samples)
    for i, x in enumerate(samples):
        state += a * (x - state)
        out[i] = state
    return out


def room(loop, amount):
    """A small room: a few darkened early reflections alternating sides, wrapping round."""
    count = len(loop.left)
    send = loop_lowpass([0.5 * (l + r) for l, r in zip(loop.left, loop.right)], 0.35)
    taps = ((0.019, 0.9, 0), (0.031, 0.8, 1), (0.043, 0.65, 0), (0.061, 0.5, 1), (0.083, 0.4, 0),
            (0.107, 0.3, 1), (0.139, 0.22, 0), (0.173, 0.15, 1))
    for seconds, gain, side in taps:
        target = loop.right if side else loop.left
        shift = int(seconds * RATE)
        g = amount * gain
        for i in range(count):
            target[(i + shift) % count] += g * send[i]


MUSIC_RMS = 0.12  # every loop as loud as the others, under the effects and the words
LIMIT_KNEE, LIMIT_CEILING = 0.55, 0.85


def master(channels):
    """The loop brought to MUSIC_RMS, its few louder peaks rounded off under LIMIT_CEILING.
    The limiter looks at each sample alone (no memory), so it cannot break the join."""
    power = sum(s * s for ch in channels for s in ch) / sum(len(ch) for ch in channels)
    gain = MUSIC_RMS / math.sqrt(power)
    room = LIMIT_CEILING - LIMIT_KNEE

    def limit(x):
        x *= gain
        if abs(x) <= LIMIT_KNEE:
            return x
        return math.copysign(LIMIT_KNEE + room * math.tanh((abs(x) - LIMIT_KNEE) / room), x)
    return [[limit(s) for s in ch] for ch in channels]


def make_music(index, folder, out_path):
    channels = master(compose(index))
    raw = os.path.join(folder, f"music_{index}.wav")
    write_wav(raw, channels, peak=None)
    # Encoding only: any effect with memory (a fade, a reverb) would break the join.
    run(["sox", "-R", raw, "-C", str(MUSIC_QUALITY), out_path])
    return len(channels[0])


# ---------------------------------------------------------------------------------------------
# [SECTION] Checks on the encoded files


def decoded(path):
    """(channels, samples as floats interleaved) of a file as sox decodes it."""
    channels = int(run(["soxi", "-c", path]).stdout)
    raw = subprocess.run(["sox", path, "-t", "s16", "-"], capture_output=True, check=True).stdout
    values = array.array("h")
    values.frombytes(raw)
    return channels, [v / 32768 for v in values]


def seam_jump(channels, samples):
    """How far a loop jumps where its end meets its start, against the step between neighbouring
    samples that only one in a thousand inside it exceeds: above 1, the join is a click that
    the music itself does not make."""
    worst = 0.0
    for c in range(channels):
        ch = samples[c::channels]
        steps = sorted(abs(ch[i + 1] - ch[i]) for i in range(len(ch) - 1))
        worst = max(worst, abs(ch[0] - ch[-1]) / (steps[len(steps) * 999 // 1000] or 1.0))
    return worst


def stats(path):
    """Length (s), peak and RMS as sox reads the file."""
    text = run(["sox", path, "-n", "stat"]).stderr
    values = {}
    for line in text.splitlines():
        if ":" in line:
            label, value = line.split(":", 1)
            values[" ".join(label.split())] = value.strip()
    peak = max(abs(float(values["Maximum amplitude"])), abs(float(values["Minimum amplitude"])))
    return float(values["Length (seconds)"]), peak, float(values["RMS amplitude"])


# ---------------------------------------------------------------------------------------------
# [SECTION] Writing everything


def city_slug(city):
    return city.lower().replace(" ", "_")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content"),
                        help="content folder to write (default: the repo's content/)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                        help="clips made at once (default: one per processor)")
    args = parser.parse_args()
    require_tools()
    if len(SONGS) != len(MAPS):
        sys.exit(f"gen_audio: {len(MAPS)} maps but {len(SONGS)} songs")
    unmade = [name for name in CLIP_NAMES if name not in WORDS and name not in EFFECTS]
    if unmade:
        sys.exit(f"gen_audio: no sound is made for {', '.join(unmade)}")
    root = os.path.normpath(args.out)
    audio = os.path.join(root, "Audio")

    clips = []  # (address, kind, made by, name)
    for name in CLIP_NAMES:
        if name in WORDS:
            clips.append((f"Audio/Voice/{name}.ogg", "word", make_word, name))
        else:
            clips.append((f"Audio/Sfx/{name}.ogg", "effect", make_effect, name))
    music = [(f"Audio/Music/{city_slug(city)}.ogg", "music", make_music, k)
             for k, (city, _) in enumerate(MAPS)]

    with tempfile.TemporaryDirectory() as folder, \
            concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {}
        for address, _, maker, what in music + clips:
            path = os.path.join(root, *address.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            jobs[address] = pool.submit(maker, what, folder, path)
        # Each maker returns None, or for a music loop its length in frames.
        loop_frames = {address: job.result() for address, job in jobs.items()}

    catalogue = {
        "clipList": [{"clipName": value, "clipReference": address}
                     for value, (address, *_) in enumerate(clips)],
        "bgAudioClips": [address for address, *_ in music],
    }
    os.makedirs(os.path.join(root, "Catalogue"), exist_ok=True)
    with open(os.path.join(root, "Catalogue", "AudioClips.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(catalogue, indent=2, ensure_ascii=False) + "\n")

    made = {os.path.normpath(os.path.join(root, *a.split("/"))) for a, *_ in clips + music}
    for place, _, files in os.walk(audio):
        for file in files:
            path = os.path.normpath(os.path.join(place, file))
            if path not in made:
                os.remove(path)
                print(f"removed {os.path.relpath(path, root)}")

    problems = []
    print(f"{'file':34} {'kind':6} {'seconds':>7} {'peak':>6} {'rms':>6} {'KiB':>5}")
    for address, kind, _, _ in clips + music:
        path = os.path.join(root, *address.split("/"))
        length, peak, rms = stats(path)
        size = os.path.getsize(path)
        note = ""
        if peak >= PEAK_LIMIT:
            problems.append(f"{address}: peak {peak:.3f} clips")
        if rms < 0.02:
            problems.append(f"{address}: RMS {rms:.4f}, nearly silent")
        if kind == "music":
            channels, samples = decoded(path)
            jump = seam_jump(channels, samples)
            note = f"  join {jump:.2f}"
            if len(samples) // channels != loop_frames[address]:
                problems.append(f"{address}: decodes to {len(samples) // channels} frames, "
                                f"the loop has {loop_frames[address]}")
            if jump > 1.0:
                problems.append(f"{address}: jumps {jump:.2f} where the loop joins")
            if not 16 <= length <= 30:
                problems.append(f"{address}: a loop of {length:.1f} s (16 to 30 s expected)")
        elif not 0.1 <= length <= 2.0:
            problems.append(f"{address}: {length:.2f} s (0.1 to 2 s expected)")
        print(f"{address:34} {kind:6} {length:7.3f} {peak:6.3f} {rms:6.3f} {size / 1024:5.1f}"
              f"{note}")
    total = sum(os.path.getsize(p) for p in made)
    print(f"{len(made)} files, {total} bytes ({total / 1024 / 1024:.2f} MiB) under "
          f"{os.path.relpath(audio, os.getcwd())}")
    if problems:
        sys.exit("gen_audio: " + "\n  ".join(["problems:"] + problems))


if __name__ == "__main__":
    main()
