#!/usr/bin/env python3
"""Writes the small glTF files the mesh tests read (tests/fixtures/assets/Models/).

A quad (two triangles, no normals, byte indices) as a .gltf with its buffer in base64 and again
with the buffer in a .bin beside it; a cube with normals as a .glb (two primitives, short and int
indices, placed by a small node tree) with a second mesh no node draws; and broken files, each
wrong in one way. Run it again after changing it; the output is deterministic.
"""
import base64
import json
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "assets", "Models")

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125


class Buffer:
    """One binary buffer with a view and an accessor per array added to it."""

    def __init__(self):
        self.data = b""
        self.views = []
        self.accessors = []

    def add(self, fmt, values, component, kind, count, minmax=False):
        while len(self.data) % 4:
            self.data += b"\0"
        raw = struct.pack("<" + fmt * len(values), *values)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)})
        self.data += raw
        accessor = {"bufferView": len(self.views) - 1, "componentType": component,
                    "count": count, "type": kind}
        if minmax:
            width = len(values) // count
            accessor["min"] = [min(values[i::width]) for i in range(width)]
            accessor["max"] = [max(values[i::width]) for i in range(width)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def padded(self):
        return self.data + b"\0" * (-len(self.data) % 4)


def document(buf, meshes, nodes, scene_nodes, uri):
    doc = {"asset": {"version": "2.0", "generator": "Catwalk Crown test fixtures"},
           "buffers": [{"byteLength": len(buf.padded())}],
           "bufferViews": buf.views, "accessors": buf.accessors, "meshes": meshes}
    if uri is not None:
        doc["buffers"][0]["uri"] = uri
    if nodes:
        doc["nodes"] = nodes
        doc["scenes"] = [{"nodes": scene_nodes}]
        doc["scene"] = 0
    return doc


def write(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(OUT, name), mode) as f:
        f.write(data)


def glb(doc, binary):
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text
    body += struct.pack("<II", len(binary), 0x004E4942) + binary
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


def quad():
    buf = Buffer()
    positions = [-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0]
    uvs = [0, 1, 1, 1, 1, 0, 0, 0]
    pos = buf.add("f", positions, FLOAT, "VEC3", 4, minmax=True)
    uv = buf.add("f", uvs, FLOAT, "VEC2", 4)
    idx = buf.add("B", [0, 1, 2, 0, 2, 3], UBYTE, "SCALAR", 6)
    meshes = [{"name": "Quad", "primitives": [
        {"attributes": {"POSITION": pos, "TEXCOORD_0": uv}, "indices": idx}]}]
    nodes = [{"name": "Quad", "mesh": 0, "translation": [1, 2, 3]}]
    return buf, meshes, nodes


def cube():
    buf = Buffer()
    faces = [  # outward normal, then two in-face axes whose cross product is the normal
        ((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
    primitives = []
    for part, indexType in ((faces[:4], (USHORT, "H")), (faces[4:], (UINT, "I"))):
        positions, normals, indices = [], [], []
        for n, u, v in part:
            base = len(positions) // 3
            for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                positions += [0.5 * (n[k] + su * u[k] + sv * v[k]) for k in range(3)]
                normals += list(n)
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]
        count = len(positions) // 3
        pos = buf.add("f", positions, FLOAT, "VEC3", count, minmax=True)
        nrm = buf.add("f", normals, FLOAT, "VEC3", count)
        idx = buf.add(indexType[1], indices, indexType[0], "SCALAR", len(indices))
        primitives.append({"attributes": {"POSITION": pos, "NORMAL": nrm}, "indices": idx})
    marker = buf.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0], FLOAT, "VEC3", 3, minmax=True)
    meshes = [{"name": "Cube", "primitives": primitives},
              {"name": "Marker", "primitives": [{"attributes": {"POSITION": marker}}]}]
    # The stand moves the cube; the cube's own node stretches it along X.
    nodes = [{"name": "Stand", "translation": [0.5, 1, 0], "children": [1]},
             {"name": "Cube", "mesh": 0, "scale": [2, 1, 1]}]
    return buf, meshes, nodes


def main():
    os.makedirs(OUT, exist_ok=True)
    buf, meshes, nodes = quad()
    embedded = "data:application/octet-stream;base64," + base64.b64encode(buf.padded()).decode()
    write("quad.gltf", json.dumps(document(buf, meshes, nodes, [0], embedded), indent=1))
    write("quad_external.gltf", json.dumps(document(buf, meshes, nodes, [0], "quad.bin"), indent=1))
    write("quad.bin", buf.padded())

    buf, meshes, nodes = cube()
    cube_glb = glb(document(buf, meshes, nodes, [0], None), buf.padded())
    write("cube.glb", cube_glb)

    # Broken files, one fault each.
    buf, meshes, nodes = quad()
    write("broken.gltf", '{"asset": {"version": "2.0"}, "meshes": [')
    write("missing_buffer.gltf", json.dumps(document(buf, meshes, nodes, [0], "nothere.bin")))
    write("escape.gltf", json.dumps(document(buf, meshes, nodes, [0], "../hello.txt")))
    bad = document(buf, meshes, nodes, [0], embedded)
    bad["accessors"][0]["count"] = 100
    write("bad_accessor.gltf", json.dumps(bad))
    bad_index = Buffer()
    pos = bad_index.add("f", [0, 0, 0, 1, 0, 0, 0, 1, 0], FLOAT, "VEC3", 3)
    idx = bad_index.add("B", [0, 1, 7, 0], UBYTE, "SCALAR", 3)
    write("bad_index.gltf", json.dumps(document(
        bad_index, [{"primitives": [{"attributes": {"POSITION": pos}, "indices": idx}]}], [], [],
        "data:application/octet-stream;base64," + base64.b64encode(bad_index.padded()).decode())))
    lines = document(buf, meshes, nodes, [0], embedded)
    lines["meshes"][0]["primitives"][0]["mode"] = 1
    write("lines.gltf", json.dumps(lines))
    write("no_mesh.gltf", json.dumps({"asset": {"version": "2.0"}}))
    deep = {"asset": {"version": "2.0"}, "extras": {}}
    node = deep["extras"]
    for _ in range(100):
        node["x"] = {}
        node = node["x"]
    write("deep.gltf", json.dumps(deep))
    write("truncated.glb", cube_glb[: len(cube_glb) // 2])


if __name__ == "__main__":
    main()
