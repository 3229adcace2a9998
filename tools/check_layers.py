#!/usr/bin/env python3
"""Checks that the runtime's folders include only the folders below them (ARCHITECTURE.md has the
layers), that nothing in src/platform includes the game, nor any test of the runtime
(tests/platform/, which links the runtime alone), and that SDL and emscripten stay in their
backends' folders, and that online rooms (src/online/, above the game) are included by neither the
game nor the runtime. Prints every include that breaks a rule; exits 1 when there is one."""
import os
import re
import sys

BELOW = {
    "io": [], "time": [], "motion": [],
    "scene": ["io", "time", "motion"],
    "clock": ["scene"], "services": ["scene"],
    "host": ["clock", "services"],
    "headless": ["host"], "sdl": ["host"], "web": ["host"],
}


def reachable(folder):
    seen, stack = set(), [folder]
    while stack:
        f = stack.pop()
        if f not in seen:
            seen.add(f)
            stack.extend(BELOW[f])
    return seen


GAME_FOLDERS = ("game", "menu", "audio", "services")
# Above the game: what only the programs and their tests include.
ABOVE_GAME = ("online",)


def above_game_faults(root, include):
    """Neither the game nor the runtime includes a folder above the game."""
    faults = []
    for top in GAME_FOLDERS + ("platform",):
        for folder, _, names in sorted(os.walk(os.path.join(root, "src", top))):
            for name in sorted(names):
                if not name.endswith((".hpp", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                for target in include.findall(open(path, encoding="utf-8").read()):
                    if target.split("/")[0] in ABOVE_GAME:
                        faults.append(f"{os.path.relpath(path, root)}: includes {target}, which is above the game")
    return faults


def runtime_test_faults(root, include):
    """The runtime's tests include neither the game nor the game's test support."""
    faults = []
    tests = os.path.join(root, "tests", "platform")
    for folder, _, names in sorted(os.walk(tests)):
        for name in sorted(names):
            if not name.endswith((".hpp", ".cpp")):
                continue
            path = os.path.join(folder, name)
            text = open(path, encoding="utf-8").read()
            for target in include.findall(text):
                where = f"{os.path.relpath(path, root)}: includes {target}"
                if target.split("/")[0] in GAME_FOLDERS or target in ("game_components.hpp", "support/session.hpp"):
                    faults.append(f"{where}: the runtime's tests link the runtime alone (the game's tests are in tests/game/)")
    return faults


def main(root):
    platform = os.path.join(root, "src", "platform")
    include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
    faults = []
    for folder in sorted(os.listdir(platform)):
        path = os.path.join(platform, folder)
        if not os.path.isdir(path):
            faults.append(f"src/platform/{folder}: a file outside every layer's folder")
            continue
        if folder not in BELOW:
            faults.append(f"src/platform/{folder}: a folder the layers do not know")
            continue
        allowed = reachable(folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith((".hpp", ".cpp")):
                continue
            text = open(os.path.join(path, name), encoding="utf-8").read()
            for target in include.findall(text):
                where = f"src/platform/{folder}/{name}: includes {target}"
                if target.startswith("platform/"):
                    other = target.split("/")[1]
                    if other not in allowed:
                        faults.append(f"{where}, which is not below {folder}")
                elif "/" in target and target.split("/")[0] in GAME_FOLDERS:
                    faults.append(f"{where}: the runtime never includes the game")
                elif target.startswith(("SDL", "SDL2/")) and folder != "sdl":
                    faults.append(f"{where}: SDL belongs to sdl/")
                elif target.startswith("emscripten") and folder != "web":
                    faults.append(f"{where}: emscripten belongs to web/")
    faults += runtime_test_faults(root, include)
    faults += above_game_faults(root, include)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
