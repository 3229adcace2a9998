#!/usr/bin/python3
"""End-to-end tests of the game in its window: the real program under Xvfb, driven with
xdotool, looked at through screenshots (ImageMagick's import). Each case is one CTest test:

    window_e2e.py LUDO_BINARY ASSET_DIR SCREENS_DIR CASE

The screenshots of every case stay in SCREENS_DIR/CASE/ for a person to look at.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xvfb_display import Display  # noqa: E402
import board_layout as bl  # noqa: E402

BINARY, ASSETS, SCREENS, CASE = sys.argv[1:5]
SCENE_W, SCENE_H = 540, 960
shots_dir = os.path.join(SCREENS, CASE)
shutil.rmtree(shots_dir, ignore_errors=True)
os.makedirs(shots_dir)
failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


# --- the scene files: where an object is and what it shows -----------------------------------

def scene_objects(scene_file):
    """Every object of a scene file by name and by id: world position, size, sprite, shown."""
    with open(os.path.join(ASSETS, "scenes", scene_file)) as f:
        doc = json.load(f)
    found = {}

    def walk(objects, ox, oy, shown):
        for o in objects:
            p = o.get("position", [0, 0])
            x, y = ox + p[0], oy + p[1]
            here = shown and o.get("active", True)
            entry = {"x": x, "y": y, "size": o.get("size", [0, 0]),
                     "sprite": o.get("image", {}).get("sprite"), "shown": here}
            found.setdefault(o["name"], entry)
            if "id" in o:
                found.setdefault(o["id"], entry)
            walk(o.get("children", []), x, y, here)

    walk(doc["objects"], 0, 0, True)
    return found


# --- the display, the game and its window -----------------------------------------------------

class Game:
    def __init__(self, display, data_dir, *args, env=None, assets=ASSETS, opengl=False):
        self.env = dict(os.environ, DISPLAY=display.name, LUDO_ASSETS=assets)
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        here = os.path.dirname(os.path.abspath(__file__))
        self.env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(here, "lsan.supp")
        if opengl:
            # Mesa's OpenGL driver (the software one of this machine, unloaded before the
            # process ends) leaves allocations that cannot be told apart from the game's; the
            # game's own are checked by the software-rendering runs and the unit tests.
            self.env["ASAN_OPTIONS"] = self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        self.env.update(env or {})
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([BINARY, "--data-dir", data_dir, *args], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.window = None
        self.shots = 0

    def tool(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=60)

    def find_window(self, seconds=60):
        end = time.time() + seconds
        while time.time() < end and self.proc.poll() is None:
            r = self.tool("xdotool", "search", "--onlyvisible", "--name", "^Ludo$")
            if r.returncode == 0 and r.stdout.split():
                self.window = r.stdout.split()[0]
                return True
            time.sleep(0.1)
        print("--- no window; the game %s; its log:\n%s" % (
            "is still running" if self.proc.poll() is None else "ended with %s" % self.proc.returncode,
            self.log()[-4000:]), flush=True)
        return False

    def geometry(self):
        r = self.tool("xdotool", "getwindowgeometry", "--shell", self.window)
        g = dict(line.split("=") for line in r.stdout.split())
        return int(g["WIDTH"]), int(g["HEIGHT"])

    def letterbox(self):
        w, h = self.geometry()
        scale = min(w / SCENE_W, h / SCENE_H)
        return scale, (w - round(SCENE_W * scale)) // 2, (h - round(SCENE_H * scale)) // 2

    def click_scene(self, x, y):
        scale, ox, oy = self.letterbox()
        self.tool("xdotool", "mousemove", "--window", self.window, str(int(ox + x * scale)),
                  str(int(oy + y * scale)), "click", "1")

    def screenshot(self, name):
        self.shots += 1
        path = os.path.join(shots_dir, "%02d-%s.png" % (self.shots, name))
        self.tool("import", "-window", self.window, path)
        return path

    def log(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def show_log_on_failure(self):
        if failures:
            print("--- the game's log:\n" + self.log()[-4000:], flush=True)

    def quit(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)  # SDL turns it into closing the window
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.show_log_on_failure()
        return self.proc.returncode


# --- looking at screenshots -------------------------------------------------------------------

def raw(args, size):
    data = subprocess.run(["convert", *args], capture_output=True, timeout=60).stdout
    return data if len(data) == size else None


def sprite_pixels(sprite, w, h):
    """The sprite as the window should show it at w x h pixels: RGBA bytes."""
    path = os.path.join(ASSETS, "sprites", sprite + ".png")
    return raw([path, "-resize", "%dx%d!" % (w, h), "-depth", "8", "rgba:-"], w * h * 4)


def shot_pixels(shot, x, y, w, h):
    return raw([shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "rgb:-"], w * h * 3)


def difference(game, shot, obj, sprite=None):
    """How far the screenshot is from the sprite over the object's area: the mean difference of
    the sprite's covered pixels, 0 to 255 (small: the sprite is there)."""
    scale, ox, oy = game.letterbox()
    w, h = round(obj["size"][0] * scale), round(obj["size"][1] * scale)
    x = round(ox + (obj["x"] - obj["size"][0] / 2) * scale)
    y = round(oy + (obj["y"] - obj["size"][1] / 2) * scale)
    want = sprite_pixels(sprite or obj["sprite"], w, h)
    got = shot_pixels(shot, x, y, w, h)
    if want is None or got is None:
        return 255.0
    total = weight = 0.0
    for i in range(w * h):
        a = want[i * 4 + 3] / 255.0
        if a < 0.5:
            continue
        for c in range(3):
            total += a * abs(want[i * 4 + c] - got[i * 3 + c])
        weight += 3 * a
    return total / weight if weight else 255.0


def shows(game, obj, what, sprite=None, seconds=15, limit=20.0, rivals=()):
    """Waits (screenshot after screenshot) until the object's sprite shows, and matches it at
    least twice as well as any of the rival sprites (the die's other faces); records the last."""
    end = time.time() + seconds
    while True:
        shot = game.screenshot(what.replace(" ", "-"))
        d = difference(game, shot, obj, sprite)
        nearest = min([difference(game, shot, obj, r) for r in rivals] or [255.0])
        ok = d < limit and d * 2 < nearest
        if ok or time.time() > end:
            check(ok, "%s (difference %.1f, nearest rival %.1f)" % (what, d, nearest))
            return shot
        os.remove(shot)
        game.shots -= 1
        time.sleep(0.25)


def stops_at_start(game, names):
    code = game.proc.wait(60)
    log = game.log()
    lines = [l for l in log.splitlines() if l.startswith("ludo:")]
    check(code == 1, "exits with status 1 (got %s)" % code)
    check(len(lines) == 1, "one message (got %r)" % lines)
    check(bool(lines) and names in lines[0], "the message names %s: %r" % (names, lines[:1]))
    check("AddressSanitizer" not in log and "runtime error" not in log, "no crash")
    check(game.find_window(1) is False, "no window was shown")


# --- the cases --------------------------------------------------------------------------------

def menu_screens(game):
    menu = scene_objects("main_menu.json")
    check(game.find_window(), "the window opens")
    shows(game, menu["vsFriendsSelect"], "the first screen shows vs friends")
    shot_before = game.screenshot("first-screen")
    game.click_scene(menu["vsFriendsSelect"]["x"], menu["vsFriendsSelect"]["y"])
    shows(game, menu["two_player"], "the friends screen shows two players")
    check(difference(game, game.screenshot("friends-screen"), menu["vsFriendsSelect"]) > 40,
          "vs friends has gone from the friends screen")
    check(difference(game, shot_before, menu["two_player"]) > 40,
          "two players was not on the first screen")
    return menu


def case_match(data):
    display = Display()
    try:
        game = Game(display, data, "--seed", "7", "--dice", "6,6,6", opengl=True)
        menu = menu_screens(game)
        # Escape is the phone's back key: back to the first screen, and forward again.
        game.tool("xdotool", "key", "--window", game.window, "Escape")
        shows(game, menu["vsFriendsSelect"], "Escape goes back to the first screen")
        game.click_scene(menu["vsFriendsSelect"]["x"], menu["vsFriendsSelect"]["y"])
        shows(game, menu["two_player"], "the friends screen again")
        game.click_scene(menu["two_player"]["x"], menu["two_player"]["y"])
        board = scene_objects("ludo.json")
        shows(game, board["Board"], "the board shows", seconds=20)
        # The die waits in red's corner, with the prompt for a person to roll.
        corner = dict(board["redDiceRollPos"], size=board["Dice Face"]["size"])
        shows(game, corner, "the roll prompt in red's corner", sprite="roll_prompt_person")
        game.click_scene(board["DiceRoll"]["x"], board["DiceRoll"]["y"])
        shows(game, corner, "the die shows the 6 it rolled in red's corner", sprite="dice_6",
              rivals=["dice_%d" % n for n in range(1, 6)] + ["roll_prompt_person"])
        check(game.quit() == 0, "closing the window ends the game cleanly")
    finally:
        display.close()


# --- playing a match by clicks ----------------------------------------------------------------

class Board:
    """The board scene's places: where each side's die waits, each pawn's base and each square
    of a colour path, and the clicks and waits of a turn."""

    def __init__(self, game):
        self.game = game
        self.objects = scene_objects("ludo.json")
        self.die_size = self.objects["Dice Face"]["size"]

    def corner(self, side):
        return dict(self.objects["%sDiceRollPos" % bl.COLOUR_WORD[side]], size=self.die_size)

    def base(self, side, numeral):
        return self.objects["%sPlayer%s" % (bl.COLOUR_WORD[side], numeral)]

    @staticmethod
    def square(side, steps):
        c, r, _ = bl.colour_path(side)[steps - 1]
        x, y = bl.square_centre(c, r)
        return {"x": x, "y": y, "size": [36, 36]}

    def ring(self, place):
        return dict(place, size=self.objects["redPlayerI_Border"]["size"], sprite="highlight")

    def click(self, place):
        self.game.click_scene(place["x"], place["y"])

    def roll(self, side):
        """Waits for the roll to be offered to the side, then rolls."""
        shows(self.game, self.corner(side), "the roll offered to %s" % side, sprite="roll_prompt_person",
              seconds=30)
        self.click(self.corner(side))

    def offered(self, place, what):
        """Waits until the ring round a pawn standing alone shows; the screenshot stays. The ring
        pulses: it matches its picture within about 20 at the pulse's rest and 40 at its height,
        where a base without a ring is over 120 away."""
        return shows(self.game, self.ring(place), what, seconds=15, limit=50.0)

    def bring_out(self, side, pawn, what):
        """Rolls for the side, waits for the ring in the pawn's base and taps the pawn."""
        self.roll(side)
        self.offered(self.base(side, pawn), what)
        self.click(self.base(side, pawn))


def case_board_at_a_glance(data):
    """Four friends: every side's ring in its base, two and three pawns on one square with
    their rings, and a capture seen as it happens."""
    display = Display()
    try:
        game = Game(display, data, "--seed", "7", "--dice", "6,6,6,1,6,1,6,1,6,6,1,6,6,1",
                    env={"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})
        menu = menu_screens(game)
        game.click_scene(menu["four_player"]["x"], menu["four_player"]["y"])
        b = Board(game)
        shows(game, b.objects["Board"], "the board shows", seconds=20)
        red_start = b.square("RED", 1)
        b.bring_out("RED", "I", "red rings in red's base")
        b.bring_out("RED", "II", "red rings again, one on red's start square")
        shows(game, b.corner("RED"), "two red pawns on red's start square", sprite="roll_prompt_person")
        check(difference(game, game.screenshot("two-on-a-square"), dict(red_start, size=[30, 30]),
                         "token_red") > 20, "two pawns on one square are not drawn as one")
        b.bring_out("RED", "III", "rings on the two stacked pawns, red on red")
        shows(game, b.corner("RED"), "three red pawns on red's start square", sprite="roll_prompt_person")
        game.screenshot("three-on-a-square")
        b.roll("RED")
        time.sleep(1.6)
        game.screenshot("three-stacked-with-rings")
        b.click(red_start)
        for side in ("BLUE", "GREEN"):
            b.bring_out(side, "I", "%s rings in %s's base" % (side.lower(), side.lower()))
            b.roll(side)  # a 1: the one pawn out moves by itself
        b.bring_out("YELLOW", "I", "yellow rings in yellow's base")
        b.bring_out("YELLOW", "II", "yellow rings, one on yellow's start square: yellow on yellow")
        b.roll("YELLOW")
        time.sleep(1.6)
        game.screenshot("two-yellow-stacked-with-rings")
        b.click(b.square("YELLOW", 1))
        # Red walks its pawn up behind blue's and captures it.
        for steps in (2, 8):
            b.roll("RED")
            time.sleep(1.6)
            b.click(b.square("RED", steps))
        b.roll("RED")
        time.sleep(1.6)
        game.screenshot("before-the-capture")
        b.click(b.square("RED", 14))
        for k in range(14):
            game.screenshot("capture-%02d" % k)
        shows(game, b.base("BLUE", "I"), "the captured blue pawn back in its base", sprite="token_blue")
        check(game.quit() == 0, "closing the window ends the game cleanly")
    finally:
        display.close()


def red_home_plan():
    """Red brings its pawns home one by one on sixes and an exact 2, never losing the turn: the
    die values, and for each roll the pawn to click (None: it moves by itself)."""
    plan = []
    for k, numeral in enumerate(("I", "II", "III", "IV")):
        alone = k == 3  # the last pawn is always the only one that can move
        plan.append((6, None if alone else ("base", numeral)))
        for i in range(9):
            plan.append((6, None if alone else ("square", 1 + 6 * i)))
        plan.append((2, None))
    return plan


def case_fast_forward(data):
    """Three sides against the computer: red brings all four pawns home (three home on the way),
    the fast-forward button shows and runs the computer's play four times as fast to the
    winners panel of the three sides, and the menu after the match keeps its art clear of the
    banner."""
    display = Display()
    try:
        plan = red_home_plan()
        game = Game(display, data, "--seed", "7", "--dice", ",".join(str(v) for v, _ in plan),
                    env={"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})
        menu = menu_screens(game)
        game.tool("xdotool", "key", "--window", game.window, "Escape")
        shows(game, menu["vsFriendsSelect"], "back to the first screen")
        game.click_scene(menu["vsAISelect"]["x"], menu["vsAISelect"]["y"])
        shows(game, menu["three_player_AI"], "the computer screen shows three players")
        game.click_scene(menu["three_player_AI"]["x"], menu["three_player_AI"]["y"])
        b = Board(game)
        shows(game, b.objects["Board"], "the board shows", seconds=20)
        home = 0
        for value, click in plan:
            b.roll("RED")
            if click:
                place = b.base("RED", click[1]) if click[0] == "base" else b.square("RED", click[1])
                if click[0] == "base":
                    b.offered(place, "red rings")
                else:
                    time.sleep(1.5)
                b.click(place)
            if value == 2:
                home += 1
                if home == 3:
                    shows(game, b.corner("RED"), "three red pawns home", sprite="roll_prompt_person")
                    game.screenshot("three-home")
        ff = b.objects["FastForward"]
        shows(game, ff, "the fast-forward button once red is home", seconds=20)
        game.click_scene(ff["x"], ff["y"])
        shows(game, ff, "fast-forward on", sprite="fast_forward_on")
        started = time.time()
        panel = b.objects["yesGameCompleted"]
        shows(game, panel, "the winners panel of the three sides", seconds=400)
        # For a person reading the log: the computer's play takes some 475 s of game time.
        print("the computer's play to the panel took %.0f s of wall time" % (time.time() - started))
        game.screenshot("three-player-winners")
        no = b.objects["noGameCompleted"]
        game.click_scene(no["x"], no["y"])
        # An advertisement may come first: closed with the back key.
        time.sleep(1.0)
        game.tool("xdotool", "key", "--window", game.window, "Escape")
        shows(game, menu["vsFriendsSelect"], "the menu after the match", seconds=20)
        time.sleep(0.5)
        game.screenshot("menu-after-a-match")
        check(game.quit() == 0, "closing the window ends the game cleanly")
    finally:
        display.close()


def case_started(data, env, log_says, *display_args, opengl=False):
    display = Display(*display_args)
    try:
        game = Game(display, data, env=env, opengl=opengl)
        menu_screens(game)
        log = game.log()
        check(log_says in log, "the log says %r" % log_says)
        check(game.quit() == 0, "closing the window ends the game cleanly")
        return game.log()
    finally:
        display.close()


def pixel(shot, x, y):
    return tuple(shot_pixels(shot, x, y, 1, 1) or b"???")


def case_resized(data):
    """A landscape window: the scene scaled down to its height, bars left and right; clicks land
    where the scene is drawn, and clicks in the bars do nothing."""
    display = Display()
    try:
        game = Game(display, data, env={"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})
        menu = scene_objects("main_menu.json")
        check(game.find_window(), "the window opens")
        # Wholly on the screen, so the screenshot shows both bars.
        game.tool("xdotool", "windowmove", game.window, "0", "0")
        game.tool("xdotool", "windowsize", game.window, "1000", "600")
        time.sleep(0.5)
        check(game.geometry() == (1000, 600), "the window takes the new size (%s)" % (game.geometry(),))
        scale, ox, oy = game.letterbox()
        shot = shows(game, menu["vsFriendsSelect"], "vs friends drawn at the smaller scale")
        check(pixel(shot, 5, 300) == (0, 0, 0) and pixel(shot, 994, 300) == (0, 0, 0), "black bars on both sides")
        check(pixel(shot, ox + 5, 300) != (0, 0, 0), "the scene starts where the bar ends")
        # A click in the left bar, level with the button: nothing there.
        game.tool("xdotool", "mousemove", "--window", game.window, "10",
                  str(int(oy + menu["vsFriendsSelect"]["y"] * scale)), "click", "1")
        time.sleep(0.5)
        shows(game, menu["vsFriendsSelect"], "a click in the bar changes nothing")
        game.click_scene(menu["vsFriendsSelect"]["x"], menu["vsFriendsSelect"]["y"])
        shows(game, menu["two_player"], "a click on the button, scaled, goes to the friends screen")
        check(game.quit() == 0, "closing the window ends the game cleanly")
    finally:
        display.close()


def case_sound(data):
    """The button cue reaches the sound device (SDL's disk driver writes what it plays to a
    file): silence before the click, sound after it."""
    out = os.path.join(data, "sound.raw")
    display = Display()
    try:
        game = Game(display, data, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": out,
                                        "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})
        menu = scene_objects("main_menu.json")
        check(game.find_window(), "the window opens")
        shows(game, menu["vsFriendsSelect"], "the first screen shows vs friends")
        time.sleep(0.5)
        before = os.path.getsize(out)
        with open(out, "rb") as f:
            f.seek(max(0, before - 44100))
            check(not any(f.read()), "silence while nothing happens")
        game.click_scene(menu["vsFriendsSelect"]["x"], menu["vsFriendsSelect"]["y"])
        time.sleep(1.0)
        with open(out, "rb") as f:
            f.seek(before)
            after = f.read()
        loud = sum(1 for b in after if b not in (0, 255))
        check(loud > 1000, "the button cue sounds after the click (%d non-silent bytes)" % loud)
        check(game.quit() == 0, "closing the window ends the game cleanly")
    finally:
        display.close()


def case_continue(data):
    """A match saved by an earlier run: the first screen offers CONTINUE beside the sound button;
    the sound button shows its state and keeps it; CONTINUE brings back the board, whose own sound
    button shows the same state."""
    script = "tap AdSplash\nwait 0.1\ntap vsAISelect\ntap four_player_AI\nwait 60\nquit\n"
    subprocess.run([BINARY, "--headless", "--data-dir", data, "--seed", "7", "--autoplay"], input=script,
                   text=True, capture_output=True, timeout=120, env=dict(os.environ, LUDO_ASSETS=ASSETS))
    check(os.path.exists(os.path.join(data, "match.json")), "the headless match left its save")
    display = Display()
    env = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
    try:
        game = Game(display, data, "--seed", "7", env=env)
        menu = scene_objects("main_menu.json")
        check(game.find_window(), "the window opens")
        shows(game, menu["ContinueMatch"], "the first screen offers continue", sprite="button_continue")
        shows(game, menu["SoundToggle"], "the sound button shows sound on", sprite="sound_on",
              rivals=["sound_off"])
        game.click_scene(menu["SoundToggle"]["x"], menu["SoundToggle"]["y"])
        shows(game, menu["SoundToggle"], "a click turns it off", sprite="sound_off", rivals=["sound_on"])
        game.click_scene(menu["ContinueMatch"]["x"], menu["ContinueMatch"]["y"])
        board = scene_objects("ludo.json")
        shows(game, board["Board"], "continue brings back the board", seconds=20)
        shows(game, board["SoundToggle"], "the board's sound button shows sound off", sprite="sound_off",
              rivals=["sound_on"])
        check(game.quit() == 0, "closing the window ends the game cleanly")
        game = Game(display, data, "--seed", "7", env=env)
        check(game.find_window(), "the window opens again")
        shows(game, menu["SoundToggle"], "sound off is remembered", sprite="sound_off", rivals=["sound_on"])
        shows(game, menu["ContinueMatch"], "the match is still offered", sprite="button_continue")
        check(game.quit() == 0, "closing the window ends the game cleanly")
    finally:
        display.close()


def broken_assets(damage):
    copy = tempfile.mkdtemp(prefix="ludo-assets-")
    shutil.rmtree(copy)
    shutil.copytree(ASSETS, copy)
    damage(copy)
    return copy


def case_broken(data, damage, names):
    copy = broken_assets(damage)
    display = Display()
    try:
        stops_at_start(Game(display, data, assets=copy), names)
    finally:
        display.close()
        shutil.rmtree(copy)


def halve(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


CASES = {
    "match": case_match,
    "board-at-a-glance": case_board_at_a_glance,
    "fast-forward": case_fast_forward,
    "resized": case_resized,
    "sound": case_sound,
    "continue": case_continue,
    "no-sound-device": lambda d: (lambda log: check(log.count("plays silent") == 1, "said once"))(
        case_started(d, {"SDL_AUDIODRIVER": "no-such-device"}, "plays silent", opengl=True)),
    "software-rendering": lambda d: case_started(
        d, {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}, "software renderer"),
    "no-hardware-rendering": lambda d: case_started(
        d, {"LIBGL_ALWAYS_SOFTWARE": "1"}, "drawing in software", "-extension", "GLX"),
    "missing-picture": lambda d: case_broken(
        d, lambda a: os.remove(os.path.join(a, "sprites", "button_two_players.png")),
        "sprites/button_two_players.png"),
    "corrupt-picture": lambda d: case_broken(
        d, lambda a: halve(os.path.join(a, "sprites", "dice_3.png")), "dice_3.png"),
    "corrupt-sound": lambda d: case_broken(
        d, lambda a: halve(os.path.join(a, "sounds", "dice.ogg")), "dice.ogg"),
}

data_dir = tempfile.mkdtemp(prefix="ludo-data-")
try:
    CASES[CASE](data_dir)
finally:
    shutil.rmtree(data_dir, ignore_errors=True)
print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
