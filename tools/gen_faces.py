#!/usr/bin/env python3
"""Draws the contestants' faces: one picture per model of Catalogue/Models.json, beside its face
material ("Materials/Face/face_<name>.mat" shows "Materials/Face/face_<name>.png"), and the
template's own face, Materials/Face/face_base.png.

Usage: tools/gen_faces.py [--out CONTENT_DIR]      (default: the repo's content/)

A face is a picture on the figure's "Face" mesh (tools/gen_figure.py): a band of a sphere just
outside the head, FACE_SWEEP degrees around and from FACE_TOP down to FACE_BOTTOM degrees of
latitude, whose texture runs left to right with the angle around and top to bottom down the
band. Each texel is drawn from where it lands on the head as seen from the front, so the eyes,
brows, blush and smile are round there, not stretched; around them the picture is the model's
skin colour, so the band does not show on the head. The renderer mipmaps the picture, so the
face reads at the podiums' distance, a few pixels across, as well as close up: features made of
small meshes would be thinner than a pixel there and flicker. Eyes take a colour by model, the
smile a colour by skin tone.

Shapes are signed distances painted with gen_ui_art's anti-aliased painter. Output is
deterministic. Only the Python 3 standard library is used.
"""

import argparse
import json
import math
import os

import gen_ui_art as art
from gen_figure import FACE_BOTTOM, FACE_SWEEP, FACE_TOP

SIZE = 256  # the picture's side; the face's width spans about 200 of it

EYE_DARK = (0.1, 0.06, 0.15)
IRISES = [(0.42, 0.26, 0.14), (0.2, 0.45, 0.7), (0.25, 0.52, 0.3), (0.55, 0.38, 0.16),
          (0.4, 0.42, 0.5), (0.5, 0.28, 0.5)]
LASH = (0.12, 0.07, 0.14)
BROW = (0.33, 0.2, 0.17)
BLUSH = (1.0, 0.5, 0.58)
# By skin tone, light to deep (Materials/Skin/skin_01 .. skin_06).
LIPS = [(0.88, 0.36, 0.46), (0.86, 0.32, 0.42), (0.8, 0.3, 0.38), (0.72, 0.26, 0.32),
        (0.6, 0.22, 0.28), (0.52, 0.18, 0.24)]


def to_face(px, py):
    """Where texel (px, py) lands on the head seen from the front: x right, y up, in head radii
    from the head's centre."""
    u, v = px / SIZE, py / SIZE
    around = math.radians(FACE_SWEEP / 2 - u * FACE_SWEEP)
    up = math.radians(FACE_TOP - v * (FACE_TOP - FACE_BOTTOM))
    return -math.cos(up) * math.sin(around), math.sin(up)


# Texels per head radius at the middle of the face, to turn distances into pixels.
PIXELS_PER_RADIUS = SIZE / math.radians(FACE_SWEEP)


def on_face(shape):
    """`shape` (a signed distance in head radii over the front view) as one over the texels."""
    return lambda px, py: shape(*to_face(px, py)) * PIXELS_PER_RADIUS


def ellipse(cx, cy, rx, ry):
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


def stroke(points, width):
    """A round-ended line through `points`, `width` across."""
    parts = [art.segment(ax, ay, bx, by, width / 2)
             for (ax, ay), (bx, by) in zip(points, points[1:])]
    return art.union(*parts)


def clipped_above(shape, y0):
    return lambda x, y: max(shape(x, y), y0 - y)


def face(skin, iris, lips):
    p = art.Picture(SIZE, SIZE)
    # Opaque, in the model's own skin colour, which the head around it has too: mipmaps then
    # fade the features into skin far away, never into a dark fringe.
    p.paint(lambda x, y: -SIZE, skin)
    for side in (-1, 1):
        ex, ey = 0.34 * side, 0.07
        # Blush first, soft, under everything.
        p.paint(on_face(ellipse(0.55 * side, -0.18, 0.13, 0.075)), BLUSH, alpha=0.4, blur=5)
        # The eye: a dark oval, its iris low in it, a highlight up and outwards; dark enough
        # overall to read as an eye from afar, where it is a few pixels across.
        p.paint(on_face(ellipse(ex, ey, 0.135, 0.17)), EYE_DARK)
        p.paint(on_face(ellipse(ex, ey - 0.06, 0.075, 0.07)), tuple(0.75 * c for c in iris))
        p.paint(on_face(ellipse(ex, ey - 0.035, 0.04, 0.045)), EYE_DARK)
        p.paint(on_face(art.circle(ex + 0.04 * side, ey + 0.06, 0.035)), art.WHITE)
        p.paint(on_face(art.circle(ex - 0.045 * side, ey - 0.08, 0.015)), art.WHITE, alpha=0.7)
        # Lashes: the upper lid's rim, thicker out to a flick at the outer corner.
        lid = clipped_above(lambda x, y, ex=ex, ey=ey: abs(ellipse(ex, ey, 0.15, 0.185)(x, y))
                            - 0.028, ey + 0.02)
        p.paint(on_face(lid), LASH)
        p.paint(on_face(stroke([(ex + 0.1 * side, ey + 0.08), (ex + 0.17 * side, ey + 0.14)],
                               0.035)), LASH)
        # The brow, a soft arch.
        p.paint(on_face(stroke([(0.19 * side, 0.33), (0.32 * side, 0.38), (0.46 * side, 0.34)],
                               0.06)), BROW)
    # The smile: a gentle curve.
    smile = [(x / 10 * 0.17, -0.44 + 3.0 * (x / 10 * 0.17) ** 2) for x in range(-10, 11, 2)]
    p.paint(on_face(stroke(smile, 0.08)), lips)
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content"),
                        help="content folder to write (default: the repo's content/)")
    content = os.path.normpath(parser.parse_args().out)
    def skin_colour(address):
        with open(os.path.join(content, *address.split("/")), encoding="utf-8") as f:
            return tuple(json.load(f)["color"][:3])

    faces = [("Materials/Face/face_base.png", skin_colour("Materials/Skin/skin_01.mat"),
              IRISES[0], LIPS[0])]
    for model in art.catalogue(content, "Models")["modelData"]:
        skin = int(os.path.splitext(model["skinMat"])[0].rsplit("_", 1)[-1]) - 1
        address = os.path.splitext(model["emotionMat"])[0] + ".png"
        faces.append((address, skin_colour(model["skinMat"]),
                      IRISES[model["modelID"] % len(IRISES)],
                      LIPS[max(0, min(skin, len(LIPS) - 1))]))
    total = 0
    for address, skin, iris, lips in faces:
        total += art.write_picture(content, address, face(skin, iris, lips))
    print(f"wrote {len(faces)} faces, {total} bytes, under {content}")


if __name__ == "__main__":
    main()
