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
    def __init__(self, argv, cwd=None, env=None, rows=25, cols=80, term="xterm-256color"):
        full_env = dict(os.environ)
        full_env.update({"TERM": term, "LC_ALL": "C.UTF-8", "LINES": str(rows),
                         "COLUMNS": str(cols)})
        # None takes a variable out: a peer must not read the user's
        # settings (LESSOPEN, a pager's history file).
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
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

    def mark(self):
        """A place in the output, for wait_for's since."""
        return len(self.output)

    def wait_for(self, text, limit=20.0, since=None):
        """Reads until `text` has come (in what arrives from now on, or since
        a mark); returns the time the chunk holding it came, or None."""
        seen = bytearray()
        if since is not None:
            seen += self.output[since:]
            if text in seen:
                return self.chunks[-1][0]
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
        """Writes the key; returns the time just before it went."""
        sent = time.monotonic()
        os.write(self.fd, KEYS.get(key, key.encode() if isinstance(key, str) else key))
        return sent

    def keys(self, *keys, quiet=0.4):
        for k in keys:
            self.send(k)
            self.settle(quiet)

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

    def cpu_ticks(self):
        """utime + stime in clock ticks, from /proc/PID/stat."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def pss_kb(self):
        for line in self.smaps_rollup().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
        return 0

    def last_chunk_time(self):
        return self.chunks[-1][0] if self.chunks else None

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


def pump_all(programs, seconds):
    """Reads every program's output for this long, so that none of them
    blocks on a full terminal while it is measured."""
    end = time.monotonic() + seconds
    live = {p.fd: p for p in programs}
    while live:
        left = end - time.monotonic()
        if left <= 0:
            return
        r, _, _ = select.select(list(live), [], [], left)
        for fd in r:
            if not live[fd]._read_into(bytearray()):
                del live[fd]
