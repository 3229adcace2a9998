#!/usr/bin/env python3
"""A table of seeded headless runs whose transcripts must stay byte for byte what they were.

Each case is one or more runs of `ludo --headless` on one fresh data folder (a later run sees
what the earlier one kept, so a saved match is resumed). The transcripts are compared with the
files under expected/; the first record that differs is printed with its case and line.

    seeded_runs.py LUDO            compare every case
    seeded_runs.py LUDO --update   write the transcripts as they are now
    seeded_runs.py LUDO -k NAME    only the cases whose name contains NAME
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "expected")


def sample(seconds, every=15):
    """Waits with a state record after each, so the board is compared all along the run."""
    lines = []
    done = 0
    while done < seconds:
        step = min(every, seconds - done)
        lines += [f"wait {step}", "state"]
        done += step
    return lines


def menu_to(*taps):
    return ["wait 3"] + [f"tap {t}" for t in taps] + ["wait 1", "state"]


FRIENDS = {2: "two_player", 3: "three_player", 4: "four_player"}
COMPUTER = {2: "two_player_AI", 3: "three_player_AI", 4: "four_player_AI"}
LEVELS = {"easy": "AIEasySelect", "medium": "AIMediumSelect", "hard": "AIHardSelect"}

# name: list of runs; each run is (options, script lines).
CASES = {}
for players, seed in ((2, 11), (3, 12), (4, 13)):
    CASES[f"friends{players}"] = [
        (["--seed", str(seed), "--autoplay"], menu_to("vsFriendsSelect", FRIENDS[players]) + sample(2400, 30))
    ]
for players, level, seed in ((2, "easy", 21), (3, "medium", 22), (4, "hard", 23), (4, "easy", 24), (2, "hard", 25)):
    CASES[f"computer{players}_{level}"] = [
        (
            ["--seed", str(seed), "--autoplay"],
            menu_to("vsAISelect", LEVELS[level], COMPUTER[players]) + sample(2400, 30),
        )
    ]
# Taps of a person: dice list, the exit question answered no and by the back key, the sound
# switch, taps that find nothing, fast-forward offered once the person is done.
CASES["person_taps"] = [
    (
        ["--seed", "31", "--dice", "6,6,3,1,5,6,2"],
        menu_to("SoundToggle", "vsFriendsSelect", "two_player")
        + ["tap DiceRoll", "wait 2", "state", "tap RED PLAYER I", "wait 3", "state"]
        + ["tap DiceRoll", "wait 2", "tap RED PLAYER I", "wait 3", "state"]
        + ["tap ExitMethod", "wait 1", "tap AdClose", "wait 1", "state", "tap noMethod", "wait 1", "state"]
        + ["back", "wait 1", "tap AdClose", "wait 1", "back", "wait 1", "state", "tap noMethod"]
        + ["tap SoundToggle", "tap DiceRoll"]
        + ["wait 3", "state", "tap GREEN PLAYER IV", "tap Nothing", "wait 2", "state"]
        + sample(60, 5)
    )
]
CASES["fast_forward"] = [
    (
        ["--seed", "32", "--autoplay"],
        menu_to("vsAISelect", "AIMediumSelect", "two_player_AI") + sample(1500, 20) + ["tap FastForward"] + sample(1500, 20),
    )
]
# A match saved at its hand-overs, the game ended mid-match, then continued from the menu.
CASES["resume"] = [
    (["--seed", "41", "--autoplay"], menu_to("vsAISelect", "AIHardSelect", "four_player_AI") + sample(200, 20)),
    (["--seed", "42", "--autoplay"], ["wait 3", "state", "tap ContinueMatch", "wait 1"] + sample(2400, 30)),
]
CASES["resume_dice"] = [
    (
        ["--seed", "43", "--dice", "6,5,6,4,3,6,6,2,1,6,5,5,4"],
        menu_to("vsFriendsSelect", "three_player") + ["tap DiceRoll", "wait 4", "state", "tap DiceRoll", "wait 4"],
    ),
    (["--seed", "44", "--autoplay"], ["wait 3", "tap ContinueMatch", "wait 1"] + sample(300, 10)),
]
CASES["frame_by_frame"] = [
    (
        ["--seed", "51", "--autoplay", "--frame-by-frame", "--fps", "30"],
        menu_to("vsAISelect", "AIEasySelect", "three_player_AI") + sample(300, 20),
    )
]


def run_case(ludo, runs):
    with tempfile.TemporaryDirectory() as data:
        out = []
        for options, script in runs:
            p = subprocess.run(
                [ludo, "--headless", "--data-dir", data] + options + ["-"],
                input="\n".join(script + ["quit"]) + "\n",
                capture_output=True,
                text=True,
                timeout=120,
            )
            if p.returncode != 0:
                raise RuntimeError(f"exit {p.returncode}: {p.stderr[-2000:]}")
            out.append(p.stdout)
        return "".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("ludo")
    ap.add_argument("--update", action="store_true")
    ap.add_argument("-k", default="")
    a = ap.parse_args()
    os.makedirs(EXPECTED, exist_ok=True)
    failed = 0
    for name, runs in CASES.items():
        if a.k not in name:
            continue
        got = run_case(a.ludo, runs)
        path = os.path.join(EXPECTED, name + ".jsonl")
        if a.update:
            with open(path, "w") as f:
                f.write(got)
            print(f"wrote {name}: {got.count(chr(10))} records")
            continue
        with open(path) as f:
            want = f.read()
        if got == want:
            print(f"same: {name}")
            continue
        failed += 1
        g, w = got.splitlines(), want.splitlines()
        for i in range(max(len(g), len(w))):
            gl = g[i] if i < len(g) else "<end>"
            wl = w[i] if i < len(w) else "<end>"
            if gl != wl:
                print(f"DIFFERS: {name}, record {i + 1}:\n  expected {wl}\n  got      {gl}")
                break
    if failed:
        print(f"{failed} case(s) differ")
        sys.exit(1)


if __name__ == "__main__":
    main()
