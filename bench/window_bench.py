#!/usr/bin/python3
"""The window's figures, each beside the same figure for bench/sdl_baseline (a bare SDL2 program
with the game's set-up), under Xvfb:

    window_bench.py LUDO SDL_BASELINE ASSET_DIR RENDERER [--quick]

RENDERER is "software" (SDL's software renderer with SDL_FRAMEBUFFER_ACCELERATION=0: frames go
to the X server through shared memory) or "opengl" (SDL's OpenGL renderer, Mesa's llvmpipe
here). The display is 1920 x 1080, so both windows open at 540 x 960. Prints one line a figure: name, the game's value, the baseline's value, unit (tabs).

  first-frame   start of the process to its first present (LUDO_FIRST_FRAME_FILE), the median
                of several starts, the game's and the baseline's taken in turn
  peak-memory   maximum resident set size over start and 10 s on the menu (/usr/bin/time -v)
  menu-idle     processor time over 10 s waiting on the menu, all threads
  match         processor time over 10 s of a four-player computer match (--autoplay)
  moving-frame  median processor time per frame while something moves, at the board's 30
                frames a second (the game's own count; the baseline's full redraw at 30 a second)
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from xvfb_display import Display  # noqa: E402

LUDO, BASELINE, ASSETS, RENDERER = sys.argv[1:5]
QUICK = "--quick" in sys.argv[5:]
MEASURE = 1.0 if QUICK else 10.0   # seconds of waiting or of play measured
SPLASH = 2.5                       # the studio's splash goes after 2 s
STARTS = 7                         # starts of each program the first frame is the median of
SCENE_W, SCENE_H = 540, 960
# The commonest desktop display: both windows open at the scene's own 540 x 960.
SCREEN = "1920x1080"


def renderer_env():
    if RENDERER == "software":
        return {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
    return {"SDL_RENDER_DRIVER": "opengl"}


class Program:
    """A program run under /usr/bin/time -v on the display; knows its own process id."""

    def __init__(self, display, args):
        self.tmp = tempfile.TemporaryDirectory()
        self.first_frame_file = os.path.join(self.tmp.name, "first-frame")
        self.time_file = os.path.join(self.tmp.name, "time")
        self.env = dict(os.environ, DISPLAY=display.name, LUDO_FIRST_FRAME_FILE=self.first_frame_file,
                        **renderer_env())
        self.stderr = tempfile.TemporaryFile()
        self.started = time.monotonic()
        self.proc = subprocess.Popen(["/usr/bin/time", "-v", "-o", self.time_file, *args], env=self.env,
                                     stdout=subprocess.PIPE, stderr=self.stderr)
        self.pid = None
        end = time.time() + 10
        while self.pid is None and time.time() < end:
            try:
                with open("/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)) as f:
                    kids = f.read().split()
                self.pid = int(kids[0]) if kids else None
            except OSError:
                pass
            time.sleep(0.001)

    def first_frame_ms(self, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            try:
                with open(self.first_frame_file) as f:
                    text = f.read()
                if text.endswith("\n"):
                    return (float(text) - self.started) * 1000
            except OSError:
                pass
            time.sleep(0.002)
        raise SystemExit("no first frame from " + self.proc.args[3])

    def cpu_seconds(self):
        """Processor time of all the program's threads so far (from the scheduler, in ns)."""
        total = 0
        for tid in os.listdir("/proc/%d/task" % self.pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (self.pid, tid)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
        return total / 1e9

    def cpu_over(self, seconds):
        before = self.cpu_seconds()
        time.sleep(seconds)
        return self.cpu_seconds() - before

    def tool(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=60)

    def finish(self):
        """Closes the window (SDL turns SIGTERM into closing it); the peak memory in MB and the
        program's standard output and error."""
        os.kill(self.pid, signal.SIGTERM)
        out, _ = self.proc.communicate(timeout=60)
        with open(self.time_file) as f:
            rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read()).group(1))
        self.stderr.seek(0)
        return rss / 1024, out.decode(errors="replace"), self.stderr.read().decode(errors="replace")


def scene_objects(scene_file):
    with open(os.path.join(ASSETS, "scenes", scene_file)) as f:
        doc = json.load(f)
    found = {}

    def walk(objects, ox, oy):
        for o in objects:
            p = o.get("position", [0, 0])
            x, y = ox + p[0], oy + p[1]
            found.setdefault(o["name"], (x, y))
            if "id" in o:
                found.setdefault(o["id"], (x, y))
            walk(o.get("children", []), x, y)

    walk(doc["objects"], 0, 0)
    return found


def click(program, window, at):
    r = program.tool("xdotool", "getwindowgeometry", "--shell", window)
    g = dict(line.split("=") for line in r.stdout.split())
    w, h = int(g["WIDTH"]), int(g["HEIGHT"])
    scale = min(w / SCENE_W, h / SCENE_H)
    ox, oy = (w - round(SCENE_W * scale)) // 2, (h - round(SCENE_H * scale)) // 2
    program.tool("xdotool", "mousemove", "--window", window, str(int(ox + at[0] * scale)),
                 str(int(oy + at[1] * scale)), "click", "1")


def find_window(program, name):
    end = time.time() + 30
    while time.time() < end:
        r = program.tool("xdotool", "search", "--onlyvisible", "--name", name)
        if r.returncode == 0 and r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.05)
    raise SystemExit("no window named " + name)


def run_menu(args):
    """Start, the first frame, 10 s waiting on the menu: (first frame ms, idle cpu s, peak MB)."""
    display = Display(screen=SCREEN)
    try:
        p = Program(display, args)
        first = p.first_frame_ms()
        time.sleep(SPLASH)
        idle = p.cpu_over(MEASURE)
        peak, _, _ = p.finish()
        return first, idle, peak
    finally:
        display.close()


def first_frame_only(args):
    """One more start, stopped at its first frame: the first frame's ms."""
    display = Display(screen=SCREEN)
    try:
        p = Program(display, args)
        first = p.first_frame_ms()
        p.finish()
        return first
    finally:
        display.close()


def median(values):
    values = sorted(values)
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


def run_match(data_dir):
    """10 s of a four-player computer match played by --autoplay: (cpu s, per moving frame ms)."""
    display = Display(screen=SCREEN)
    try:
        p = Program(display, [LUDO, "--data-dir", data_dir, "--seed", "3", "--autoplay"])
        p.first_frame_ms()
        window = find_window(p, "^Ludo$")
        time.sleep(SPLASH)
        menu = scene_objects("main_menu.json")
        click(p, window, menu["vsAISelect"])
        time.sleep(0.5)
        click(p, window, menu["four_player_AI"])
        time.sleep(1.5)
        cpu = p.cpu_over(MEASURE)
        _, _, log = p.finish()
        m = re.search(r"([\d.]+) ms of processor time per frame while something moved \(median of (\d+)\)", log)
        if not m:
            raise SystemExit("the game did not report its moving frames:\n" + log[-2000:])
        print("window_bench (%s): %s moving frames in the match" % (RENDERER, m.group(2)), file=sys.stderr)
        return cpu, float(m.group(1))
    finally:
        display.close()


def run_baseline_redraw():
    display = Display(screen=SCREEN)
    try:
        p = Program(display, [BASELINE, ASSETS, "--redraw", "30" if QUICK else "150"])
        out, _ = p.proc.communicate(timeout=120)
        return float(out.decode().split()[-1])
    finally:
        display.close()


def main():
    with tempfile.TemporaryDirectory() as data:
        # The first start makes the data folder's files; the figures are of a start after it.
        run_menu([LUDO, "--data-dir", data])
        game_first, game_idle, game_peak = run_menu([LUDO, "--data-dir", data])
        base_first, base_idle, base_peak = run_menu([BASELINE, ASSETS])
        # A start is a single short figure, easily thrown by the machine's other work: the
        # median of several, the two programs in turn.
        game_firsts, base_firsts = [game_first], [base_first]
        for _ in range(0 if QUICK else STARTS - 1):
            game_firsts.append(first_frame_only([LUDO, "--data-dir", data]))
            base_firsts.append(first_frame_only([BASELINE, ASSETS]))
        game_first, base_first = median(game_firsts), median(base_firsts)
        match_cpu, moving = run_match(data)
    base_frame = run_baseline_redraw()
    rows = [
        ("first-frame", game_first, base_first, "ms"),
        ("peak-memory", game_peak, base_peak, "MB"),
        ("menu-idle", game_idle * 1000, base_idle * 1000, "ms/%gs" % MEASURE),
        ("match", match_cpu * 1000, base_idle * 1000, "ms/%gs" % MEASURE),
        ("moving-frame", moving, base_frame, "ms"),
    ]
    for name, game, base, unit in rows:
        print("%s\t%.3f\t%.3f\t%s" % (name, game, base, unit), flush=True)


main()
