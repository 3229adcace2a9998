#!/usr/bin/python3
"""Writes the board scene "Ludo" (assets/scenes/ludo.json) from the board geometry.

Everything about where things are comes from board_layout.py: the squares of the four colour
paths, the star squares, the home columns, the bases and the die corners. This script only
decides how the scene's objects are made and wired to the board controller.

    /usr/bin/python3 tools/make_board_scene.py [--check]

--check compares the generated scene with the file on disk and fails if they differ.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import board_layout as bl  # noqa: E402

ROOT = os.path.dirname(HERE)
OUT = os.path.join(ROOT, "assets", "scenes", "ludo.json")

NUMERALS = ["I", "II", "III", "IV"]
RECORD_ORDER = ["RED", "GREEN", "BLUE", "YELLOW"]
CAP = {"RED": "Red", "GREEN": "Green", "BLUE": "Blue", "YELLOW": "Yellow"}
WORD = bl.COLOUR_WORD

SQUARE_BOX = [bl.SQUARE, bl.SQUARE]
TOKEN_SIZE = [30, 30]
TOKEN_BOX = [12, 12]
HIGHLIGHT_SIZE = [40, 40]
GLOW_SIZE = [48, 48]  # drawn round the tap target, taking no touches
DIE_SIZE = [64, 64]
BASE_AREA = [6 * bl.SQUARE, 6 * bl.SQUARE]
SCREEN_CENTRE = [270, 480]
DIM = "#000000a6"  # the shade behind a dialog: the board shows through, dimmed


def xy(p):
    return [round(p[0], 3), round(p[1], 3)]


def pawn_stem(side, numeral):
    return "%sPlayer%s" % (WORD[side], numeral)


def pawn_index(side, k):
    """The pawn's place in the board's pawn table: red I to IV, green, blue, yellow."""
    return RECORD_ORDER.index(side) * 4 + k


def pawn_name(side, numeral):
    return "%s PLAYER %s" % (side, numeral)


COUNT_SIZE = [17, 17]
COUNT_OFFSET = 19  # from the home square's centre, outward, clear of the tokens stacked there
COUNT_INK = {"RED": "#FFFFFF", "GREEN": "#FFFFFF", "BLUE": "#FFFFFF", "YELLOW": "#4A3400"}


def image(sprite, blocks=False, tint=None):
    img = {"sprite": sprite, "blocksInput": blocks}
    if tint:
        img["tint"] = tint
    return img


def squares():
    """The square objects, and each side's colour path as a list of their ids.

    A loop square is one object, shared by every path that passes it; its name is its identity
    for captures, so only the eight star squares share a name ("Star")."""
    objects = []
    loop_ids = []
    for i, (c, r) in enumerate(bl.LOOP):
        sid = "loop_%02d" % (i + 1)
        loop_ids.append(sid)
        objects.append({"name": bl.loop_square_name(i), "id": sid, "tag": "blocks",
                        "position": xy(bl.square_centre(c, r)), "size": SQUARE_BOX,
                        "trigger": {"size": SQUARE_BOX}})
    paths = {}
    for side in bl.SIDES:
        ids = []
        path = bl.colour_path(side)
        start = bl.START_INDEX[side]
        for k, (c, r, name) in enumerate(path):
            if k < 51:
                sid = loop_ids[(start + k) % 52]
                assert objects[(start + k) % 52]["name"] == name
            else:
                sid = "%s_%s" % (WORD[side], "home" if k == 56 else "column_%d" % (k - 50))
                square = {"name": name, "id": sid, "tag": "blocks",
                          "position": xy(bl.square_centre(c, r)), "size": SQUARE_BOX,
                          "trigger": {"size": SQUARE_BOX}}
                if k == 56:
                    square["children"] = [home_count(side)]
                objects.append(square)
            ids.append(sid)
        paths[side] = ids
    return objects, paths


def home_count(side):
    """How many of the side's pawns are home: a badge the display shows on the home square's
    outer edge while any pawn stands there, with their number."""
    c, r = bl.HOME_SQUARE[side]
    mc, mr = bl.HOME_CENTRE
    # away from the middle of the board, where the four home squares meet
    dx, dy = (c - mc) * COUNT_OFFSET, (r - mr) * COUNT_OFFSET
    return {"name": "Home Count", "id": "%s_home_count" % WORD[side], "position": [dx, dy],
            "size": COUNT_SIZE, "image": image("count_badge_%s" % WORD[side]),
            "label": {"text": "0", "size": 10.5, "color": COUNT_INK[side]},
            "display": {"count": True}}


def safe_houses():
    """Trigger objects named "Safe House" over the first square of each home column. They are in
    no colour path, so no capture ever compares their name."""
    out = []
    for side in bl.SIDES:
        c, r = bl.HOME_COLUMN[side][0]
        out.append({"name": "Safe House", "id": "safe_house_%s" % WORD[side], "tag": "blocks",
                    "position": xy(bl.square_centre(c, r)), "size": SQUARE_BOX,
                    "trigger": {"size": SQUARE_BOX}})
    return out


def token(side, k):
    numeral = NUMERALS[k]
    stem = pawn_stem(side, numeral)
    base = bl.base_token_positions(side)[k]
    return {
        "name": stem, "id": stem, "position": xy(base), "size": TOKEN_SIZE,
        # A token takes no touches of its own: a tap on pawns that share a square reaches the
        # highlight border of the one that may move, whichever is drawn on top.
        "image": image("token_%s" % WORD[side]),
        "trigger": {"size": TOKEN_BOX},
        # The pawn button marks a pawn that may be chosen; it is pressed through the border.
        "button": {"interactable": False},
        # Pawns sharing a square are drawn side by side, smaller.
        "display": {"stack": True},
        "components": [{"type": "%sPlayer%s_Script" % (CAP[side], numeral)}],
        "children": [{
            # The highlight border is the pawn's tap target, drawn over the token: a solid
            # ring, and a glow around it that pulses.
            "name": pawn_name(side, numeral), "id": stem + "_Border", "active": False,
            "size": HIGHLIGHT_SIZE, "image": image("highlight", blocks=True),
            "button": {"target": "game", "handler": "movePawn", "argument": pawn_index(side, k),
                       "interactable": False},
            "children": [{"name": "Glow", "size": GLOW_SIZE, "image": image("highlight_glow"),
                          "display": {"pulse": True}}],
        }],
    }


def die():
    corner = bl.DICE_CORNER["RED"]
    return {
        "name": "Dice", "id": "diceRoll", "position": xy(corner),
        "children": [
            {"name": "Roll Prompt", "id": "RollImageObjectRef", "size": DIE_SIZE,
             "image": image("roll_prompt_person")},
            {"name": "Dice Face", "id": "DiceImageObjRef", "size": DIE_SIZE, "active": False,
             "image": image("dice_1")},
            {"name": "DiceRoll", "id": "DiceRoll", "size": DIE_SIZE,
             "button": {"target": "game", "handler": "DiceRoll"}},
        ],
    }


def game_fields(paths):
    # The sides and the pawns as lists of records, in record order and pawn order.
    f = {"sides": [], "pawns": []}
    for side in RECORD_ORDER:
        f["sides"].append({"name": WORD[side], "frame": "frame" + CAP[side],
                           "diceRef": "dice%sRef" % CAP[side], "screen": "%sScreen" % WORD[side],
                           "diceRollPos": "%sDiceRollPos" % WORD[side],
                           "movementBlocks": paths[side]})
    for side in RECORD_ORDER:
        for n in NUMERALS:
            stem = pawn_stem(side, n)
            f["pawns"].append({"name": stem, "token": stem, "border": stem + "_Border", "button": stem})
    f["diceRoll"] = "diceRoll"
    f["DiceRollButton"] = "DiceRoll"
    f["confirmScreen"] = "confirmScreen"
    f["gameCompletedScreen"] = "gameCompletedScreen"
    f["AIImageRollRef"] = "roll_prompt_computer"
    f["RollImageRollRef"] = "roll_prompt_person"
    f["RollImageObjectRef"] = "RollImageObjectRef"
    f["DiceImageObjRef"] = "DiceImageObjRef"
    f["diceImageRef"] = "DiceImageObjRef"
    f["DiceImagesList"] = ["dice_%d" % v for v in range(1, 7)]
    f["diceAnimImagesRefList"] = ["dice_roll_%d" % k for k in range(1, 9)]
    f["fastForwardButton"] = "FastForward"
    f["fastForwardSprite"] = "fast_forward"
    f["fastForwardOnSprite"] = "fast_forward_on"
    return f


FAST_FORWARD_AT = (270, 812)
FAST_FORWARD_SIZE = (150, 60)
INK = "#37474F"
QUIET_INK = "#546E7A"


def button(name, sprite, position, size=(170, 70)):
    """A button object named after its handler on the board controller."""
    return {"name": name, "id": name, "position": list(position), "size": list(size),
            "image": image(sprite, True), "button": {"target": "game", "handler": name}}


def end_of_game_panel():
    """The end-of-game panel over a shade of the board: the title, one entry per side (dimmed
    until the winners panel lights the sides that finished), and the replay question."""
    entries = []
    for k, side in enumerate(RECORD_ORDER):
        entries.append({"name": "%s Winner" % CAP[side], "id": "%sWinner" % WORD[side],
                        "position": [0, -100 + 56 * k], "size": [240, 52],
                        "image": image("winner_%s" % WORD[side]), "opacity": 0.4})
    panel = {"name": "Panel", "size": [440, 520], "image": image("panel", True), "children": [
        {"name": "Winner Title", "id": "winnerText", "position": [0, -140], "size": [400, 40],
         "label": {"text": "WINNERS", "size": 30, "color": INK}},
    ] + entries + [
        {"name": "Play Again", "position": [0, 118], "size": [400, 32],
         "label": {"text": "PLAY AGAIN?", "size": 22, "color": QUIET_INK}},
        button("yesGameCompleted", "button_yes", (-95, 175)),
        button("noGameCompleted", "button_no", (95, 175)),
    ]}
    return {"name": "Game Completed", "id": "gameCompletedScreen", "active": False,
            "position": SCREEN_CENTRE, "size": [540, 960],
            "image": image("board_background", blocks=True, tint=DIM),
            "components": [{"type": "WinnerManager", "fields": {
                "redWinner": "redWinner", "greenWinner": "greenWinner",
                "blueWinner": "blueWinner", "yellowWinner": "yellowWinner",
                "winnerTextRef": "winnerText"}}],
            "children": [panel]}


def exit_confirmation():
    """The exit confirmation, drawn over everything else (also over the end-of-game panel)."""
    panel = {"name": "Panel", "size": [440, 300], "image": image("confirm_panel", True),
             "children": [button("yesMethod", "button_yes", (-95, 60)),
                          button("noMethod", "button_no", (95, 60))]}
    return {"name": "Exit Confirmation", "id": "confirmScreen", "active": False,
            "position": SCREEN_CENTRE, "size": [540, 960],
            "image": image("board_background", blocks=True, tint=DIM), "children": [panel]}


def exit_button():
    return button("ExitMethod", "exit_button", (496, 44), (56, 56))


def sound_toggle():
    """The sound button beside the exit button; its own component switches the cues."""
    return {"name": "SoundToggle", "id": "soundToggle", "position": [424, 44], "size": [56, 56],
            "image": image("sound_on", True),
            "button": {"target": "soundToggle", "handler": "SoundToggle"},
            "components": [{"type": "SoundToggleButton", "fields": {
                "soundOnImage": "sound_on", "soundOffImage": "sound_off"}}]}
def fast_forward_button():
    """Shown once only the computer plays on: between the two lower die corners, above the
    banner's strip."""
    b = button("FastForward", "fast_forward", FAST_FORWARD_AT, FAST_FORWARD_SIZE)
    b["active"] = False
    return b


def scene():
    square_objects, paths = squares()
    objects = [
        # First, so that whoever looks for the board controller finds it at once.
        {"name": "Game", "id": "game",
         "components": [{"type": "GameScript", "fields": game_fields(paths)}]},
        {"name": "SoundBank", "components": [{"type": "SoundManagerScript", "fields": {
            "buttonAudioClip": "button", "dismissalAudioClip": "dismissal",
            "diceAudioClip": "dice", "winAudioClip": "win",
            "safeHouseAudioClip": "safe-house", "playerAudioClip": "player"}}]},
        # Push messages are handled wherever the player is: on the board too.
        {"name": "GlobalNotificationHandler", "components": [{"type": "GlobalNotificationHandler"}]},
        {"name": "Background", "position": SCREEN_CENTRE, "size": [540, 960],
         "image": image("board_background", True)},
        {"name": "Board", "position": xy((bl.BOARD_LEFT + bl.BOARD_SIZE / 2,
                                          bl.BOARD_TOP + bl.BOARD_SIZE / 2)),
         "size": [bl.BOARD_SIZE, bl.BOARD_SIZE], "image": image("board", True)},
    ]
    objects += square_objects
    objects += safe_houses()
    for side in RECORD_ORDER:
        objects.append({"name": "Turn Frame %s" % CAP[side], "id": "frame" + CAP[side],
                        "active": side == "RED", "position": xy(bl.base_centre(side)),
                        "size": BASE_AREA, "image": image("frame_%s" % WORD[side])})
    for side in RECORD_ORDER:
        objects.append({"name": "Finished %s" % CAP[side], "id": "%sScreen" % WORD[side],
                        "active": False, "position": xy(bl.base_centre(side)),
                        "size": BASE_AREA, "image": image("finished_%s" % WORD[side])})
    for side in RECORD_ORDER:
        objects.append({"name": "Dice Marker %s" % CAP[side], "id": "dice%sRef" % CAP[side],
                        "position": xy(bl.DICE_CORNER[side]), "size": [76, 76],
                        "image": image("dice_marker_%s" % WORD[side])})
    for side in RECORD_ORDER:
        objects.append({"name": "Dice Corner %s" % CAP[side],
                        "id": "%sDiceRollPos" % WORD[side], "position": xy(bl.DICE_CORNER[side])})
    objects.append(die())
    for side in RECORD_ORDER:
        for k in range(4):
            objects.append(token(side, k))
    objects.append(exit_button())
    objects.append(sound_toggle())
    objects.append(fast_forward_button())
    objects.append(end_of_game_panel())
    objects.append(exit_confirmation())
    return {"scene": "Ludo", "objects": objects}


def render(doc):
    # One object a line keeps the file readable and its diffs small.
    lines = ['{"scene": %s, "objects": [' % json.dumps(doc["scene"])]
    objs = doc["objects"]
    for i, o in enumerate(objs):
        lines.append("  " + json.dumps(o, separators=(", ", ": ")) + ("," if i + 1 < len(objs) else ""))
    lines.append("]}")
    return "\n".join(lines) + "\n"


def main():
    text = render(scene())
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                sys.exit("%s is not what tools/make_board_scene.py makes; run it" % OUT)
        return
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
