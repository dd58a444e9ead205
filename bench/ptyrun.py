# A program on an 80 x 25 pseudo-terminal, driven by keys, with every byte it
# writes counted and time-stamped, and its CPU time and memory read from
# /proc. The whole-program rows of the benchmark are built on it.
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

KEYS = {
    "Up": b"\x1bOA", "Down": b"\x1bOB", "Right": b"\x1bOC", "Left": b"\x1bOD",
    "Enter": b"\r", "Esc": b"\x1b", "PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~",
}

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class PtyProgram:
    def __init__(self, argv, cwd=None, env=None, rows=25, cols=80):
        full_env = dict(os.environ)
        full_env.update({"TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "LINES": str(rows),
                         "COLUMNS": str(cols)})
        full_env.update(env or {})
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                if cwd:
                    os.chdir(cwd)
                os.execvpe(argv[0], argv, full_env)
            finally:
                os._exit(127)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.pid, self.fd = pid, fd
        self.output = bytearray()
        self.chunks = []  # (monotonic time, byte count) of each read

    def pump(self, seconds):
        """Reads output for this long; returns the bytes read."""
        end = time.monotonic() + seconds
        got = bytearray()
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return bytes(got)
            r, _, _ = select.select([self.fd], [], [], left)
            if r and not self._read_into(got):
                return bytes(got)

    def _read_into(self, got):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.chunks.append((time.monotonic(), len(data)))
        self.output += data
        got += data
        return True

    def settle(self, quiet=0.4, limit=20.0):
        """Reads until nothing has come for `quiet` seconds; returns the bytes."""
        got = bytearray()
        end = time.monotonic() + limit
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r or not self._read_into(got):
                break
        return bytes(got)

    def wait_for(self, text, limit=20.0):
        """Reads until `text` has come (in what arrives from now on); returns
        the time the chunk holding it came, or None."""
        seen = bytearray()
        end = time.monotonic() + limit
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if r:
                if not self._read_into(seen):
                    return None
                if text in seen:
                    return self.chunks[-1][0]
        return None

    def send(self, key):
        os.write(self.fd, KEYS.get(key, key.encode() if isinstance(key, str) else key))
        return time.monotonic()

    def keys(self, *keys, quiet=0.4):
        for k in keys:
            self.send(k)
            self.settle(quiet)

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def status(self, name):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return 0

    def peak_rss_kb(self):
        return self.status("VmHWM")

    def smaps_rollup(self):
        with open(f"/proc/{self.pid}/smaps_rollup") as f:
            return f.read()

    def idle_cpu_share(self, seconds=10.0):
        """CPU share over `seconds` of wall time, output read meanwhile."""
        c0, t0 = self.cpu_seconds(), time.monotonic()
        self.pump(seconds)
        return (self.cpu_seconds() - c0) / (time.monotonic() - t0)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        for _ in range(50):
            self.pump(0.02)
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
        else:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        os.close(self.fd)
