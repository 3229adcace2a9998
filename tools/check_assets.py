#!/usr/bin/python3
"""Checks the generated assets against what the game relies on.

- every picture exists at its scene size times its paint scale;
- the board picture agrees with tools/board_layout.py (sampled colours at
  start squares, home columns, token spots, the centre and plain track);
- every sound is Ogg Vorbis, mono 44.1 kHz, about as long as intended, peaks
  near -3 dBFS and starts/ends quietly (no clicks), as Debian's oggdec
  decodes it;
- the font holds every printable ASCII character and little else.

Exits non-zero listing every problem found.
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import board_layout as bl  # noqa: E402
import make_assets as ma  # noqa: E402

ROOT = os.path.dirname(HERE)
SOUNDS = os.path.join(ROOT, "assets", "sounds")
SOUND_LENGTHS = {"button.ogg": 0.08, "dismissal.ogg": 0.4, "dice.ogg": 0.6,
                 "win.ogg": 1.2, "safe-house.ogg": 0.3, "player.ogg": 0.12}
FONT = os.path.join(ROOT, "assets", "fonts", "DejaVuSans-Bold.ttf")
TOLERANCE = 16  # per channel, after palette quantisation

problems = []


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def check_sizes():
    for folder, name, w, h, scale, _ in ma.sprite_list():
        path = os.path.join(folder, name + ".png")
        if not os.path.exists(path):
            problems.append("missing " + os.path.relpath(path, ROOT))
        elif png_size(path) != (w * scale, h * scale):
            problems.append("%s is %dx%d, expected %dx%d" % ((name,) + png_size(path) + (w * scale, h * scale)))


def board_samples():
    """(what, board x, board y, expected colour) in board-relative scene units."""
    rows = []
    mid = 7.5 * bl.SQUARE
    for side in bl.SIDES:
        col = ma.COLOUR[side]
        c, r = bl.LOOP[bl.START_INDEX[side]]
        rows.append((side + " start square", c * bl.SQUARE + 4, r * bl.SQUARE + 4, col))
        for k, (c, r) in enumerate(bl.HOME_COLUMN[side]):
            rows.append(("%s home column %d" % (side, k + 1), c * bl.SQUARE + 4, r * bl.SQUARE + 4, col))
        for k, (x, y) in enumerate(bl.base_token_positions(side)):
            rows.append(("%s token spot %d" % (side, k + 1), x - bl.BOARD_LEFT, y - bl.BOARD_TOP, ma.LIGHT[side]))
        bc, br = bl.BASE_CORNER[side]
        rows.append((side + " base", bc * bl.SQUARE + 18, br * bl.SQUARE + 18, col))
        hc, hr = bl.HOME_SQUARE[side]
        rows.append((side + " centre triangle", mid + (hc - 7) * 48, mid + (hr - 7) * 48, col))
        # a plain track square: two past the start, never a star
        c, r = bl.LOOP[(bl.START_INDEX[side] + 2) % len(bl.LOOP)]
        rows.append((side + " plain track", c * bl.SQUARE + 18, r * bl.SQUARE + 18, ma.WHITE))
    return rows


def check_board():
    path = os.path.join(ma.SPRITES, "board.png")
    if not os.path.exists(path):
        return
    surface = cairo.ImageSurface.create_from_png(path)
    data, stride = surface.get_data(), surface.get_stride()
    scale = surface.get_width() / bl.BOARD_SIZE
    for what, x, y, want in board_samples():
        px, py = int(x * scale), int(y * scale)
        b, g, r, a = data[py * stride + px * 4: py * stride + px * 4 + 4]
        got = (r, g, b)
        exp = tuple(round(v * 255) for v in ma.rgb(want)[:3])
        if a != 255 or max(abs(p - q) for p, q in zip(got, exp)) > TOLERANCE:
            problems.append("board: %s at (%g, %g) is #%02X%02X%02X, expected %s" % ((what, x, y) + got + (want,)))


def check_sounds():
    for name, length in SOUND_LENGTHS.items():
        path = os.path.join(SOUNDS, name)
        if not os.path.exists(path):
            problems.append("missing assets/sounds/" + name)
            continue
        with open(path, "rb") as f:
            head = f.read(64)
        if not head.startswith(b"OggS") or b"\x01vorbis" not in head:
            problems.append("%s: not an Ogg Vorbis file" % name)
            continue
        with tempfile.TemporaryDirectory() as tmp:
            pcm_path = os.path.join(tmp, "decoded.wav")
            if subprocess.call([oggdec(), "--quiet", "-o", pcm_path, path]) != 0:
                problems.append("%s: oggdec cannot decode it" % name)
                continue
            with wave.open(pcm_path) as w:
                fmt = (w.getnchannels(), w.getsampwidth(), w.getframerate())
                n = w.getnframes()
                pcm = struct.unpack("<%dh" % n, w.readframes(n))
        if fmt != (1, 2, 44100):
            problems.append("%s: decodes as %s, expected mono 16-bit 44100 Hz" % (name, fmt))
        if abs(n / 44100 - length) > 0.25 * length:
            problems.append("%s: %.3f s long, expected about %.3f s" % (name, n / 44100, length))
        peak = 20 * math.log10(max(abs(v) for v in pcm) / 32768)
        # A lossy encoding moves the peak a little.
        if not -4 < peak < -2:
            problems.append("%s: peak %.2f dBFS, expected about -3" % (name, peak))
        if abs(pcm[0]) > 300 or abs(pcm[-1]) > 300:
            problems.append("%s: does not start and end near silence" % name)


def oggdec():
    tool = shutil.which("oggdec")
    if not tool:
        raise SystemExit("oggdec not found: install the vorbis-tools package")
    return tool


def check_font():
    """The font is cut to the characters the game draws (printable ASCII): all of them there,
    and not the whole face's thousands of glyphs."""
    from fontTools.ttLib import TTFont
    font = TTFont(FONT)
    cmap = font.getBestCmap()
    missing = [chr(c) for c in range(0x20, 0x7F) if c not in cmap]
    if missing:
        problems.append("font: lacks %r" % "".join(missing))
    if len(cmap) > 200:
        problems.append("font: %d characters, expected the printable ASCII subset" % len(cmap))


def main():
    check_sizes()
    check_board()
    check_sounds()
    check_font()
    for p in problems:
        print("FAIL", p)
    if problems:
        sys.exit(1)
    print("assets ok")


if __name__ == "__main__":
    main()
