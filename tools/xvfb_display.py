"""A private X display for the window's tests and benchmarks: Xvfb, on the first free display
number it finds itself (-displayfd), closed when asked."""
import os
import socket
import struct
import subprocess
import time


class Display:
    def __init__(self, *extra, screen="1280x1024"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp", *extra],
            pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()
        self._wait_until_it_serves(number.decode().strip())

    def _wait_until_it_serves(self, number, seconds=30):
        """Xvfb names its display before it answers on it; a program started in between falls
        back to drawing nowhere. Waits for the answer to an X connection set-up."""
        end = time.time() + seconds
        while True:
            try:
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                    s.settimeout(5)
                    s.connect("/tmp/.X11-unix/X" + number)
                    # Little-endian, protocol 11.0, no authorisation.
                    s.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0))
                    if s.recv(1) == b"\x01":
                        return
            except OSError:
                pass
            if time.time() > end or self.proc.poll() is not None:
                raise SystemExit("Xvfb did not answer on display :" + number)
            time.sleep(0.05)

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)
