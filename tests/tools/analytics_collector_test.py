#!/usr/bin/python3
"""The studio's collector (tools/analytics_collector.py) on the loopback: what it takes, what it
refuses, each event id kept once, and a store cut short by a kill mended at its next start."""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

COLLECTOR = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "analytics_collector.py")


def event(i, **extra):
    e = {"id": "run1-%d" % i, "name": "E%d" % i, "user_id": "u",
         "user_properties": {"sign_up_method": "Google"}}
    e.update(extra)
    return e


class Collector:
    def __init__(self, folder, *args):
        self.store = os.path.join(folder, "store.jsonl")
        port_file = os.path.join(folder, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen(
            [sys.executable, COLLECTOR, "--store", self.store, "--port", "0",
             "--port-file", port_file] + list(args),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        for _ in range(2000):
            if os.path.exists(port_file):
                break
            time.sleep(0.01)
        with open(port_file) as f:
            self.address = "http://127.0.0.1:%d/events" % int(f.read())

    def post(self, body, kind="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        request = urllib.request.Request(self.address, data=data, method="POST",
                                         headers={"Content-Type": kind})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return answer.status, json.loads(answer.read())
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read() or b"{}")

    def stored(self):
        if not os.path.exists(self.store):
            return []
        with open(self.store) as f:
            return [json.loads(line) for line in f]

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.process.stderr.close()


class CollectorTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.collector = Collector(self.folder.name, "--max-body", "4096")

    def tearDown(self):
        self.collector.stop()
        self.folder.cleanup()

    def test_a_batch_is_stored_in_order_and_each_id_once(self):
        c = self.collector
        self.assertEqual(c.post({"app": "a", "events": [event(1), event(2)]}),
                         (200, {"accepted": 2, "duplicates": 0}))
        # Sent again after a kill, with the next events: only the new ones count.
        self.assertEqual(c.post({"app": "a", "events": [event(2), event(3), event(3)]}),
                         (200, {"accepted": 1, "duplicates": 2}))
        stored = c.stored()
        self.assertEqual([e["id"] for e in stored], ["run1-1", "run1-2", "run1-3"])
        self.assertEqual(stored[0]["app"], "a")
        self.assertIn("received", stored[0])
        self.assertEqual(c.post({"events": []}), (200, {"accepted": 0, "duplicates": 0}))

    def test_what_is_not_a_batch_is_refused_whole(self):
        c = self.collector
        cases = [
            ("not JSON", b"{", 400),
            ("not UTF-8", b'{"events":["\xff"]}', 400),
            ("not an object", [], 400),
            ("no events", {"app": "a"}, 400),
            ("an unknown member", {"events": [], "device": "x"}, 400),
            ("an event without id", {"events": [event(1), {"name": "E"}]}, 400),
            ("an id with a slash", {"events": [event(1, id="a/b")]}, 400),
            ("a number as a parameter", {"events": [event(1, params=[["k", 1]])]}, 400),
            ("device details", {"events": [event(1, model="phone")]}, 400),
            ("a property that is not text", {"events": [event(1, user_properties={"p": 1})]}, 400),
        ]
        for what, body, status in cases:
            with self.subTest(what):
                self.assertEqual(c.post(body)[0], status)
        self.assertEqual(c.post({"events": [event(1)]}, kind="text/plain")[0], 415)
        self.assertEqual(c.stored(), [], "nothing of a refused batch is kept")

    def test_a_body_past_the_limit_is_refused_unread(self):
        c = self.collector
        big = {"events": [event(1, name="x" * 1000), event(2, name="y" * 1000),
                          event(3, name="z" * 1000), event(4, name="w" * 1000)]}
        status, answer = c.post(big)
        self.assertEqual(status, 413)
        self.assertEqual(c.stored(), [])
        self.assertEqual(c.post({"events": [event(5)]})[0], 200)

    def test_the_browser_may_post_from_the_game_page(self):
        request = urllib.request.Request(self.collector.address, method="OPTIONS",
                                         headers={"Origin": "http://localhost:8000",
                                                  "Access-Control-Request-Method": "POST"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            self.assertEqual(answer.status, 204)
            self.assertEqual(answer.headers["Access-Control-Allow-Origin"], "*")
            self.assertIn("Content-Type", answer.headers["Access-Control-Allow-Headers"])

    def test_a_store_cut_short_is_mended_and_its_ids_are_still_known(self):
        c = self.collector
        self.assertEqual(c.post({"events": [event(1), event(2)]})[0], 200)
        c.stop()
        with open(c.store, "a") as f:
            f.write('{"received":"x","id":"run1-3","na')  # killed mid-write: never answered
        self.collector = Collector(self.folder.name)
        self.assertEqual(self.collector.post({"events": [event(2), event(3)]}),
                         (200, {"accepted": 1, "duplicates": 1}))
        self.assertEqual([e["id"] for e in self.collector.stored()], ["run1-1", "run1-2", "run1-3"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
