#!/usr/bin/python3
"""Draws a scene file the way the game first shows it, into a PNG, for checking by eye.

    /usr/bin/python3 tools/preview_scene.py SCENE.json OUT.png [--show ID,...] [--hide ID,...]
                                            [--boxes] [--names]

--show and --hide force objects (by id) shown or hidden; --boxes outlines trigger boxes and
--names writes each trigger object's name on it (to check square names against the board).
Labels are drawn plainly; tints multiply the picture as the game does.
"""

import json
import os
import sys

import cairo

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPRITES = os.path.join(ROOT, "assets", "sprites")


def parse_args(argv):
    opts = {"show": set(), "hide": set(), "boxes": False, "names": False}
    pos = []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ("--show", "--hide"):
            opts[a[2:]] = set(argv[i + 1].split(","))
            i += 2
            continue
        if a == "--boxes":
            opts["boxes"] = True
        elif a == "--names":
            opts["names"] = True
        else:
            pos.append(a)
        i += 1
    if len(pos) != 2:
        sys.exit(__doc__)
    return pos[0], pos[1], opts


_cache = {}


def sprite(name):
    if name not in _cache:
        _cache[name] = cairo.ImageSurface.create_from_png(os.path.join(SPRITES, name + ".png"))
    return _cache[name]


def colour(hexstr):
    h = hexstr.lstrip("#")
    vals = [int(h[k:k + 2], 16) / 255 for k in range(0, len(h), 2)]
    return vals + [1.0] * (4 - len(vals))


def draw(ctx, obj, parent_xy, opts, boxes):
    oid = obj.get("id")
    active = obj.get("active", True)
    if oid in opts["show"]:
        active = True
    if oid in opts["hide"]:
        active = False
    if not active:
        return
    p = obj.get("position", [0, 0])
    x, y = parent_xy[0] + p[0], parent_xy[1] + p[1]
    w, h = obj.get("size", [0, 0])
    alpha = obj.get("opacity", 1.0)
    img = obj.get("image")
    if img and w > 0 and h > 0:
        surf = sprite(img["sprite"])
        ctx.save()
        ctx.translate(x - w / 2, y - h / 2)
        ctx.scale(w / surf.get_width(), h / surf.get_height())
        ctx.set_source_surface(surf, 0, 0)
        if "tint" in img:
            r, g, b, a = colour(img["tint"])
            ctx.push_group()
            ctx.paint()
            ctx.set_operator(cairo.OPERATOR_MULTIPLY)
            ctx.set_source_rgb(r, g, b)
            ctx.rectangle(0, 0, surf.get_width(), surf.get_height())
            ctx.fill()
            ctx.set_operator(cairo.OPERATOR_DEST_IN)
            ctx.set_source_surface(surf, 0, 0)
            ctx.paint()
            ctx.pop_group_to_source()
            ctx.paint_with_alpha(a * alpha)
        else:
            ctx.paint_with_alpha(alpha)
        ctx.restore()
    label = obj.get("label")
    if label:
        ctx.save()
        ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(label.get("size", 24))
        r, g, b, a = colour(label.get("color", "#ffffff"))
        ctx.set_source_rgba(r, g, b, a * alpha)
        ext = ctx.text_extents(label.get("text", ""))
        ctx.move_to(x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing)
        ctx.show_text(label.get("text", ""))
        ctx.restore()
    if "trigger" in obj:
        boxes.append((obj["name"], x, y, obj["trigger"]["size"]))
    for child in obj.get("children", []):
        draw(ctx, child, (x, y), opts, boxes)


def main():
    scene_path, out, opts = parse_args(sys.argv[1:])
    with open(scene_path) as f:
        doc = json.load(f)
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, 540 * 2, 960 * 2)
    ctx = cairo.Context(surf)
    ctx.scale(2, 2)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    boxes = []
    for obj in doc["objects"]:
        draw(ctx, obj, (0, 0), opts, boxes)
    if opts["boxes"] or opts["names"]:
        for name, x, y, (w, h) in boxes:
            if opts["boxes"]:
                ctx.set_source_rgba(1, 0, 1, 0.8)
                ctx.set_line_width(0.6)
                ctx.rectangle(x - w / 2 + 0.5, y - h / 2 + 0.5, w - 1, h - 1)
                ctx.stroke()
            if opts["names"]:
                ctx.set_source_rgba(0, 0, 0, 1)
                ctx.select_font_face("DejaVu Sans")
                ctx.set_font_size(5)
                short = name.replace("Square ", "").replace("Home Column ", "C").replace(" Home", "H")
                ext = ctx.text_extents(short)
                ctx.move_to(x - ext.width / 2, y + 2)
                ctx.show_text(short)
    surf.write_to_png(out)


if __name__ == "__main__":
    main()
