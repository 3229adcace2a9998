#!/usr/bin/python3
"""Paints the web app's home-screen icons and its "turn your phone" picture into
src/platform/web/app/icons/, from the game's own artwork: the board as the game
paints it, the side tokens and the die, on the night backdrop of the scenes.

    icon-192.png, icon-512.png   the launcher icons (a rounded tile)
    icon-maskable-512.png        full-bleed, everything inside the central 80 % circle
                                 that a launcher's mask may keep
    turn-phone.png               shown over the game on a landscape screen that cannot
                                 be locked to portrait

Run with the Debian python (it has python3-cairo):
    /usr/bin/python3 tools/make_app_icons.py
"""

import math
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import board_layout as bl  # noqa: E402
import make_assets as art  # noqa: E402

OUT = os.path.join(art.ROOT, "src", "platform", "web", "app", "icons")


def emblem(ctx, size):
    """The game's board with a die on it, centred in a size x size square."""
    board = cairo.ImageSurface.create_from_png(os.path.join(art.SPRITES, "board.png"))
    side = size * 0.86
    ctx.save()
    ctx.translate((size - side) / 2, (size - side) / 2)
    art.rounded_rect(ctx, 0, 0, side, side, side * 0.06)
    ctx.clip()
    ctx.scale(side / board.get_width(), side / board.get_height())
    ctx.set_source_surface(board, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_BEST)
    ctx.paint()
    ctx.restore()
    art.die(ctx, size / 2, size / 2, size * 0.34, 6, angle=math.radians(-12))


def paint_icon(ctx, size):
    art.rounded_rect(ctx, 0, 0, size, size, size * 0.18)
    art.fill(ctx, art.NIGHT)
    ctx.fill()
    emblem(ctx, size)


def paint_maskable(ctx, size):
    # A launcher may cut anything outside the central circle of 80 % of the width.
    art.fill(ctx, art.NIGHT)
    ctx.paint()
    inner = size * 0.8 / math.sqrt(2) * 1.12
    ctx.save()
    ctx.translate((size - inner) / 2, (size - inner) / 2)
    emblem(ctx, inner)
    ctx.restore()


def phone(ctx, cx, cy, w, h, angle, alpha):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    art.rounded_rect(ctx, -w / 2, -h / 2, w, h, w * 0.14)
    art.fill(ctx, art.WHITE, alpha)
    ctx.fill()
    art.rounded_rect(ctx, -w / 2 + w * 0.08, -h / 2 + h * 0.09, w * 0.84, h * 0.82, w * 0.05)
    art.fill(ctx, art.NIGHT_2, 1.0)
    ctx.fill()
    if alpha == 1.0:
        # the board on the phone's screen, upright
        for k, s in enumerate(bl.SIDES):
            ctx.rectangle(-w * 0.34 + (k % 2) * w * 0.34, -w * 0.34 + (k // 2) * w * 0.34,
                          w * 0.34, w * 0.34)
            art.fill(ctx, art.COLOUR[s])
            ctx.fill()
    ctx.restore()


def paint_turn_phone(ctx, w, h):
    """A phone lying on its side, an arrow, the phone standing up; the words below."""
    art.fill(ctx, art.NIGHT)
    ctx.paint()
    phone(ctx, w * 0.28, h * 0.42, 120, 210, math.radians(-90), 0.45)
    phone(ctx, w * 0.72, h * 0.42, 120, 210, 0, 1.0)
    # a curved arrow from the lying phone to the standing one
    ctx.save()
    ctx.set_line_width(14)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    art.fill(ctx, art.GOLD)
    ctx.arc(w * 0.5, h * 0.42 + 40, 120, math.radians(215), math.radians(325))
    ctx.stroke()
    end_angle = math.radians(325)
    ex, ey = w * 0.5 + 120 * math.cos(end_angle), h * 0.42 + 40 + 120 * math.sin(end_angle)
    ctx.translate(ex, ey)
    ctx.rotate(end_angle + math.pi / 2)
    ctx.move_to(18, 0)
    ctx.line_to(-14, -22)
    ctx.line_to(-14, 22)
    ctx.close_path()
    ctx.fill()
    ctx.restore()
    art.text(ctx, "Turn your phone upright", w / 2, h * 0.82, 44, art.WHITE, max_w=w * 0.9)


def render(name, w, h, painter):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    painter(ctx, w, h) if painter is paint_turn_phone else painter(ctx, w)
    surface.flush()
    path = os.path.join(OUT, name + ".png")
    surface.write_to_png(path)
    return path


def main():
    os.makedirs(OUT, exist_ok=True)
    paths = [
        render("icon-192", 192, 192, paint_icon),
        render("icon-512", 512, 512, paint_icon),
        render("icon-maskable-512", 512, 512, paint_maskable),
        render("turn-phone", 800, 520, paint_turn_phone),
    ]
    art.shrink(paths)
    for path in paths:
        print("%-50s %7d bytes" % (os.path.relpath(path, art.ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
