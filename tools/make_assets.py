#!/usr/bin/python3
"""Paints every picture the game shows into assets/sprites/ and assets/ads/.

All drawing happens in scene units (the screen is 540 x 960 points); each
surface is scaled so pictures come out at 2x their scene size: the largest size
they are drawn at, on the 1080-pixel-wide screens of today's phones (the scene is
540 points wide and nothing is drawn larger than its own size).

Style: bold flat colours, rounded shapes, at most a flat "lip" shadow.
Colour is never the only cue: every side has its own white mark
(RED ring, BLUE square, GREEN triangle, YELLOW diamond) on its pawns,
base, pads, frames and badges.

Run with the Debian python (it has python3-cairo):
    /usr/bin/python3 tools/make_assets.py [NAME ...] [--raw]
NAMEs limit the run to those pictures; --raw skips the pngquant pass.
"""

import math
import os
import shutil
import subprocess
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import board_layout as bl  # noqa: E402

ROOT = os.path.dirname(HERE)
SPRITES = os.path.join(ROOT, "assets", "sprites")
ADS = os.path.join(ROOT, "assets", "ads")

SPRITE_SCALE = 2
BACKDROP_SCALE = 2
FONT = "DejaVu Sans"


def rgb(hexstr, a=1.0):
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


# Side colours. Yellow is a touch deeper than pure yellow so it holds up
# against the white track squares.
COLOUR = {"RED": "#E53935", "BLUE": "#1E88E5", "GREEN": "#43A047", "YELLOW": "#FBC02D"}
DARK = {"RED": "#A31515", "BLUE": "#0D4A9E", "GREEN": "#1B5E20", "YELLOW": "#9A6B00"}
LIGHT = {"RED": "#FFD6D4", "BLUE": "#D2E6FA", "GREEN": "#D3ECD4", "YELLOW": "#FFF0C2"}
# Text colour on a side-coloured ground: white reads badly on yellow.
INK = {"RED": "#FFFFFF", "BLUE": "#FFFFFF", "GREEN": "#FFFFFF", "YELLOW": "#4A3400"}

WHITE = "#FFFFFF"
CHARCOAL = "#263238"
SLATE = "#37474F"
GRID = "#C9D3DA"
NIGHT = "#1D2740"
NIGHT_2 = "#243152"
GOLD = "#FFC400"
GOLD_DARK = "#C77800"
ACCENT = "#7E57C2"       # studio purple: menus, dialogs
ACCENT_DARK = "#5133A0"
CORAL = "#F4511E"
CORAL_DARK = "#B9370F"
TEAL = "#00897B"
TEAL_DARK = "#00574E"


# ---------------------------------------------------------------- helpers

def fill(ctx, colour, a=None):
    c = rgb(colour) if a is None else rgb(colour, a)
    ctx.set_source_rgba(*c)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in=None, points=5, turn=-math.pi / 2):
    r_in = r_out * 0.45 if r_in is None else r_in
    ctx.new_sub_path()
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = turn + k * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if k == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def lip_card(ctx, x, y, w, h, r, face, lip, depth):
    """A flat rounded card with a darker lip underneath (the only 'shadow' we use)."""
    rounded_rect(ctx, x, y + depth, w, h - depth, r)
    fill(ctx, lip)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h - depth, r)
    fill(ctx, face)
    ctx.fill()


def soft_shadow(ctx, path_fn, dy, alpha):
    ctx.save()
    ctx.translate(0, dy)
    path_fn()
    ctx.set_source_rgba(0, 0, 0, alpha)
    ctx.fill()
    ctx.restore()


def set_font(ctx, size):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    opts = cairo.FontOptions()
    opts.set_hint_style(cairo.HINT_STYLE_NONE)
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    ctx.set_font_options(opts)
    ctx.set_font_size(size)


def text(ctx, s, cx, cy, size, colour, max_w=None, shadow=None, outline=None,
         alpha=1.0, spacing=0.0, anchor="centre"):
    """Bold text centred on (cx, cy) by its cap height; shrinks to fit max_w."""
    set_font(ctx, size)

    def width():
        e = ctx.text_extents(s)
        return e.x_advance + spacing * (len(s) - 1), e

    w, e = width()
    if max_w and w > max_w:
        size *= max_w / w
        set_font(ctx, size)
        w, e = width()
    cap = ctx.text_extents("H").height
    if anchor == "left":
        x = cx
    else:
        x = cx - w / 2
    y = cy + cap / 2

    def path():
        ctx.new_path()
        if spacing:
            px = x
            for ch in s:
                ctx.move_to(px, y)
                ctx.text_path(ch)
                px += ctx.text_extents(ch).x_advance + spacing
        else:
            ctx.move_to(x, y)
            ctx.text_path(s)

    if shadow:
        ctx.save()
        ctx.translate(0, size * 0.06)
        path()
        fill(ctx, shadow[0], shadow[1])
        ctx.fill()
        ctx.restore()
    path()
    if outline:
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        fill(ctx, outline[0])
        ctx.set_line_width(outline[1])
        ctx.stroke_preserve()
    fill(ctx, colour, alpha)
    ctx.fill()
    return size


# ---------------------------------------------------------------- marks

def mark_path(ctx, side, cx, cy, s):
    """Outline of the side's mark, about 2*s across."""
    if side == "RED":
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        circle(ctx, cx, cy, s * 0.95)
        circle(ctx, cx, cy, s * 0.50)
    elif side == "BLUE":
        h = s * 0.80
        rounded_rect(ctx, cx - h, cy - h, 2 * h, 2 * h, s * 0.16)
    elif side == "GREEN":
        r = s * 1.08
        cy += r * 0.12
        ctx.new_sub_path()
        for k in range(3):
            a = -math.pi / 2 + k * 2 * math.pi / 3
            ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
        ctx.close_path()
    elif side == "YELLOW":
        r = s * 1.02
        ctx.new_sub_path()
        ctx.move_to(cx, cy - r)
        ctx.line_to(cx + r * 0.82, cy)
        ctx.line_to(cx, cy + r)
        ctx.line_to(cx - r * 0.82, cy)
        ctx.close_path()


def mark(ctx, side, cx, cy, s, colour=WHITE, outline=None, alpha=1.0):
    """The side's mark; a thin outline in the side's dark shade keeps it crisp on light colours."""
    ctx.save()
    ctx.new_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    mark_path(ctx, side, cx, cy, s)
    fill(ctx, colour, alpha)
    if outline:
        ctx.fill_preserve()
        fill(ctx, outline[0], alpha)
        ctx.set_line_width(outline[1])
        ctx.stroke()
    else:
        ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- shared shapes

PIPS = {
    1: [(0, 0)],
    2: [(-1, -1), (1, 1)],
    3: [(-1, -1), (0, 0), (1, 1)],
    4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
    5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
    6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
}


def die(ctx, cx, cy, size, value, angle=0.0, alpha=1.0, pips=True):
    """A white rounded die centred on (cx, cy), with a grey lip for depth."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    h = size / 2
    r = size * 0.22
    depth = size * 0.07
    rounded_rect(ctx, -h, -h + depth, size, size, r)
    fill(ctx, "#9FB0BA", alpha)
    ctx.fill()
    rounded_rect(ctx, -h, -h, size, size, r)
    fill(ctx, WHITE, alpha)
    ctx.fill_preserve()
    fill(ctx, "#8DA0AC", alpha)
    ctx.set_line_width(max(0.8, size * 0.025))
    ctx.stroke()
    if pips:
        step = size * 0.27
        pr = size * 0.085
        for px, py in PIPS[value]:
            circle(ctx, px * step, py * step, pr)
        fill(ctx, CHARCOAL, alpha)
        ctx.fill()
    ctx.restore()


def pawn_path(ctx, cx, base_y, h):
    """Side-view pawn silhouette standing on base_y, h tall."""
    head_r = h * 0.19
    head_y = base_y - h + head_r
    ctx.new_sub_path()
    ctx.arc(cx, head_y, head_r, 0, 2 * math.pi)
    ctx.close_path()
    w = h * 0.34
    neck = h * 0.10
    top = head_y + head_r * 0.75
    ctx.new_sub_path()
    ctx.move_to(cx - neck, top)
    ctx.line_to(cx + neck, top)
    ctx.curve_to(cx + neck, base_y - h * 0.35, cx + w, base_y - h * 0.22, cx + w, base_y - h * 0.08)
    ctx.line_to(cx + w, base_y)
    ctx.line_to(cx - w, base_y)
    ctx.line_to(cx - w, base_y - h * 0.08)
    ctx.curve_to(cx - w, base_y - h * 0.22, cx - neck, base_y - h * 0.35, cx - neck, top)
    ctx.close_path()
    # collar
    rounded_rect(ctx, cx - h * 0.2, top - h * 0.01, h * 0.4, h * 0.08, h * 0.04)


def pawn(ctx, cx, base_y, h, colour, outline=None):
    ctx.save()
    ctx.new_path()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    pawn_path(ctx, cx, base_y, h)
    fill(ctx, colour)
    if outline:
        ctx.fill_preserve()
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        fill(ctx, outline[0])
        ctx.set_line_width(outline[1])
        ctx.stroke()
    else:
        ctx.fill()
    ctx.restore()


def token(ctx, side, cx, cy, r):
    """Top view of a pawn: round piece with a rim, the mark in the middle, dark outline."""
    ctx.save()
    circle(ctx, cx, cy + r * 0.10, r * 1.02)
    ctx.set_source_rgba(0, 0, 0, 0.28)
    ctx.fill()
    circle(ctx, cx, cy, r)
    fill(ctx, COLOUR[side])
    ctx.fill_preserve()
    fill(ctx, "#141414", 0.9)
    ctx.set_line_width(r * 0.11)
    ctx.stroke()
    circle(ctx, cx, cy, r * 0.74)
    fill(ctx, DARK[side], 0.45)
    ctx.set_line_width(r * 0.09)
    ctx.stroke()
    # a flat highlight crescent top-left
    ctx.new_path()
    ctx.arc(cx, cy, r * 0.86, math.radians(190), math.radians(260))
    fill(ctx, WHITE, 0.45)
    ctx.set_line_width(r * 0.10)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    mark(ctx, side, cx, cy, r * 0.42, WHITE, (DARK[side], r * 0.07))
    ctx.restore()


def round_button(ctx, w, h):
    """White round button with a flat lip; returns its centre and radius."""
    cx, cy = w / 2, h / 2 - 1
    r = min(w, h) / 2 - 3
    circle(ctx, cx, cy + 2.5, r)
    ctx.set_source_rgba(0, 0, 0, 0.28)
    ctx.fill()
    circle(ctx, cx, cy, r)
    fill(ctx, WHITE)
    ctx.fill_preserve()
    fill(ctx, "#CFD8DC")
    ctx.set_line_width(1.2)
    ctx.stroke()
    return cx, cy, r


def icon_stroke(ctx, colour, width):
    fill(ctx, colour)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def trophy(ctx, cx, cy, s, colour, outline=None):
    """Cup with handles, roughly 2s wide and 2.2s tall, centred on (cx, cy)."""
    ctx.save()
    ctx.new_path()
    top = cy - s
    # handles
    for sign in (-1, 1):
        ctx.new_sub_path()
        ctx.arc(cx + sign * s * 0.78, top + s * 0.42, s * 0.33,
                *( (-math.pi / 2, math.pi / 2) if sign > 0 else (math.pi / 2, 3 * math.pi / 2)))
    fill(ctx, colour)
    ctx.set_line_width(s * 0.16)
    if outline:
        ctx.save()
        fill(ctx, outline[0])
        ctx.set_line_width(s * 0.16 + 2 * outline[1])
        ctx.stroke_preserve()
        ctx.restore()
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(cx - s * 0.78, top)
    ctx.line_to(cx + s * 0.78, top)
    ctx.curve_to(cx + s * 0.78, top + s * 0.95, cx + s * 0.35, top + s * 1.15, cx + s * 0.13, top + s * 1.25)
    ctx.line_to(cx + s * 0.13, top + s * 1.6)
    ctx.line_to(cx + s * 0.5, top + s * 1.75)
    ctx.line_to(cx + s * 0.5, top + s * 2.05)
    ctx.line_to(cx - s * 0.5, top + s * 2.05)
    ctx.line_to(cx - s * 0.5, top + s * 1.75)
    ctx.line_to(cx - s * 0.13, top + s * 1.6)
    ctx.line_to(cx - s * 0.13, top + s * 1.25)
    ctx.curve_to(cx - s * 0.35, top + s * 1.15, cx - s * 0.78, top + s * 0.95, cx - s * 0.78, top)
    ctx.close_path()
    if outline:
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        fill(ctx, outline[0])
        ctx.set_line_width(2 * outline[1])
        ctx.stroke_preserve()
    fill(ctx, colour)
    ctx.fill()
    ctx.restore()


def robot_face(ctx, cx, cy, s, face="#B0BEC5", eye="#00E5FF", line=CHARCOAL):
    """A friendly robot head about 2s wide."""
    ctx.save()
    lw = s * 0.09
    # antenna
    ctx.move_to(cx, cy - s * 0.72)
    ctx.line_to(cx, cy - s * 1.0)
    icon_stroke(ctx, line, lw)
    circle(ctx, cx, cy - s * 1.05, s * 0.13)
    fill(ctx, CORAL)
    ctx.fill_preserve()
    icon_stroke(ctx, line, lw * 0.7)
    # ears
    for sign in (-1, 1):
        rounded_rect(ctx, cx + sign * s * 0.98 - s * 0.12, cy - s * 0.22, s * 0.24, s * 0.5, s * 0.08)
        fill(ctx, face)
        ctx.fill_preserve()
        icon_stroke(ctx, line, lw * 0.7)
    # head
    rounded_rect(ctx, cx - s * 0.88, cy - s * 0.72, s * 1.76, s * 1.45, s * 0.34)
    fill(ctx, face)
    ctx.fill_preserve()
    icon_stroke(ctx, line, lw)
    # visor
    rounded_rect(ctx, cx - s * 0.66, cy - s * 0.45, s * 1.32, s * 0.62, s * 0.22)
    fill(ctx, "#1F2A37")
    ctx.fill()
    for sign in (-1, 1):
        circle(ctx, cx + sign * s * 0.32, cy - s * 0.14, s * 0.15)
    fill(ctx, eye)
    ctx.fill()
    # mouth grille
    for k in range(-2, 3):
        ctx.move_to(cx + k * s * 0.17, cy + s * 0.34)
        ctx.line_to(cx + k * s * 0.17, cy + s * 0.52)
    icon_stroke(ctx, line, lw * 0.7)
    ctx.restore()


def people_icon(ctx, cx, cy, s, colour):
    """Two friends, about 2s wide."""
    ctx.save()
    for dx, k, a in ((-0.42, 0.9, 0.7), (0.38, 1.0, 1.0)):
        x = cx + dx * s
        circle(ctx, x, cy - s * 0.38 * k, s * 0.30 * k)
        fill(ctx, colour, a)
        ctx.fill()
        ctx.new_sub_path()
        ctx.arc(x, cy + s * 0.62, s * 0.58 * k, math.pi, 2 * math.pi)
        ctx.close_path()
        fill(ctx, colour, a)
        ctx.fill()
    ctx.restore()


def check_mark(ctx, cx, cy, s, colour, width):
    ctx.new_path()
    ctx.move_to(cx - s * 0.55, cy + s * 0.02)
    ctx.line_to(cx - s * 0.15, cy + s * 0.42)
    ctx.line_to(cx + s * 0.6, cy - s * 0.42)
    icon_stroke(ctx, colour, width)


def rays(ctx, cx, cy, n, length, colour, a, turn=0.0):
    """Flat sunburst wedges (compress far better than gradients)."""
    for k in range(n):
        a0 = turn + k * 2 * math.pi / n
        a1 = a0 + math.pi / n
        ctx.move_to(cx, cy)
        ctx.line_to(cx + length * math.cos(a0), cy + length * math.sin(a0))
        ctx.line_to(cx + length * math.cos(a1), cy + length * math.sin(a1))
        ctx.close_path()
    fill(ctx, colour, a)
    ctx.fill()


# ---------------------------------------------------------------- board

S = bl.SQUARE


def board_xy(col, row):
    """Top-left of board square (col, row) relative to the board picture."""
    return col * S, row * S


def move_direction(side):
    i = bl.START_INDEX[side]
    (c0, r0), (c1, r1) = bl.LOOP[i], bl.LOOP[(i + 1) % len(bl.LOOP)]
    return c1 - c0, r1 - r0


def paint_board(ctx, w, h):
    start_squares = {bl.LOOP[bl.START_INDEX[s]]: s for s in bl.SIDES}
    star_squares = {bl.LOOP[i] for i in bl.STAR_INDICES}

    rounded_rect(ctx, 0, 0, w, h, 10)
    ctx.clip()
    fill(ctx, WHITE)
    ctx.paint()

    # bases
    for side in bl.SIDES:
        x, y = board_xy(*bl.BASE_CORNER[side])
        ctx.rectangle(x, y, 6 * S, 6 * S)
        fill(ctx, COLOUR[side])
        ctx.fill()
        rounded_rect(ctx, x + S, y + S, 4 * S, 4 * S, 14)
        fill(ctx, WHITE)
        ctx.fill_preserve()
        fill(ctx, DARK[side], 0.35)
        ctx.set_line_width(2)
        ctx.stroke()
        for px, py in bl.base_token_positions(side):
            px -= bl.BOARD_LEFT
            py -= bl.BOARD_TOP
            circle(ctx, px, py, 16)
            fill(ctx, LIGHT[side])
            ctx.fill_preserve()
            fill(ctx, COLOUR[side])
            ctx.set_line_width(3)
            ctx.stroke()
        bx, by = bl.base_centre(side)
        bx -= bl.BOARD_LEFT
        by -= bl.BOARD_TOP
        circle(ctx, bx, by, 19)
        fill(ctx, COLOUR[side])
        ctx.fill()
        mark(ctx, side, bx, by, 10.5, WHITE, (DARK[side], 1.2))

    # track: loop squares, coloured start squares, home columns
    for c, r in bl.LOOP:
        x, y = board_xy(c, r)
        ctx.rectangle(x, y, S, S)
        side = start_squares.get((c, r))
        fill(ctx, COLOUR[side] if side else WHITE)
        ctx.fill()
    for side in bl.SIDES:
        for c, r in bl.HOME_COLUMN[side]:
            x, y = board_xy(c, r)
            ctx.rectangle(x, y, S, S)
            fill(ctx, COLOUR[side])
            ctx.fill()
    ctx.set_line_width(1.3)
    for c, r in list(bl.LOOP) + [sq for s in bl.SIDES for sq in bl.HOME_COLUMN[s]]:
        x, y = board_xy(c, r)
        ctx.rectangle(x, y, S, S)
    fill(ctx, GRID)
    ctx.stroke()

    # safe squares
    for c, r in star_squares:
        x, y = board_xy(c, r)
        cx, cy = x + S / 2, y + S / 2
        side = start_squares.get((c, r))
        if side:
            # start square: star set back, arrow in front pointing the way pawns move
            dx, dy = move_direction(side)
            sx, sy = cx - dx * 6, cy - dy * 6
            star_path(ctx, sx, sy + 0.6, 9)
            fill(ctx, DARK[side], 0.5)
            ctx.fill()
            star_path(ctx, sx, sy, 9)
            fill(ctx, WHITE)
            ctx.fill()
            ctx.save()
            ctx.translate(cx, cy)
            ctx.rotate(math.atan2(dy, dx))
            ctx.move_to(16, 0)
            ctx.line_to(6.5, -7)
            ctx.line_to(6.5, 7)
            ctx.close_path()
            fill(ctx, WHITE)
            ctx.fill_preserve()
            fill(ctx, DARK[side], 0.6)
            ctx.set_line_width(0.9)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.stroke()
            ctx.restore()
        else:
            star_path(ctx, cx, cy, 12)
            fill(ctx, "#E3E9ED")
            ctx.fill_preserve()
            fill(ctx, "#8FA1AD")
            ctx.set_line_width(1.6)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.stroke()

    # centre: four triangles, each pointing in from its side's home square
    c0 = 6 * S
    mid = 7.5 * S
    for side in bl.SIDES:
        hc, hr = bl.HOME_SQUARE[side]
        dx, dy = hc - 7, hr - 7          # unit step from centre towards the home square
        px, py = -dy, dx
        half = 1.5 * S
        ctx.move_to(mid, mid)
        ctx.line_to(mid + dx * half + px * half, mid + dy * half + py * half)
        ctx.line_to(mid + dx * half - px * half, mid + dy * half - py * half)
        ctx.close_path()
        fill(ctx, COLOUR[side])
        ctx.fill()
        mark(ctx, side, mid + dx * 35, mid + dy * 35, 8, WHITE, alpha=0.55)
    ctx.set_line_width(1.5)
    ctx.move_to(c0, c0)
    ctx.line_to(c0 + 3 * S, c0 + 3 * S)
    ctx.move_to(c0 + 3 * S, c0)
    ctx.line_to(c0, c0 + 3 * S)
    fill(ctx, WHITE, 0.8)
    ctx.stroke()
    circle(ctx, mid, mid, 5)
    fill(ctx, WHITE)
    ctx.fill()

    # crisp edges around bases and the centre
    ctx.set_line_width(1.6)
    for side in bl.SIDES:
        x, y = board_xy(*bl.BASE_CORNER[side])
        ctx.rectangle(x, y, 6 * S, 6 * S)
    ctx.rectangle(c0, c0, 3 * S, 3 * S)
    fill(ctx, CHARCOAL, 0.45)
    ctx.stroke()

    ctx.reset_clip()
    rounded_rect(ctx, 1, 1, w - 2, h - 2, 9.5)
    fill(ctx, CHARCOAL)
    ctx.set_line_width(2)
    ctx.stroke()


def paint_board_background(ctx, w, h):
    fill(ctx, NIGHT)
    ctx.paint()
    # big calm discs
    for cx, cy, r in ((60, 60, 220), (500, 930, 260), (520, 120, 120), (20, 880, 110)):
        circle(ctx, cx, cy, r)
        fill(ctx, NIGHT_2)
        ctx.fill()
    # a soft "table" behind the board
    rounded_rect(ctx, -20, bl.BOARD_TOP - 14, w + 40, bl.BOARD_SIZE + 28, 0)
    fill(ctx, "#16203A")
    ctx.fill()
    # faint side-coloured corner hints by each side's die pad
    for side, (dx, dy) in bl.DICE_CORNER.items():
        circle(ctx, dx, dy, 52)
        fill(ctx, COLOUR[side], 0.16)
        ctx.fill()
        circle(ctx, dx, dy, 52)
        fill(ctx, COLOUR[side], 0.35)
        ctx.set_line_width(2)
        ctx.stroke()


# ---------------------------------------------------------------- tokens, frames, pads

def paint_token(side):
    def paint(ctx, w, h):
        token(ctx, side, w / 2, h / 2 - 0.6, 13.2)
    return paint


def paint_highlight(ctx, w, h):
    """The ring round a pawn that may move: white between two near-black edges, so it reads on
    every side's colour, on the white squares and on the bases alike."""
    cx, cy = w / 2, h / 2
    circle(ctx, cx, cy, 16.9)
    fill(ctx, "#101010")
    ctx.set_line_width(5.4)
    ctx.stroke()
    circle(ctx, cx, cy, 16.9)
    fill(ctx, WHITE)
    ctx.set_line_width(2.8)
    ctx.stroke()


def paint_highlight_glow(ctx, w, h):
    """The glow that pulses round the ring: a bright band with a dark edge outside it, seen
    against light and dark squares both."""
    cx, cy = w / 2, h / 2
    for width, a in ((3.2, 0.35), (1.8, 0.8)):
        circle(ctx, cx, cy, 21.4)
        fill(ctx, "#101010", a)
        ctx.set_line_width(width)
        ctx.stroke()
    circle(ctx, cx, cy, 19.6)
    fill(ctx, "#FFEA00")
    ctx.set_line_width(2.4)
    ctx.stroke()
    # four ticks pointing in at the pawn
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        ctx.move_to(cx + 18.2 * math.cos(a), cy + 18.2 * math.sin(a))
        ctx.line_to(cx + 22.6 * math.cos(a), cy + 22.6 * math.sin(a))
    icon_stroke(ctx, "#101010", 2.6)
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        ctx.move_to(cx + 18.6 * math.cos(a), cy + 18.6 * math.sin(a))
        ctx.line_to(cx + 22.2 * math.cos(a), cy + 22.2 * math.sin(a))
    icon_stroke(ctx, "#FFEA00", 1.2)


def paint_count_badge(side):
    """The badge behind the number of a side's pawns home."""
    def paint(ctx, w, h):
        circle(ctx, w / 2, h / 2, w / 2 - 0.8)
        fill(ctx, COLOUR[side])
        ctx.fill_preserve()
        fill(ctx, WHITE)
        ctx.set_line_width(1.4)
        ctx.stroke()
        circle(ctx, w / 2, h / 2, w / 2 - 0.3)
        fill(ctx, "#101010", 0.85)
        ctx.set_line_width(0.6)
        ctx.stroke()
    return paint


def fast_forward_icon(ctx, cx, cy, s, colour):
    for dx in (-s * 0.55, s * 0.35):
        ctx.move_to(cx + dx - s * 0.45, cy - s * 0.55)
        ctx.line_to(cx + dx + s * 0.45, cy)
        ctx.line_to(cx + dx - s * 0.45, cy + s * 0.55)
        ctx.close_path()
    fill(ctx, colour)
    ctx.fill()


def paint_fast_forward(on):
    """Fast-forward: four times as fast while only the computer plays on. Pressed, it turns
    gold and says so."""
    def paint(ctx, w, h):
        if on:
            cy = pill_button(ctx, w, h, GOLD, GOLD_DARK, "4x ON", ink="#3E2700", size=22, text_cx=96, max_w=80)
            fast_forward_icon(ctx, 34, cy, 16, "#3E2700")
        else:
            cy = pill_button(ctx, w, h, ACCENT, ACCENT_DARK, "4x", size=26, text_cx=96, max_w=80)
            fast_forward_icon(ctx, 38, cy, 16, WHITE)
    return paint


def paint_frame(side):
    def paint(ctx, w, h):
        # inner glow fading towards the yard
        for k in range(6):
            inset = 9 + k * 2.2
            rounded_rect(ctx, inset, inset, w - 2 * inset, h - 2 * inset, 12)
            fill(ctx, WHITE, 0.20 - k * 0.03)
            ctx.set_line_width(2.4)
            ctx.stroke()
        rounded_rect(ctx, 8.5, 8.5, w - 17, h - 17, 11)
        fill(ctx, WHITE)
        ctx.set_line_width(3.5)
        ctx.stroke()
        rounded_rect(ctx, 4, 4, w - 8, h - 8, 14)
        fill(ctx, COLOUR[side])
        ctx.set_line_width(6)
        ctx.stroke()
        for inset in (0.8, 7.2):
            rounded_rect(ctx, inset, inset, w - 2 * inset, h - 2 * inset, 14)
            fill(ctx, DARK[side])
            ctx.set_line_width(1.4)
            ctx.stroke()
        # the side's mark on the four corners, in small badges
        for bx, by in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
            circle(ctx, bx, by, 10)
            fill(ctx, COLOUR[side])
            ctx.fill_preserve()
            fill(ctx, DARK[side])
            ctx.set_line_width(1.4)
            ctx.stroke()
            mark(ctx, side, bx, by, 5.6, WHITE, (DARK[side], 0.8))
    return paint


def paint_dice_marker(side):
    def paint(ctx, w, h):
        lip_card(ctx, 2, 2, w - 4, h - 3, 16, COLOUR[side], DARK[side], 4)
        rounded_rect(ctx, 6, 6, w - 12, h - 15, 12)
        fill(ctx, WHITE, 0.4)
        ctx.set_line_width(1.5)
        ctx.stroke()
        mark(ctx, side, w / 2, h / 2 - 2, 15, WHITE, (DARK[side], 1.5))
        # corner marks stay visible while the die covers the middle
        for bx, by in ((9.5, 9.5), (w - 9.5, 9.5), (9.5, h - 13), (w - 9.5, h - 13)):
            mark(ctx, side, bx, by, 3.4, WHITE, (DARK[side], 0.6))
    return paint


def paint_finished(side):
    def paint(ctx, w, h):
        rounded_rect(ctx, 2, 2, w - 4, h - 4, 16)
        fill(ctx, COLOUR[side])
        ctx.fill_preserve()
        fill(ctx, DARK[side])
        ctx.set_line_width(3)
        ctx.stroke()
        rounded_rect(ctx, 10, 10, w - 20, h - 20, 11)
        fill(ctx, WHITE, 0.85)
        ctx.set_line_width(2.5)
        ctx.set_dash([7, 5])
        ctx.stroke()
        ctx.set_dash([])
        rays(ctx, w / 2, 88, 16, 80, WHITE, 0.12)
        trophy(ctx, w / 2, 82, 40, GOLD, (DARK[side], 2.2))
        mark(ctx, side, w / 2, 66, 12, WHITE, (GOLD_DARK, 1.4))
        # all four pawns are home whenever this shows: it says so
        text(ctx, "4/4", w / 2, 148, 34, INK[side], max_w=170,
             shadow=(DARK[side] if side != "YELLOW" else WHITE, 0.6))
        text(ctx, "HOME", w / 2, 184, 24, INK[side], max_w=170, spacing=3,
             shadow=(DARK[side] if side != "YELLOW" else WHITE, 0.6))
        for bx, by in ((28, 28), (w - 28, 28)):
            mark(ctx, side, bx, by, 8, WHITE, (DARK[side], 1.0))
    return paint


# ---------------------------------------------------------------- dice

def paint_die_face(value):
    def paint(ctx, w, h):
        die(ctx, w / 2, h / 2 - 2, 54, value)
    return paint


ROLL_FACES = [3, 5, 2, 6, 1, 4, 6, 2]


def paint_die_roll(step):
    def paint(ctx, w, h):
        # one full spin in eight steps; the die shrinks a little on its diagonal
        # (so it fits the square) which reads as a tumble
        a = step * math.pi / 4 + math.radians(12)
        fit = 58 / (abs(math.cos(a)) + abs(math.sin(a)))
        size = min(50, fit)
        for k, alpha in ((2, 0.14), (1, 0.28)):
            die(ctx, w / 2, h / 2, size, 1, a - k * math.radians(16), alpha, pips=False)
        die(ctx, w / 2, h / 2, size, ROLL_FACES[step], a)
        # speed lines
        ctx.new_path()
        for k in range(3):
            r = 29.5
            a0 = a + math.radians(150 + k * 8)
            ctx.new_sub_path()
            ctx.arc(w / 2, h / 2, r - k * 3.2, a0, a0 + math.radians(34))
        fill(ctx, WHITE, 0.7)
        ctx.set_line_width(1.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    return paint


def paint_roll_prompt_person(ctx, w, h):
    die(ctx, 30, 25, 36, 5, math.radians(-10))
    # tap ripples by the top-right corner
    for r, a in ((7, 0.95), (11.5, 0.6)):
        ctx.new_path()
        ctx.arc(52, 10, r, math.radians(100), math.radians(260))
        fill(ctx, WHITE, a)
        ctx.set_line_width(2.2)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    lip_card(ctx, 6, 44, 52, 19, 9.5, CORAL, CORAL_DARK, 3)
    text(ctx, "ROLL", 32, 52, 12, WHITE, max_w=44)


def paint_roll_prompt_computer(ctx, w, h):
    robot_face(ctx, 32, 36, 21)
    die(ctx, 52, 14, 17, 3, math.radians(14))


# ---------------------------------------------------------------- buttons and panels

def paint_exit_button(ctx, w, h):
    cx, cy, r = round_button(ctx, w, h)
    # door frame open to the right, arrow leaving through it
    ctx.move_to(cx + 3, cy - 9)
    ctx.line_to(cx + 3, cy - 12)
    ctx.line_to(cx - 12, cy - 12)
    ctx.line_to(cx - 12, cy + 12)
    ctx.line_to(cx + 3, cy + 12)
    ctx.line_to(cx + 3, cy + 9)
    icon_stroke(ctx, SLATE, 3.4)
    ctx.move_to(cx - 5, cy)
    ctx.line_to(cx + 13, cy)
    ctx.move_to(cx + 7.5, cy - 6)
    ctx.line_to(cx + 13.5, cy)
    ctx.line_to(cx + 7.5, cy + 6)
    icon_stroke(ctx, CORAL, 3.4)


def paint_quit_button(ctx, w, h):
    """A quiet pill at the foot of the first screen, above the banner's strip: nowhere near the
    back arrow of the other screens, nor under any of their buttons."""
    cy = pill_button(ctx, w, h, "#2B3A5E", "#141C30", "QUIT", size=24, text_cx=w / 2 + 14, max_w=110)
    cx = 44
    ctx.new_path()
    ctx.arc(cx, cy + 1, 9, math.radians(-55), math.radians(235))
    icon_stroke(ctx, CORAL, 3.0)
    ctx.move_to(cx, cy - 10)
    ctx.line_to(cx, cy - 1)
    icon_stroke(ctx, CORAL, 3.0)


def paint_back_button(ctx, w, h):
    cx, cy, r = round_button(ctx, w, h)
    ctx.move_to(cx + 12, cy)
    ctx.line_to(cx - 11, cy)
    ctx.move_to(cx - 2, cy - 9.5)
    ctx.line_to(cx - 11.5, cy)
    ctx.line_to(cx - 2, cy + 9.5)
    icon_stroke(ctx, SLATE, 4)


def paint_more_apps_button(ctx, w, h):
    cx, cy, r = round_button(ctx, w, h)
    cols = [COLOUR["RED"], SLATE, COLOUR["BLUE"], SLATE, SLATE, SLATE,
            COLOUR["GREEN"], SLATE, COLOUR["YELLOW"]]
    for k in range(9):
        gx, gy = (k % 3 - 1) * 9, (k // 3 - 1) * 9
        rounded_rect(ctx, cx + gx - 3.4, cy + gy - 3.4, 6.8, 6.8, 1.8)
        fill(ctx, cols[k])
        ctx.fill()


def solid_shape(ctx, points, colour, line_width):
    """A closed polygon filled and outlined in one colour, its corners rounded by the outline."""
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    fill(ctx, colour)
    ctx.fill_preserve()
    ctx.set_line_width(line_width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def speaker(ctx, cx, cy, colour):
    """A loudspeaker facing right, its cone centred a little left of (cx, cy)."""
    solid_shape(ctx, [(cx - 13, cy - 5), (cx - 7, cy - 5), (cx + 1, cy - 12), (cx + 1, cy + 12),
                      (cx - 7, cy + 5), (cx - 13, cy + 5)], colour, 2)


def paint_sound_on(ctx, w, h):
    cx, cy, r = round_button(ctx, w, h)
    speaker(ctx, cx - 2, cy, SLATE)
    for radius in (6, 11.5):
        ctx.new_path()
        ctx.arc(cx + 2, cy, radius, math.radians(-45), math.radians(45))
        icon_stroke(ctx, TEAL, 3)


def paint_sound_off(ctx, w, h):
    cx, cy, r = round_button(ctx, w, h)
    speaker(ctx, cx - 4, cy, "#90A4AE")
    ctx.move_to(cx + 4, cy - 6)
    ctx.line_to(cx + 14, cy + 6)
    ctx.move_to(cx + 14, cy - 6)
    ctx.line_to(cx + 4, cy + 6)
    icon_stroke(ctx, CORAL, 3.4)


def play_arrow(ctx, cx, cy, s, colour):
    solid_shape(ctx, [(cx - s * 0.45, cy - s * 0.6), (cx + s * 0.65, cy), (cx - s * 0.45, cy + s * 0.6)],
                colour, 3)


def paint_continue(ctx, w, h):
    cy = pill_button(ctx, w, h, TEAL, TEAL_DARK, "CONTINUE", size=32, text_cx=220, max_w=250)
    circle(ctx, 50, cy, 30)
    fill(ctx, WHITE, 0.22)
    ctx.fill()
    play_arrow(ctx, 52, cy, 22, WHITE)


def card(ctx, w, h, header=None, header_h=0):
    rounded_rect(ctx, 3, 7, w - 6, h - 9, 26)
    ctx.set_source_rgba(0, 0, 0, 0.28)
    ctx.fill()
    rounded_rect(ctx, 3, 2, w - 6, h - 9, 26)
    fill(ctx, "#FAFBFC")
    ctx.fill_preserve()
    fill(ctx, "#D5DDE3")
    ctx.set_line_width(1.5)
    ctx.stroke()
    if header:
        ctx.save()
        rounded_rect(ctx, 3, 2, w - 6, h - 9, 26)
        ctx.clip()
        ctx.rectangle(0, 0, w, header_h)
        fill(ctx, header)
        ctx.fill()
        ctx.restore()


def colour_dots(ctx, cx, cy, gap, r):
    for k, side in enumerate(bl.SIDES):
        x = cx + (k - 1.5) * gap
        circle(ctx, x, cy, r)
        fill(ctx, COLOUR[side])
        ctx.fill()
        mark(ctx, side, x, cy, r * 0.52, WHITE)


def paint_panel(ctx, w, h):
    card(ctx, w, h, ACCENT, 96)
    rays(ctx, w / 2, 48, 18, 260, WHITE, 0.06)
    trophy(ctx, 62, 44, 17, GOLD, (ACCENT_DARK, 1.5))
    trophy(ctx, w - 62, 44, 17, GOLD, (ACCENT_DARK, 1.5))
    text(ctx, "GAME OVER", w / 2, 48, 34, WHITE, max_w=260, shadow=(ACCENT_DARK, 0.9))
    colour_dots(ctx, w / 2, h - 34, 34, 10)


def paint_confirm_panel(ctx, w, h):
    card(ctx, w, h, ACCENT, 84)
    text(ctx, "EXIT GAME?", w / 2, 43, 32, WHITE, max_w=360, shadow=(ACCENT_DARK, 0.9))
    text(ctx, "This game will be lost.", w / 2, 128, 20, "#546E7A", max_w=380)


def paint_winner(side):
    def paint(ctx, w, h):
        lip_card(ctx, 2, 2, w - 4, h - 3, 28, COLOUR[side], DARK[side], 5)
        circle(ctx, 33, 29.5, 22)
        fill(ctx, DARK[side])
        ctx.fill()
        mark(ctx, side, 33, 29.5, 12, WHITE)
        text(ctx, side, 172, 29.5, 30, INK[side], max_w=200,
             shadow=(DARK[side], 0.5) if side != "YELLOW" else None)
    return paint


def pill_button(ctx, w, h, face, lip, label, ink=WHITE, outline=None, size=32, text_cx=None,
                max_w=None, depth=6):
    r = (h - depth) / 2 - 2
    lip_card(ctx, 2, 2, w - 4, h - 3, r, face, lip, depth)
    if outline:
        rounded_rect(ctx, 3, 3, w - 6, h - depth - 5, r - 1)
        fill(ctx, outline[0])
        ctx.set_line_width(outline[1])
        ctx.stroke()
    cy = 2 + (h - 3 - depth) / 2
    text(ctx, label, w / 2 if text_cx is None else text_cx, cy, size, ink,
         max_w=max_w or (w - 40), shadow=(lip, 0.55) if ink == WHITE else None)
    return cy


def paint_yes(ctx, w, h):
    pill_button(ctx, w, h, ACCENT, ACCENT_DARK, "YES", size=30)


def paint_no(ctx, w, h):
    pill_button(ctx, w, h, WHITE, "#B0BEC5", "NO", ink=ACCENT, outline=(ACCENT, 3), size=30)


def paint_vs_friends(ctx, w, h):
    cy = pill_button(ctx, w, h, CORAL, CORAL_DARK, "VS FRIENDS", size=32, text_cx=220, max_w=250)
    circle(ctx, 50, cy, 30)
    fill(ctx, WHITE, 0.22)
    ctx.fill()
    people_icon(ctx, 52, cy - 2, 24, WHITE)


def paint_vs_computer(ctx, w, h):
    cy = pill_button(ctx, w, h, ACCENT, ACCENT_DARK, "VS COMPUTER", size=32, text_cx=220, max_w=250)
    circle(ctx, 50, cy, 30)
    fill(ctx, WHITE, 0.22)
    ctx.fill()
    robot_face(ctx, 50, cy + 3, 15, face=WHITE, eye="#00E5FF", line=ACCENT_DARK)


PLAYER_SIDES = {2: ["RED", "GREEN"], 3: ["RED", "BLUE", "GREEN"], 4: ["RED", "BLUE", "GREEN", "YELLOW"]}


def paint_players(n):
    def paint(ctx, w, h):
        cy = pill_button(ctx, w, h, TEAL, TEAL_DARK, "%d PLAYERS" % n, size=32, text_cx=236, max_w=230)
        rounded_rect(ctx, 18, cy - 27, 96, 54, 27)
        fill(ctx, WHITE, 0.22)
        ctx.fill()
        sides = PLAYER_SIDES[n]
        gap = 20
        x0 = 66 - gap * (len(sides) - 1) / 2
        for k, side in enumerate(sides):
            pawn(ctx, x0 + k * gap, cy + 19, 36, COLOUR[side], (WHITE, 2.2))
    return paint


def paint_level(label, selected):
    def paint(ctx, w, h):
        if selected:
            cy = 2 + (h - 3 - 5) / 2
            lip_card(ctx, 2, 2, w - 4, h - 3, 26, GOLD, GOLD_DARK, 5)
            circle(ctx, 25, cy, 12)
            fill(ctx, WHITE)
            ctx.fill()
            check_mark(ctx, 25, cy + 0.5, 11, "#2E7D32", 3.2)
            text(ctx, label, 90, cy, 22, "#3E2700", max_w=96)
        else:
            cy = 2 + (h - 3 - 5) / 2
            rounded_rect(ctx, 3.5, 3.5, w - 7, h - 10, 25)
            fill(ctx, WHITE, 0.08)
            ctx.fill_preserve()
            fill(ctx, "#8E9BB3")
            ctx.set_line_width(2.5)
            ctx.stroke()
            text(ctx, label, w / 2, cy, 22, "#AEB9CC", max_w=124)
    return paint


def paint_level_caption(ctx, w, h):
    text(ctx, "COMPUTER LEVEL", w / 2, h / 2, 24, WHITE, max_w=370, shadow=("#000000", 0.35),
         spacing=2.0, alpha=0.92)


# ---------------------------------------------------------------- menu

def scatter_marks(ctx, spots, alpha):
    for k, (x, y, s) in enumerate(spots):
        side = bl.SIDES[k % 4]
        mark(ctx, side, x, y, s, COLOUR[side], alpha=alpha)


BANNER_H = 84             # the banner's strip at the foot of the screen
MENU_ART_FOOT = 960 - BANNER_H - 10


def paint_menu_background(ctx, w, h):
    fill(ctx, NIGHT)
    ctx.paint()
    ctx.save()
    circle(ctx, w / 2, 170, 290)
    ctx.clip()
    fill(ctx, "#212D4B")
    ctx.paint()
    rays(ctx, w / 2, 170, 24, 300, NIGHT_2, 1.0, turn=math.radians(4))
    ctx.restore()
    circle(ctx, w / 2, 170, 150)
    fill(ctx, NIGHT)
    ctx.fill()
    # four-colour strips top and bottom
    for k, side in enumerate(bl.SIDES):
        ctx.rectangle(k * w / 4, 0, w / 4, 8)
        ctx.rectangle(k * w / 4, h - 8, w / 4, 8)
        fill(ctx, COLOUR[side])
        ctx.fill()
    scatter_marks(ctx, [(40, 60, 12), (496, 52, 11), (90, 290, 9), (450, 300, 10),
                        (26, 190, 8), (514, 200, 9), (170, 40, 7), (372, 36, 8)], 0.55)
    # title tiles
    tile, gap = 98, 12
    x0 = (w - (4 * tile + 3 * gap)) / 2
    for k, (side, letter) in enumerate(zip(bl.SIDES, "LUDO")):
        ctx.save()
        cx = x0 + k * (tile + gap) + tile / 2
        cy = 172
        ctx.translate(cx, cy)
        ctx.rotate(math.radians((-5, 3, -3, 5)[k]))
        lip_card(ctx, -tile / 2, -tile / 2, tile, tile + 8, 20, COLOUR[side], DARK[side], 8)
        text(ctx, letter, 0, -2, 66, INK[side], shadow=(DARK[side], 0.6) if side != "YELLOW" else None)
        mark(ctx, side, tile / 2 - 14, -tile / 2 + 14, 6, WHITE, (DARK[side], 0.8))
        ctx.restore()
    # a row of pawns and dice at the foot of the screen, above the strip where the board's
    # banner stays once a match has been played
    # banner stays once a match has been played; the quit button stands in the middle of it
    base = MENU_ART_FOOT
    for k, side in enumerate(bl.SIDES):
        x = (52, 126, 414, 488)[k]
        ctx.save()
        ctx.translate(0, 4)
        pawn(ctx, x, base, 64, "#000000")
        ctx.restore()
        pawn(ctx, x, base, 64, COLOUR[side], (DARK[side], 2))
        mark(ctx, side, x, base - 22, 7, WHITE, (DARK[side], 1))
    die(ctx, 168, base - 14, 26, 6, math.radians(-14))
    die(ctx, 372, base - 16, 26, 3, math.radians(12))


# ---------------------------------------------------------------- ads

STUDIO = "Pip & Pawn Studio"


# The studio's other game, advertised in its own house ads: a puzzle of folding flat nets of
# squares into dice. Its name and pictures are the studio's own.
HOUSE_GAME = "PIPFOLD"
HOUSE_TAGLINE = "Fold the net, roll the die"

# A die's net: the six faces laid flat as a cross, (column, row, value).
NET = [(1, 0, 1), (0, 1, 2), (1, 1, 3), (2, 1, 5), (3, 1, 4), (1, 2, 6)]


def pip_face(ctx, x, y, size, value, face, ink, tilt=0.0):
    """One flat face of the net: a rounded square with its pips."""
    ctx.save()
    ctx.translate(x + size / 2, y + size / 2)
    ctx.rotate(tilt)
    rounded_rect(ctx, -size / 2, -size / 2, size, size, size * 0.18)
    fill(ctx, face)
    ctx.fill_preserve()
    fill(ctx, ink, 0.35)
    ctx.set_line_width(max(1.0, size * 0.03))
    ctx.stroke()
    step, pr = size * 0.26, size * 0.08
    for px, py in PIPS[value]:
        circle(ctx, px * step, py * step, pr)
    fill(ctx, ink)
    ctx.fill()
    ctx.restore()


def dice_net(ctx, cx, cy, size, lift=0.0):
    """The cross of six faces centred on (cx, cy); `lift` folds the outer faces up a little."""
    x0, y0 = cx - 2 * size, cy - 1.5 * size
    colours = [COLOUR["RED"], COLOUR["BLUE"], WHITE, COLOUR["GREEN"], COLOUR["YELLOW"], CORAL]
    for k, (c, r, v) in enumerate(NET):
        tilt = 0.0 if (c, r) == (1, 1) else lift * (1 if (c + r) % 2 else -1)
        face = colours[k]
        ink = CHARCOAL if face in (WHITE, COLOUR["YELLOW"]) else WHITE
        pip_face(ctx, x0 + c * size + 2, y0 + r * size + 2, size - 4, v, face, ink, tilt)


def paint_interstitial(ctx, w, h):
    fill(ctx, "#0F3B46")
    ctx.paint()
    rays(ctx, w / 2, 430, 18, 900, "#134B59", 1.0, turn=math.radians(5))
    circle(ctx, w / 2, 430, 200)
    fill(ctx, "#17606F")
    ctx.fill()
    dice_net(ctx, w / 2, 430, 88, lift=0.06)
    # the folded die it makes, tumbling beside the net
    die(ctx, 430, 600, 74, 5, math.radians(18))
    for x, y, r in ((70, 250, 7), (470, 230, 9), (90, 640, 6), (460, 700, 5), (480, 120, 6)):
        circle(ctx, x, y, r)
        fill(ctx, "#7FE3D2", 0.8)
        ctx.fill()
    text(ctx, "NEW PUZZLE!", 140, 60, 22, "#7FE3D2", anchor="left", max_w=220)
    text(ctx, HOUSE_GAME, w / 2, 160, 84, WHITE, shadow=("#06212A", 0.8), spacing=4, max_w=480)
    text(ctx, HOUSE_TAGLINE, w / 2, 690, 28, WHITE, max_w=460)
    text(ctx, "300 nets, one die at a time", w / 2, 728, 22, "#BFEDE5", max_w=460)
    ctx.save()
    ctx.translate(120, 770)
    pill_button(ctx, 300, 84, CORAL, CORAL_DARK, "PLAY FREE", size=36)
    ctx.restore()
    text(ctx, "from " + STUDIO, w / 2, 900, 18, "#BFEDE5")
    rounded_rect(ctx, 20, 44, 96, 32, 8)
    fill(ctx, WHITE, 0.18)
    ctx.fill()
    text(ctx, "AD", 68, 60, 16, WHITE, alpha=0.9)


def studio_logo(ctx, cx, cy, s):
    """Rounded tile with a pawn and a pip: the Pip & Pawn logo, about 2s across."""
    lip_card(ctx, cx - s, cy - s, 2 * s, 2 * s + s * 0.1, s * 0.36, CORAL, CORAL_DARK, s * 0.1)
    pawn(ctx, cx - s * 0.18, cy + s * 0.62, s * 1.25, WHITE)
    circle(ctx, cx + s * 0.52, cy - s * 0.42, s * 0.2)
    fill(ctx, WHITE)
    ctx.fill()


def paint_splash(ctx, w, h):
    fill(ctx, "#FFF6E8")
    ctx.paint()
    circle(ctx, w / 2, 400, 150)
    fill(ctx, "#FFE9CC")
    ctx.fill()
    studio_logo(ctx, w / 2, 392, 88)
    text(ctx, "Pip & Pawn", w / 2, 610, 52, "#3A2A1F", max_w=460)
    text(ctx, "STUDIO", w / 2, 665, 24, CORAL, spacing=10)
    colour_dots(ctx, w / 2, 860, 40, 11)


def paint_banner(ctx, w, h):
    fill(ctx, "#0F3B46")
    ctx.paint()
    for k, side in enumerate(bl.SIDES):
        ctx.rectangle(k * w / 4, h - 4, w / 4, 4)
        fill(ctx, COLOUR[side])
        ctx.fill()
    rounded_rect(ctx, 10, 8, 66, 66, 16)
    fill(ctx, "#17606F")
    ctx.fill()
    dice_net(ctx, 43, 41, 14)
    text(ctx, HOUSE_GAME, 92, 30, 28, WHITE, anchor="left", max_w=260, spacing=2)
    text(ctx, HOUSE_TAGLINE, 92, 58, 15, "#BFEDE5", anchor="left", max_w=290)
    ctx.save()
    ctx.translate(w - 142, 13)
    pill_button(ctx, 128, 58, CORAL, CORAL_DARK, "PLAY", size=24, depth=5)
    ctx.restore()


def paint_ad_close(ctx, w, h):
    cx, cy = w / 2, h / 2
    circle(ctx, cx, cy, 20)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill_preserve()
    fill(ctx, WHITE)
    ctx.set_line_width(2.4)
    ctx.stroke()
    d = 7.5
    ctx.move_to(cx - d, cy - d)
    ctx.line_to(cx + d, cy + d)
    ctx.move_to(cx + d, cy - d)
    ctx.line_to(cx - d, cy + d)
    icon_stroke(ctx, WHITE, 3.2)


# ---------------------------------------------------------------- the list

def sprite_list():
    """(folder, name, width, height, scale, painter) for every picture."""
    items = [
        (SPRITES, "board", 540, 540, SPRITE_SCALE, paint_board),
        (SPRITES, "board_background", 540, 960, BACKDROP_SCALE, paint_board_background),
        (SPRITES, "highlight", 40, 40, SPRITE_SCALE, paint_highlight),
        (SPRITES, "highlight_glow", 48, 48, SPRITE_SCALE, paint_highlight_glow),
        (SPRITES, "fast_forward", 150, 60, SPRITE_SCALE, paint_fast_forward(False)),
        (SPRITES, "fast_forward_on", 150, 60, SPRITE_SCALE, paint_fast_forward(True)),
    ]
    for side in bl.SIDES:
        word = bl.COLOUR_WORD[side]
        items += [
            (SPRITES, "token_" + word, 30, 30, SPRITE_SCALE, paint_token(side)),
            (SPRITES, "frame_" + word, 216, 216, SPRITE_SCALE, paint_frame(side)),
            (SPRITES, "dice_marker_" + word, 76, 76, SPRITE_SCALE, paint_dice_marker(side)),
            (SPRITES, "finished_" + word, 216, 216, SPRITE_SCALE, paint_finished(side)),
            (SPRITES, "winner_" + word, 300, 64, SPRITE_SCALE, paint_winner(side)),
            (SPRITES, "count_badge_" + word, 17, 17, SPRITE_SCALE, paint_count_badge(side)),
        ]
    items += [
        (SPRITES, "roll_prompt_person", 64, 64, SPRITE_SCALE, paint_roll_prompt_person),
        (SPRITES, "roll_prompt_computer", 64, 64, SPRITE_SCALE, paint_roll_prompt_computer),
    ]
    items += [(SPRITES, "dice_roll_%d" % (k + 1), 64, 64, SPRITE_SCALE, paint_die_roll(k)) for k in range(8)]
    items += [(SPRITES, "dice_%d" % v, 64, 64, SPRITE_SCALE, paint_die_face(v)) for v in range(1, 7)]
    items += [
        (SPRITES, "exit_button", 56, 56, SPRITE_SCALE, paint_exit_button),
        (SPRITES, "panel", 440, 520, SPRITE_SCALE, paint_panel),
        (SPRITES, "confirm_panel", 440, 300, SPRITE_SCALE, paint_confirm_panel),
        (SPRITES, "button_yes", 170, 70, SPRITE_SCALE, paint_yes),
        (SPRITES, "button_no", 170, 70, SPRITE_SCALE, paint_no),
        (SPRITES, "menu_background", 540, 960, BACKDROP_SCALE, paint_menu_background),
        (SPRITES, "button_vs_friends", 380, 90, SPRITE_SCALE, paint_vs_friends),
        (SPRITES, "button_vs_computer", 380, 90, SPRITE_SCALE, paint_vs_computer),
        (SPRITES, "button_two_players", 380, 90, SPRITE_SCALE, paint_players(2)),
        (SPRITES, "button_three_players", 380, 90, SPRITE_SCALE, paint_players(3)),
        (SPRITES, "button_four_players", 380, 90, SPRITE_SCALE, paint_players(4)),
    ]
    for level in ("easy", "medium", "hard"):
        items += [
            (SPRITES, level + "_normal", 150, 70, SPRITE_SCALE, paint_level(level.upper(), False)),
            (SPRITES, level + "_selected", 150, 70, SPRITE_SCALE, paint_level(level.upper(), True)),
        ]
    items += [
        (SPRITES, "button_quit", 180, 60, SPRITE_SCALE, paint_quit_button),
        (SPRITES, "button_back", 56, 56, SPRITE_SCALE, paint_back_button),
        (SPRITES, "button_more_apps", 56, 56, SPRITE_SCALE, paint_more_apps_button),
        (SPRITES, "sound_on", 56, 56, SPRITE_SCALE, paint_sound_on),
        (SPRITES, "sound_off", 56, 56, SPRITE_SCALE, paint_sound_off),
        (SPRITES, "button_continue", 380, 90, SPRITE_SCALE, paint_continue),
        (SPRITES, "level_caption", 380, 40, SPRITE_SCALE, paint_level_caption),
        (ADS, "interstitial", 540, 960, BACKDROP_SCALE, paint_interstitial),
        (ADS, "splash", 540, 960, BACKDROP_SCALE, paint_splash),
        (ADS, "LudoBanner", 540, BANNER_H, BACKDROP_SCALE, paint_banner),
        (ADS, "ad_close", 48, 48, SPRITE_SCALE, paint_ad_close),
    ]
    return items


def render(folder, name, w, h, scale, painter):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w * scale, h * scale)
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    painter(ctx, w, h)
    surface.flush()
    path = os.path.join(folder, name + ".png")
    surface.write_to_png(path)
    return path


def shrink(paths):
    """Palette-quantise with pngquant: flat art loses nothing visible and the files
    drop to about 40%. pngquant is deterministic, so the bytes stay reproducible."""
    tool = shutil.which("pngquant")
    if not tool:
        print("pngquant not found: PNGs left unquantised (install the pngquant package)")
        return
    # 98/99: a file was kept as it was because quantising did not pay off
    rc = subprocess.call([tool, "--force", "--ext", ".png", "--quality", "70-100",
                          "--speed", "1", "--strip", "--skip-if-larger", "--"] + paths)
    if rc not in (0, 98, 99):
        raise SystemExit("pngquant failed with code %d" % rc)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    only = set(args)
    os.makedirs(SPRITES, exist_ok=True)
    os.makedirs(ADS, exist_ok=True)
    paths = [render(*item) for item in sprite_list() if not only or item[1] in only]
    if "--raw" not in argv:
        shrink(paths)
    for path in paths:
        print("%-40s %7d bytes" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main(sys.argv)
