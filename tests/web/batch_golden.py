#!/usr/bin/python3
"""The batch tool built for wasm, run under node, against the reference batches: the
table byte for byte, the series' x, rate and time exactly, the smoothed rate to 1e-12
relative, and the pictures pixel for pixel (this build writes them with the toolkit's own
PNG encoder, the references come from elsewhere: their bytes differ).

    batch_golden.py NODE BATCH_JS GOLDEN_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def png_pixels(path):
    """(width, height, the RGB rows unfiltered) of an 8-bit RGB PNG without interlace;
    raises ValueError on anything else, a bad CRC or a bad zlib stream."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, stream, header = 8, b"", None
    while at < len(data):
        if len(data) - at < 12:
            raise ValueError(f"a chunk cut short at {at}")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if len(data) - at < 12 + length:
            raise ValueError(f"a chunk cut short at {at}")
        body = data[at + 8:at + 8 + length]
        if struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0] != zlib.crc32(kind + body):
            raise ValueError(f"bad CRC of {kind}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            stream += body
        at += 12 + length
    if header is None:
        raise ValueError("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        raise ValueError(f"bit depth {depth}, colour type {colour}, interlace {interlace}")
    raw = zlib.decompress(stream)
    stride = 3 * width
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{len(raw)} bytes of rows")
    return width, height, unfiltered(raw, width, height)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def unfiltered(raw, width, height):
    stride = 3 * width
    out = bytearray(height * stride)
    above = bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            c = above[i - 3] if i >= 3 else 0
            predicted = (0, a, above[i], (a + above[i]) >> 1, paeth(a, above[i], c))[kind]
            row[i] = (row[i] + predicted) & 0xFF
        out[y * stride:(y + 1) * stride] = row
        above = row
    return bytes(out)


def compare_pictures(work, ref):
    """The pictures field-slotK.png against the reference's slotK.png, and none more."""
    k = 1
    while os.path.exists(os.path.join(ref, f"slot{k}.png")):
        written = os.path.join(work, f"field-slot{k}.png")
        if not os.path.exists(written):
            return f"no picture of slot {k}"
        try:
            if png_pixels(written) != png_pixels(os.path.join(ref, f"slot{k}.png")):
                return f"the picture of slot {k} differs"
        except (ValueError, zlib.error) as e:
            return f"the picture of slot {k} is no PNG we read: {e}"
        k += 1
    if os.path.exists(os.path.join(work, f"field-slot{k}.png")):
        return f"a picture of slot {k}, which the reference has not"
    return None


def compare_series(actual, expected):
    a, e = actual.splitlines(), expected.splitlines()
    if len(a) != len(e):
        return f"{len(a)} series lines, expected {len(e)}"
    for i, (la, le) in enumerate(zip(a, e)):
        ca, ce = la.split(","), le.split(",")
        if ca[:5] != ce[:5]:
            return f"series line {i + 1}: {la!r}, expected {le!r}"
        if i > 0:
            sa, se = float(ca[5]), float(ce[5])
            if abs(sa - se) > 1e-12 * abs(se):
                return f"series line {i + 1}: smoothed rate {sa!r}, expected {se!r}"
    return None


def main():
    node, batch, golden = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = 0
    for name in sorted(os.listdir(golden)):
        ref = os.path.join(golden, name)
        if not os.path.isdir(ref):
            continue
        words = open(os.path.join(ref, "command.txt")).read().split()[1:]
        with tempfile.TemporaryDirectory() as work:
            run = subprocess.run([node, "--no-experimental-fetch", batch, "--threads", "1", *words], cwd=work,
                                 capture_output=True, text=True, timeout=600)
            problems = []
            if run.returncode != 0:
                problems.append(f"exit status {run.returncode}: {run.stderr.strip()}")
            if run.stdout != open(os.path.join(ref, "summary.tsv")).read():
                problems.append("the table differs:\n" + run.stdout)
            series = os.path.join(work, "series.csv")
            if not os.path.exists(series):
                problems.append("no series written")
            else:
                why = compare_series(open(series).read(), open(os.path.join(ref, "series.csv")).read())
                if why:
                    problems.append(why)
            why = compare_pictures(work, ref)
            if why:
                problems.append(why)
        print(f"{name}: {'FAILED' if problems else 'same as the reference'}")
        for p in problems:
            print("  " + p)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
