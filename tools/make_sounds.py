#!/usr/bin/python3
"""Synthesises the game's sound cues into assets/sounds/ as Ogg Vorbis (mono 44.1 kHz).

Pure Python, no randomness beyond a fixed-seed noise generator; each cue is
made as 16-bit PCM, then encoded with Debian's oggenc (vorbis-tools) with a
fixed stream serial number, so every run writes the same bytes. Ogg Vorbis is
what both SDL_mixer and the browsers' Web Audio decode, at a tenth of the
WAV's size. Each cue is normalised to about -3 dBFS and gets short fades at
both ends so it never clicks.

    /usr/bin/python3 tools/make_sounds.py
"""

import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 44100
PEAK = 10 ** (-3 / 20)          # -3 dBFS
FADE_IN = 0.003
FADE_OUT = 0.012
# Vorbis quality 4 (about 64 kbit/s for mono): no audible change on these short synthetic cues.
QUALITY = "4"

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "sounds")
TAU = 2 * math.pi


class Noise:
    """Small xorshift generator: white noise in [-1, 1], identical on every platform."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, sound, at):
    start = int(at * RATE)
    for i, v in enumerate(sound):
        j = start + i
        if j >= len(buf):
            break
        buf[j] += v


def tone(seconds, freq, decay, attack=0.004, partials=((1, 1.0),), glide=None, vibrato=None, gain=1.0):
    """A decaying tone. freq may glide to glide[0] over glide[1] seconds (exponential)."""
    n = int(seconds * RATE)
    out = []
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / RATE
        f = freq
        if glide:
            target, span = glide
            k = min(t / span, 1.0)
            f = freq * (target / freq) ** k
        if vibrato:
            rate, depth = vibrato
            f *= 1 + depth * math.sin(TAU * rate * t)
        env = gain * min(t / attack, 1.0) * math.exp(-t / decay)
        v = 0.0
        for p, (mult, amp) in enumerate(partials):
            phase[p] += TAU * f * mult / RATE
            v += amp * math.sin(phase[p])
        out.append(v * env)
    return out


def lowpass(samples, cutoff):
    a = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [v - l for v, l in zip(samples, low)]


def finish(samples):
    """Fade the ends, then scale so the loudest sample sits at -3 dBFS."""
    n = len(samples)
    fi, fo = int(FADE_IN * RATE), int(FADE_OUT * RATE)
    out = list(samples)
    for i in range(min(fi, n)):
        out[i] *= i / fi
    for i in range(min(fo, n)):
        out[n - 1 - i] *= i / fo
    peak = max(abs(v) for v in out) or 1.0
    return [v * PEAK / peak for v in out]


def write(name, samples, serial):
    """Encodes the cue into assets/sounds/NAME.ogg (its stream numbered `serial`)."""
    path = os.path.join(OUT, name + ".ogg")
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in finish(samples))
    with tempfile.TemporaryDirectory() as tmp:
        pcm = os.path.join(tmp, name + ".wav")
        with wave.open(pcm, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        subprocess.run([oggenc(), "--quiet", "-q", QUALITY, "--serial", str(serial),
                        "-o", path, pcm], check=True)
    return path


def oggenc():
    tool = shutil.which("oggenc")
    if not tool:
        raise SystemExit("oggenc not found: install the vorbis-tools package")
    return tool


# ---------------------------------------------------------------- the cues

def button():
    """Soft pop: a quick downward blip with a touch of body."""
    buf = tone(0.08, 880, 0.018, attack=0.002, partials=((1, 1.0), (2, 0.15)), glide=(520, 0.03))
    return buf


def dismissal():
    """A pawn sent home: a wobbling downward 'boing' over a soft whoosh."""
    boing = tone(0.40, 660, 0.16, attack=0.006, partials=((1, 1.0), (2, 0.2)),
                 glide=(150, 0.34), vibrato=(11, 0.05))
    noise = Noise(7)
    raw = [noise.next() for _ in range(len(boing))]
    whoosh = lowpass(lowpass(raw, 1400), 1400)
    n = len(whoosh)
    for i in range(n):
        t = i / n
        whoosh[i] *= math.sin(math.pi * t) ** 2 * 1.6
    return [b + w for b, w in zip(boing, whoosh)]


def dice():
    """Dice rattling in a cup and landing: short clicky bursts, fading out."""
    buf = silence(0.6)
    noise = Noise(1234)
    def uniform():
        return (noise.next() + 1) / 2

    def click(gain):
        ping_f = 2000 + 1400 * uniform()
        burst = []
        for i in range(int(0.018 * RATE)):
            s = i / RATE
            env = math.exp(-s / 0.003)
            burst.append(gain * env * (0.7 * noise.next() + 0.6 * math.sin(TAU * ping_f * s)))
        return highpass(burst, 600)

    t = 0.004
    k = 0
    while t < 0.5:
        gain = (0.6 + 0.4 * uniform()) * (1.0 - 0.5 * (t / 0.5))
        mix_into(buf, click(gain), t)
        # dice knock against each other too: a quieter second click right after
        if uniform() < 0.6:
            mix_into(buf, click(gain * 0.5), t + 0.007 + 0.01 * uniform())
        # uneven gaps sound like real tumbling; they widen as the dice settle
        t += 0.024 + 0.03 * uniform() + 0.003 * k
        k += 1
    # the last solid knock as the die lands
    knock = tone(0.06, 420, 0.014, attack=0.001, partials=((1, 1.0), (2.7, 0.3)), gain=0.55)
    mix_into(buf, knock, 0.53)
    return lowpass(buf, 9000)


def win():
    """Bright rising arpeggio ending on a held major chord."""
    buf = silence(1.2)
    bell = ((1, 1.0), (2, 0.35), (3, 0.12))
    notes = [523.25, 659.25, 783.99, 1046.5]
    for k, f in enumerate(notes):
        mix_into(buf, tone(0.45, f, 0.14, partials=bell), k * 0.11)
    for f in (523.25, 659.25, 783.99, 1046.5):
        mix_into(buf, tone(0.78, f, 0.30, attack=0.012, partials=bell, gain=0.42), 0.44)
    return buf


def safe_house():
    """Gentle two-note chime when a pawn reaches a safe square."""
    buf = silence(0.3)
    chime = ((1, 1.0), (2.76, 0.12), (5.4, 0.04))
    mix_into(buf, tone(0.3, 1318.5, 0.11, attack=0.003, partials=chime), 0.0)
    mix_into(buf, tone(0.24, 1975.5, 0.08, attack=0.003, partials=chime), 0.06)
    return lowpass(buf, 7000)


def player():
    """Soft wooden 'tok' of a pawn being picked up."""
    body = tone(0.12, 420, 0.022, attack=0.001, partials=((1, 1.0), (2.3, 0.25)), glide=(330, 0.04))
    noise = Noise(99)
    tick = lowpass([noise.next() * math.exp(-i / (0.002 * RATE)) for i in range(len(body))], 3000)
    return [b + 0.5 * t for b, t in zip(body, tick)]


CUES = [
    ("button", button),
    ("dismissal", dismissal),
    ("dice", dice),
    ("win", win),
    ("safe-house", safe_house),
    ("player", player),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".wav"):  # the cues as they were kept before Ogg Vorbis
            os.remove(os.path.join(OUT, old))
    for serial, (name, make) in enumerate(CUES, start=1):
        path = write(name, make(), serial)
        print("%-30s %7d bytes" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
