#!/usr/bin/env python3
"""Online rooms on the loopback: the room server on a port the system picks and headless clients
driven a command at a time through their standard input. Every wait has its deadline and every
process is killed at the end.

Usage: loopback_test.py LUDO LUDO_SERVER CASE   (CASE: matches, forged, flood, guarded)"""
import base64
import json
import os
import queue
import socket
import struct
import subprocess
import sys
import threading
import time

DEADLINE = 120  # seconds for any one wait


class Proc:
    """A child process whose standard output lines are read on a thread of their own."""

    def __init__(self, args, stderr=subprocess.DEVNULL):
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                  text=True, bufsize=1)
        self.lines = queue.Queue()
        self.records = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def next_record(self, timeout=DEADLINE):
        line = self.lines.get(timeout=timeout)
        if line is None:
            raise EOFError("the process ended")
        record = json.loads(line)
        self.records.append(record)
        return record

    def until(self, test, what, timeout=DEADLINE):
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {what} within {timeout} s")
            try:
                r = self.next_record(left)
            except queue.Empty:
                raise TimeoutError(f"no {what} within {timeout} s")
            if test(r):
                return r

    def command(self, line):
        """Sends one command and reads up to its "done" record; returns the records it wrote."""
        start = len(self.records)
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        self.until(lambda r: r.get("what") == "done", f"end of '{line}'")
        return self.records[start:]

    def finish(self):
        if self.p.poll() is None:
            try:
                self.p.stdin.close()
            except OSError:
                pass
            try:
                self.p.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                pass
        self.kill()
        # What is left of its output.
        while True:
            try:
                line = self.lines.get(timeout=5)
            except queue.Empty:
                break
            if line is None:
                break
            self.records.append(json.loads(line))
        return self.p.returncode

    def kill(self):
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait(timeout=10)


class RawSocket:
    """A WebSocket client of a few lines, to send what the game's client never would."""

    def __init__(self, port, origin=None):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
        key = base64.b64encode(os.urandom(16)).decode()
        head = (f"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n")
        if origin:
            head += f"Origin: {origin}\r\n"
        self.s.sendall((head + "\r\n").encode())
        self.status = self._head().split(b" ")[1].decode()

    def _head(self):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.s.recv(4096)
            if not chunk:
                break
            data += chunk
        return data

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        n = len(payload)
        head = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n))
        self.s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.s.recv(n - len(data))
            if not chunk:
                raise EOFError("closed without a close frame")
            data += chunk
        return data

    def receive(self):
        """The next message: ("text", str) or ("close", (code, reason))."""
        first, second = self._exact(2)
        n = second & 0x7F
        if n == 126:
            n = struct.unpack(">H", self._exact(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self._exact(8))[0]
        payload = self._exact(n)
        if first & 0x0F == 0x8:
            code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None
            return "close", (code, payload[2:].decode())
        return "text", payload.decode()


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Harness:
    def __init__(self, ludo, server, rate):
        self.ludo = ludo
        self.server_program = server
        self.procs = []
        self.server_log = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"ludo-server-{os.getpid()}.log")
        self.server = self.start([server, "--port", "0", "--rate", str(rate), "--origin", "http://rooms.example"],
                                 stderr=open(self.server_log, "w"))
        first = self.server.next_record(30)
        if first.get("kind") != "listening":
            fail(f"the server said {first}")
        self.address = f"127.0.0.1:{first['port']}"

    def start(self, args, stderr=subprocess.DEVNULL):
        p = Proc(args, stderr)
        self.procs.append(p)
        return p

    def client(self, *room):
        c = self.start([self.ludo, "--headless", "--server", self.address, *room])
        return c

    def seat(self, c):
        r = c.until(lambda r: r.get("what") in ("seat", "refused", "closed"), "seat")
        if r.get("what") != "seat":
            fail(f"no seat: {r}")
        return r

    def close(self):
        for p in self.procs:
            p.kill()


def room(h, sides, people):
    """A room with every person's seat taken by a client: the clients, the creator's seat first."""
    creator = h.client("--create", f"{sides},{people},medium")
    code = h.seat(creator)["room"]
    clients = [creator]
    for _ in range(people - 1):
        c = h.client("--join", code)
        h.seat(c)
        clients.append(c)
    return clients


def check_whole_match(clients, label):
    """Every client played to the end: every hand-over's board the server's, every roll checked,
    and all saw the same hand-overs in the same frames."""
    seen = []
    for i, c in enumerate(clients):
        status = c.finish()
        if status != 0:
            fail(f"{label}: client {i} ended with status {status}")
        faults = [r for r in c.records if r.get("what") in ("fault", "timeout", "closed")]
        if faults:
            fail(f"{label}: client {i}: {faults[0]}")
        hand_overs = [r for r in c.records if r.get("what") == "handover"]
        if len(hand_overs) < 10 or not all(r["same"] for r in hand_overs):
            fail(f"{label}: client {i}: {len(hand_overs)} hand-overs, not all the server's board")
        reveal = [r for r in c.records if r.get("what") == "reveal"]
        if not reveal or reveal[0].get("text") != "every roll of this match checked":
            fail(f"{label}: client {i}: the reveal was {reveal}")
        seen.append([(r["frame"], r["turn"]) for r in hand_overs])
    if any(s != seen[0] for s in seen):
        fail(f"{label}: the clients saw different hand-overs")
    return seen[0]


def case_matches(h):
    for sides, people in [(2, 2), (2, 1), (3, 3), (3, 2), (4, 4), (4, 1)]:
        label = f"{sides} sides, {people} people"
        clients = room(h, sides, people)
        for c in clients:
            c.p.stdin.write("play\n")
            c.p.stdin.flush()
        hand_overs = check_whole_match(clients, label)
        print(f"ok: {label}: {len(hand_overs)} hand-overs the same in every copy")


def case_forged(h):
    red, green = room(h, 2, 2)
    # Red holds its turn (it does nothing) while each forged tap is tried.
    tries = [
        (green, "tap DiceRoll", "not your turn"),
        (green, "forge DiceRoll", "no seat of this room holds that token"),
        (red, "forge DiceRoll", "no seat of this room holds that token"),
        (red, "tap GREEN PLAYER I", "not your pawn"),
        (red, "tap RED PLAYER I", "that pawn may not move now"),
    ]
    for c, line, reason in tries:
        records = c.command(line)
        refused = [r for r in records if r.get("what") == "refused"]
        inputs = [r for r in records if r.get("what") == "input"]
        if [r["reason"] for r in refused] != [reason] or inputs:
            fail(f"'{line}': {records}")
        print(f"ok: '{line}' refused: {reason}")
    # Nothing changed: the match plays out from its first roll, the same in both copies.
    before = [r for c in (red, green) for r in c.records if r.get("what") == "input"]
    if before:
        fail(f"a forged tap was taken: {before}")
    for c in (red, green):
        c.p.stdin.write("play\n")
        c.p.stdin.flush()
    check_whole_match([red, green], "after the forged taps")
    print("ok: the match played out the same in both copies")


def case_flood(h):
    red, green = room(h, 2, 2)
    # A third connection, refused a seat, floods the server while the room's two play.
    flooder = h.client("--join", red.records[0]["room"])
    r = flooder.until(lambda r: r.get("what") in ("seat", "refused"), "answer")
    if r.get("what") != "refused":
        fail(f"a third seat in a room of two: {r}")
    for c in (red, green):
        c.p.stdin.write("play\n")
        c.p.stdin.flush()
    records = flooder.command("flood 20000")
    closed = [r for r in records if r.get("what") == "closed"]
    # Cut off by its rate, or, when the server answers faster than the flooder reads, by the
    # answers it left unread: which comes first depends on the machine's load; both end it.
    if not closed or closed[0]["reason"] not in ("too many messages", "answers not read"):
        fail(f"the flood was not cut off: {records[-3:]}")
    print(f"ok: the flood was cut off: {closed[0]['reason']}")
    check_whole_match([red, green], "beside the flood")
    print("ok: the room played on to its end")


def case_guarded(h):
    port = int(h.address.split(":")[1])
    # A browser page from an origin not allowed is refused before the WebSocket opens; one that
    # is allowed, and a client with no origin (not a browser), are let in.
    for origin, status in [("http://elsewhere.example", "403"), ("http://rooms.example", "101"), (None, "101")]:
        raw = RawSocket(port, origin)
        if raw.status != status:
            fail(f"origin {origin}: status {raw.status}")
        print(f"ok: origin {origin}: {status}")
    # A malformed message closes its connection with the reason; the server goes on.
    for text, reason in [("{\"type\":\"teleport\"}", "malformed message: unknown type 'teleport'"),
                         ("not json", "malformed message: not valid JSON"),
                         ("{\"type\":\"seat\",\"room\":\"ACDEFG\"}", "malformed message: 'seat' must be present")]:
        raw = RawSocket(port)
        raw.send(text)
        kind, value = raw.receive()
        if kind != "close" or value[1] != reason:
            fail(f"'{text}': {kind} {value}")
        print(f"ok: '{text}' closed the connection: {value[1]}")
    # A message over the size limit is not read: the connection is closed.
    raw = RawSocket(port)
    raw.send(json.dumps({"type": "join", "room": "A" * 5000}))
    kind, value = raw.receive()
    if kind != "close" or value[0] != 1009:
        fail(f"a message of 5 KB: {kind} {value}")
    print("ok: a message of 5 KB closed the connection (1009, too big)")
    # The seat's token reaches its client and nothing else: the server's log never holds it.
    raw = RawSocket(port)
    raw.send(json.dumps({"type": "create", "sides": 2, "people": 2, "level": "easy"}))
    kind, text = raw.receive()
    seat = json.loads(text)
    if kind != "text" or seat.get("type") != "seat" or len(seat["token"]) != 32:
        fail(f"no seat: {kind} {text}")
    code = seat["room"]
    if len(code) != 6 or any(c not in "ACDEFGHJKMNPQRTUVWXY" for c in code):
        fail(f"room code {code}")
    other = RawSocket(port)
    other.send(json.dumps({"type": "join", "room": code}))
    kind, text = other.receive()
    if json.loads(text)["token"] == seat["token"]:
        fail("two seats with one token")
    # A server holds at most the rooms it is told: one more is refused, nothing else changes.
    small = h.start([h.server_program, "--port", "0", "--max-rooms", "1"])
    small_port = small.next_record(30)["port"]
    answers = []
    for _ in range(2):
        raw = RawSocket(small_port)
        raw.send(json.dumps({"type": "create", "sides": 2, "people": 2, "level": "easy"}))
        answers.append(json.loads(raw.receive()[1]))
    if answers[0].get("type") != "seat" or answers[1] != {"type": "refused",
                                                           "reason": "the server is full; try again later"}:
        fail(f"a server of one room: {answers}")
    print("ok: a server of one room refuses a second")
    # A room whose match has ended is closed once nobody is connected: its code finds nothing.
    player = h.client("--create", "2,1,easy")
    ended_code = h.seat(player)["room"]
    player.p.stdin.write("play\n")
    player.p.stdin.flush()
    player.until(lambda r: r.get("what") == "reveal", "end of the match")
    player.finish()
    answer = None
    end = time.monotonic() + 10  # the server hears of the client's leaving in its own time
    while time.monotonic() < end:
        probe = RawSocket(port)
        probe.send(json.dumps({"type": "join", "room": ended_code}))
        answer = json.loads(probe.receive()[1])
        if answer.get("reason") == "no room of that code":
            break
        time.sleep(0.05)
    if answer.get("reason") != "no room of that code":
        fail(f"the ended room is still open: {answer}")
    print("ok: a room is closed once its match has ended and nobody is connected")
    h.server.kill()
    log = open(h.server_log).read()
    if seat["token"] in log or json.loads(text)["token"] in log:
        fail("the server logged a seat token")
    if code not in log:
        fail(f"the server's log does not name the room it opened: {log}")
    print("ok: the server's log names the room and holds no token")


def main():
    ludo, server, case = sys.argv[1:4]
    h = Harness(ludo, server, rate=1000)
    try:
        {"matches": case_matches, "forged": case_forged, "flood": case_flood, "guarded": case_guarded}[case](h)
    finally:
        h.close()
        if os.path.exists(h.server_log):
            os.remove(h.server_log)


if __name__ == "__main__":
    main()
