#!/usr/bin/python3
"""The studio's analytics collector: receives the game's batches of events over HTTP POST,
checks them, keeps each event id once, appends the new events to a file of its own (JSON Lines)
and answers. The batch format is in the README.

    tools/analytics_collector.py --store events.jsonl [--host 127.0.0.1] [--port 8787]
                                 [--cert CERT.pem --key KEY.pem] [--max-body BYTES]

Serve it over https (--cert/--key) anywhere but this machine's loopback: the game sends plain
http to the loopback only. A batch is written and flushed to the disk before it is answered, so
an answered batch is never lost; a batch sent again (the game was killed before it heard the
answer) is answered as duplicates and not counted twice.
"""
import argparse
import json
import os
import re
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ID = re.compile(r"[0-9A-Za-z_-]{1,64}")
EVENT_KEYS = {"id", "name", "params", "user_id", "user_properties"}
MAX_NAME = 1024


def is_text(value):
    return isinstance(value, str)


def check_event(event):
    """What is wrong with one event of a batch, or None."""
    if not isinstance(event, dict):
        return "an event is not an object"
    unknown = set(event) - EVENT_KEYS
    if unknown:
        return "unknown member '%s'" % sorted(unknown)[0]
    if not is_text(event.get("id")) or not ID.fullmatch(event["id"]):
        return "an event has no id of 1 to 64 letters, digits, '-' or '_'"
    if not is_text(event.get("name")) or not 0 < len(event["name"]) <= MAX_NAME:
        return "event %s has no name" % event["id"]
    params = event.get("params", [])
    if not isinstance(params, list) or not all(
            isinstance(p, list) and len(p) == 2 and is_text(p[0]) and is_text(p[1]) for p in params):
        return "event %s: params must be [name, value] text pairs" % event["id"]
    if "user_id" in event and not is_text(event["user_id"]):
        return "event %s: user_id must be a text" % event["id"]
    props = event.get("user_properties", {})
    if not isinstance(props, dict) or not all(is_text(v) for v in props.values()):
        return "event %s: user_properties must map names to texts" % event["id"]
    return None


def check_batch(batch):
    """The batch's events, or raises ValueError with what is wrong."""
    if not isinstance(batch, dict):
        raise ValueError("the batch is not an object")
    if set(batch) - {"app", "events"}:
        raise ValueError("unknown member '%s'" % sorted(set(batch) - {"app", "events"})[0])
    if "app" in batch and not is_text(batch["app"]):
        raise ValueError("app must be a text")
    events = batch.get("events")
    if not isinstance(events, list):
        raise ValueError("events must be a list")
    for event in events:
        problem = check_event(event)
        if problem:
            raise ValueError(problem)
    return events


class Store:
    """The collector's file: one accepted event a line, and the ids it holds."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.ids = set()
        self.mend_and_read()
        self.fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT | os.O_CLOEXEC, 0o600)

    def mend_and_read(self):
        try:
            with open(self.path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind(b"\n") + 1
        if end < len(data):
            # A line cut short when the collector was killed: its batch was never answered.
            with open(self.path, "r+b") as f:
                f.truncate(end)
        for line in data[:end].splitlines():
            try:
                self.ids.add(json.loads(line)["id"])
            except (ValueError, KeyError, TypeError):
                print("collector: skipping a line of %s that is not an event" % self.path,
                      file=sys.stderr)

    def add(self, app, events):
        """Appends the events not seen before, in order; (accepted, duplicates)."""
        with self.lock:
            fresh, seen = [], set()
            for event in events:
                if event["id"] in self.ids or event["id"] in seen:
                    continue
                seen.add(event["id"])
                record = {"received": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())}
                if app is not None:
                    record["app"] = app
                record.update(event)
                fresh.append(json.dumps(record, ensure_ascii=False, separators=(",", ":")))
            if fresh:
                data = ("\n".join(fresh) + "\n").encode("utf-8")
                view = memoryview(data)
                while view:
                    view = view[os.write(self.fd, view):]
                os.fsync(self.fd)
                self.ids.update(seen)
            return len(fresh), len(events) - len(fresh)


def make_handler(store, max_body, answer_delay):
    class Handler(BaseHTTPRequestHandler):
        # A client that stops sending mid-request is cut off rather than held for ever.
        timeout = 15
        server_version = "analytics-collector"
        sys_version = ""

        def answer(self, status, body=None):
            data = json.dumps(body if body is not None else {}).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            # The browser build posts from the game's page, on another origin.
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            self.wfile.write(data)

        def do_OPTIONS(self):
            self.send_response(204)
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Access-Control-Allow-Methods", "POST")
            self.send_header("Access-Control-Allow-Headers", "Content-Type")
            self.send_header("Access-Control-Max-Age", "86400")
            self.send_header("Content-Length", "0")
            self.end_headers()

        def do_GET(self):
            self.answer(405, {"error": "send batches with POST"})

        def do_POST(self):
            length = self.headers.get("Content-Length")
            if length is None or not length.isdigit():
                self.close_connection = True
                return self.answer(411, {"error": "a Content-Length is needed"})
            if int(length) > max_body:
                # Not read at all: the connection is closed after the answer.
                self.close_connection = True
                return self.answer(413, {"error": "larger than %d bytes" % max_body})
            body = self.rfile.read(int(length))
            if len(body) != int(length):
                self.close_connection = True
                return
            kind = self.headers.get("Content-Type", "").split(";")[0].strip().lower()
            if kind != "application/json":
                return self.answer(415, {"error": "send application/json"})
            try:
                batch = json.loads(body.decode("utf-8"))
                events = check_batch(batch)
            except (UnicodeDecodeError, ValueError) as e:
                return self.answer(400, {"error": str(e)})
            accepted, duplicates = store.add(batch.get("app"), events)
            sys.stderr.write("collector: a batch of %d: %d new, %d already kept\n"
                             % (len(events), accepted, duplicates))
            if answer_delay:
                time.sleep(answer_delay)
            self.answer(200, {"accepted": accepted, "duplicates": duplicates})

        def log_message(self, form, *args):
            sys.stderr.write("collector: %s\n" % (form % args))

    return Handler


def main():
    parser = argparse.ArgumentParser(description="Receives the game's analytics batches.")
    parser.add_argument("--store", required=True, help="the file the events are appended to")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8787, help="0 picks a free port")
    parser.add_argument("--port-file", help="where to write the port listened on")
    parser.add_argument("--max-body", type=int, default=2 * 1024 * 1024,
                        help="the largest batch taken, in bytes")
    parser.add_argument("--cert", help="serve https with this certificate (PEM)")
    parser.add_argument("--key", help="the certificate's private key (PEM)")
    parser.add_argument("--answer-delay", type=float, default=0,
                        help="seconds to wait before answering a stored batch (to try a client "
                             "against a slow network)")
    args = parser.parse_args()

    store = Store(args.store)
    server = ThreadingHTTPServer((args.host, args.port),
                                 make_handler(store, args.max_body, args.answer_delay))
    server.daemon_threads = True
    scheme = "http"
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".new", "w") as f:
            f.write("%d\n" % port)
        os.replace(args.port_file + ".new", args.port_file)
    print("collector: listening on %s://%s:%d/, storing in %s" % (scheme, args.host, port, args.store),
          file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
