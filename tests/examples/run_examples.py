#!/usr/bin/env python3
"""Runs every headless example script the project ships, as its own `# run:` line says, so that
none goes stale while the game changes.

Each example names the command that runs it (`# run: scripts/run.sh --headless ... FILE`, with a
`--data-dir` so that it keeps nothing in the player's own folder) and the records its transcript
must reach (`# expect: TEXT`, found in that order, a later one in the same record or after it). The run here is the
built program with the same options and a fresh data folder; it must end with status 0, tap
nothing that is not there, and reach every expected record. Prints the first fault of each
example.

    run_examples.py LUDO [EXAMPLES_DIR]
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def header(path, key):
    prefix = f"# {key}: "
    with open(path, encoding="utf-8") as f:
        return [line[len(prefix) :].rstrip("\n") for line in f if line.startswith(prefix)]


def check(ludo, path):
    """The first fault of the example at `path`, or None."""
    relative = os.path.relpath(path, ROOT)
    runs = header(path, "run")
    if len(runs) != 1:
        return f"needs one '# run:' line, has {len(runs)}"
    words = shlex.split(runs[0])
    if words[:2] != ["scripts/run.sh", "--headless"] or words[-1] != relative:
        return f"'# run:' must be 'scripts/run.sh --headless OPTIONS {relative}': {runs[0]}"
    options = words[2:-1]
    if "--data-dir" not in options:
        return "'# run:' must pass --data-dir, so that the example keeps nothing in the player's folder"
    expects = header(path, "expect")
    if not expects:
        return "names no '# expect:' record"
    with tempfile.TemporaryDirectory(prefix="ludo-example-") as data:
        options[options.index("--data-dir") + 1] = data
        run = subprocess.run(
            [ludo, "--headless", *options, path], capture_output=True, text=True, timeout=300, cwd=ROOT
        )
    if run.returncode != 0:
        return f"exit status {run.returncode}: {run.stderr.strip()[-2000:]}"
    records = run.stdout.splitlines()
    for n, line in enumerate(records, 1):
        try:
            record = json.loads(line)
        except ValueError:
            return f"transcript line {n} is not JSON: {line[:200]}"
        if record.get("kind") == "tap-ignored":
            return f"transcript line {n}: a tap found nothing to press: {line}"
    at = 0
    for expect in expects:
        found = next((i for i in range(at, len(records)) if expect in records[i]), None)
        if found is None:
            return f"no record with {expect} after transcript line {at}"
        at = found
    return None


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    ludo = os.path.abspath(argv[1])
    folder = argv[2] if len(argv) == 3 else os.path.join(ROOT, "examples", "headless")
    examples = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".txt"))
    if not examples:
        print(f"run_examples: no examples in {folder}", file=sys.stderr)
        return 1
    faults = 0
    for path in examples:
        fault = check(ludo, os.path.abspath(path))
        print(f"{os.path.basename(path)}: {fault or 'ok'}")
        faults += fault is not None
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
