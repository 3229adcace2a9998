"""Board geometry shared by the scene generator and the picture generator.

Scene units are the points of a 540 x 960 portrait screen, y growing downward.
The board is 15 x 15 squares of 36 units and fills the screen's width.
"""

SQUARE = 36
BOARD_SIZE = 15 * SQUARE
BOARD_LEFT = 0
BOARD_TOP = 210  # (960 - 540) / 2

SIDES = ["RED", "BLUE", "GREEN", "YELLOW"]  # turn order, the way pawns move
COLOUR_WORD = {"RED": "red", "BLUE": "blue", "GREEN": "green", "YELLOW": "yellow"}


def square_centre(col, row):
    """Centre of board square (col, row) in scene units; row 0 is the top row."""
    return (BOARD_LEFT + col * SQUARE + SQUARE / 2, BOARD_TOP + row * SQUARE + SQUARE / 2)


def _loop():
    """The 52 squares of the shared loop, clockwise, starting at red's start square."""
    squares = []
    squares += [(6, r) for r in range(13, 8, -1)]   # up the left column of the bottom arm
    squares += [(c, 8) for c in range(5, -1, -1)]   # west along the lower row of the left arm
    squares += [(0, 7)]
    squares += [(c, 6) for c in range(0, 6)]        # east along the upper row of the left arm
    squares += [(6, r) for r in range(5, -1, -1)]   # up the left column of the top arm
    squares += [(7, 0)]
    squares += [(8, r) for r in range(0, 6)]        # down the right column of the top arm
    squares += [(c, 6) for c in range(9, 15)]       # east along the upper row of the right arm
    squares += [(14, 7)]
    squares += [(c, 8) for c in range(14, 8, -1)]   # west along the lower row of the right arm
    squares += [(8, r) for r in range(9, 15)]       # down the right column of the bottom arm
    squares += [(7, 14)]
    squares += [(6, 14)]
    assert len(squares) == 52 and len(set(squares)) == 52
    return squares


LOOP = _loop()

# Index into LOOP of each side's start square: sides enter 13 squares apart.
START_INDEX = {"RED": 0, "BLUE": 13, "GREEN": 26, "YELLOW": 39}

# Safe squares: the four start squares and the four squares eight ahead of them.
STAR_INDICES = sorted({i for s in START_INDEX.values() for i in (s, (s + 8) % 52)})

# Home column (5 squares, from the loop inward) and home square of each side.
HOME_COLUMN = {
    "RED": [(7, r) for r in range(13, 8, -1)],
    "BLUE": [(c, 7) for c in range(1, 6)],
    "GREEN": [(7, r) for r in range(1, 6)],
    "YELLOW": [(c, 7) for c in range(13, 8, -1)],
}
HOME_SQUARE = {"RED": (7, 8), "BLUE": (6, 7), "GREEN": (7, 6), "YELLOW": (8, 7)}
HOME_CENTRE = (7, 7)  # the square where the four home squares meet

# Bases: 6 x 6 corner areas, given by their top-left square.
BASE_CORNER = {"RED": (0, 9), "BLUE": (0, 0), "GREEN": (9, 0), "YELLOW": (9, 9)}


def loop_square_name(index):
    if index in STAR_INDICES:
        return "Star"
    return "Square %02d" % (index + 1)


def colour_path(side):
    """The side's 57 squares as (col, row, name): 51 loop squares, 5 home-column squares, home."""
    start = START_INDEX[side]
    path = []
    for k in range(51):
        i = (start + k) % 52
        c, r = LOOP[i]
        path.append((c, r, loop_square_name(i)))
    word = side.capitalize()
    for k, (c, r) in enumerate(HOME_COLUMN[side]):
        path.append((c, r, "%s Home Column %d" % (word, k + 1)))
    c, r = HOME_SQUARE[side]
    path.append((c, r, "%s Home" % word))
    assert len(path) == 57
    return path


def base_token_positions(side):
    """Where the four tokens of a side stand in their base (scene units), pawn I to IV."""
    bc, br = BASE_CORNER[side]
    x0, y0 = BOARD_LEFT + bc * SQUARE, BOARD_TOP + br * SQUARE
    # The base's inner yard spans squares 1..4 of the corner; tokens sit on a 2 x 2 grid in it.
    offsets = [(2, 2), (4, 2), (2, 4), (4, 4)]
    return [(x0 + ox * SQUARE, y0 + oy * SQUARE) for ox, oy in offsets]


def base_centre(side):
    bc, br = BASE_CORNER[side]
    return (BOARD_LEFT + (bc + 3) * SQUARE, BOARD_TOP + (br + 3) * SQUARE)


# Where the die sits for each side: outside the board, beside the side's base.
DICE_CORNER = {
    "BLUE": (70, 150),
    "GREEN": (470, 150),
    "RED": (70, 810),
    "YELLOW": (470, 810),
}

if __name__ == "__main__":
    for side in SIDES:
        p = colour_path(side)
        print(side, p[0], p[8], p[50], p[51], p[56])
