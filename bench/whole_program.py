# The whole-program rows of the benchmark: vtx on an 80 x 25 pseudo-terminal
# beside less, top and htop on the same kind of terminal, and vtx against the
# simulator on a pty for the protocol's wall times. Prints one JSON object per
# row (measure, peer, peer's figure, ours, unit) for the table maker.
#   whole_program.py BUILD_DIR [--quick]
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402
from ptyrun import PtyProgram  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
VTX, SIM = os.path.join(BUILD, "vtx"), os.path.join(BUILD, "vtx-sim")
IDLE = 10.0
TICKS_PER_SECOND = 1193180 / 65536  # the PC timer the program's waits count in
rows = []
lock = threading.Lock()


def row(measure, peer, peer_value, ours, unit, goal, note=""):
    with lock:
        rows.append(dict(measure=measure, peer=peer, peer_value=peer_value, ours=ours, unit=unit, goal=goal,
                         note=note))


def fixed_wait(seconds):
    """What a wait of the program lasts: whole ticks past the time."""
    return (int(seconds * TICKS_PER_SECOND + 1e-9) + 1) / TICKS_PER_SECOND


class Simulator:
    def __init__(self, workdir, *args):
        self.link = os.path.join(workdir, "instrument-port")
        self.proc = subprocess.Popen([SIM, "--quiet", "--link", self.link, *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.proc.stdout.readline()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def vtx_at_main_menu(workdir, env=None):
    p = PtyProgram([VTX], cwd=workdir, env=env)
    p.wait_for(b"Interface Program")
    p.settle()
    p.send("x")
    p.settle()
    return p


def peer(argv, workdir, settle=1.0):
    p = PtyProgram(argv, cwd=workdir)
    p.settle(settle, limit=5)
    return p


def workdir():
    d = tempfile.mkdtemp(prefix="vtx-bench-")
    with open(os.path.join(d, "SET.001"), "wb") as f:
        f.write(fixtures.data_set_bytes(1500))
    with open(os.path.join(d, "ALARM.LOG"), "wb") as f:
        f.write("".join(line + "\r\n" for line in fixtures.alarm_log_lines()).encode())
    return d


def table_lines(d):
    """The table's lines as plain 74-column text, for less."""
    path = os.path.join(d, "table.txt")
    with open(path, "w") as f:
        for n in range(1500):
            minute = n % 1440
            v = (5 + (n * 37) % 90) / 1000
            f.write(f"   {v:4.3f}  {minute // 60:02d}:{minute % 60:02d}:00  07/{5 + n // 1440:02d}/96"
                    f"   {v:4.3f}    {v:4.3f}    {v:4.3f}".ljust(74) + "\n")
    return path


def one_line_bytes(p, down="Down", up="Up"):
    p.send(down)
    got_down = len(p.settle())
    p.send(up)
    got_up = len(p.settle())
    return got_down, got_up


# --- waiting, memory, terminal bytes ----------------------------------------

def interactive_rows(d):
    top = shutil.which("top")
    htop = shutil.which("htop")
    less = ["less", table_lines(d)]

    # Peers, all waiting at once.
    peers = {"less": peer(less, d)}
    if top:
        peers["top"] = peer([top, "-d", "3"], d)
    if htop:
        peers["htop"] = peer([htop, "-d", "30"], d)
    menu = vtx_at_main_menu(d)
    shares = {}

    def idle(name, p):
        shares[name] = p.idle_cpu_share(IDLE)

    threads = [threading.Thread(target=idle, args=(n, p)) for n, p in list(peers.items()) + [("vtx", menu)]]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name in ("less", "top"):
        if name in shares:
            row(f"CPU waiting {IDLE:.0f} s: main menu", name, shares[name] * 100, shares["vtx"] * 100, "%",
                "0.00 %")

    rss = {n: p.peak_rss_kb() for n, p in peers.items()}
    ours_menu = menu.peak_rss_kb()
    for name in ("less", "htop"):
        if name in rss:
            row("peak RSS: main menu", name, rss[name], ours_menu, "kB", "<= htop" if name == "htop" else "")

    # less scrolling the table's own lines one line down and up.
    less_down, less_up = one_line_bytes(peers["less"], "j", "k")
    for p in peers.values():
        p.close()

    # The menu move.
    menu.send("Down")
    move = len(menu.settle())
    menu.send("Up")
    menu.settle()
    row("bytes: main menu move", "less line", less_down, move, "B", "a few cells")

    # The table of the 1500-record set: Files menu, load, text mode, 1 min.
    menu.keys("Down", "Enter", "Enter", "Enter", "Up", "Enter", "1", "Enter")
    down, up = one_line_bytes(menu)
    row("bytes: table one line down", "less", less_down, down, "B", "<= less")
    row("bytes: table one line up", "less", less_up, up, "B", "<= less")
    peak_table = menu.peak_rss_kb()
    if "htop" in rss:
        row("peak RSS: 1500-record table", "htop", rss["htop"], peak_table, "kB", "<= htop")
    # Back to the Files menu and into the alarm log viewer.
    menu.keys("Esc", "Down", "Down", "Enter")
    down, up = one_line_bytes(menu)
    row("bytes: alarm log one line down", "less", less_down, down, "B", "<= less")
    row("bytes: alarm log one line up", "less", less_up, up, "B", "<= less")
    menu.close()
    return rss


def sampling_rows(d, rss):
    sim = Simulator(d)
    env = {"VTX_COM1": sim.link, "VTX_COM2": sim.link}
    p = vtx_at_main_menu(d, env)
    # Operate Instrument, Start Auto Sample, its answers: a run at one minute.
    p.keys("Enter", "Enter")
    for answer in ("RUN", "1", "0", "hour", "0"):
        for ch in answer:
            p.send(ch)
        p.send("Enter")
        p.settle(0.5)
    p.settle(1.0)
    share = p.idle_cpu_share(IDLE)
    row(f"CPU waiting {IDLE:.0f} s: between readings", "less", 0.0, share * 100, "%", "0.00 %",
        "peer: less waiting, as above")
    # The live graph is on the screen: wait for the first reading's update.
    before = len(p.output)
    got = bytearray()
    end = time.monotonic() + 75
    while time.monotonic() < end and not got:
        got = p.pump(1.0)
    got += p.settle(1.0)
    if got:
        row("bytes: live graph, one reading", "-", None, len(got), "B", "a few cells")
    if "htop" in rss:
        row("peak RSS: live graph", "htop", rss["htop"], p.peak_rss_kb(), "kB", "<= htop")
    del before
    p.close()
    sim.stop()


# --- protocol ---------------------------------------------------------------

def single_sample_row(d):
    sim = Simulator(d)
    p = vtx_at_main_menu(d, {"VTX_COM1": sim.link, "VTX_COM2": sim.link})
    p.keys("Enter", "Down")
    start = p.send("Enter")
    # The reading line ends with the time of day it came.
    seen = bytearray()
    came = None
    end = time.monotonic() + 30
    while time.monotonic() < end and came is None:
        chunk = p.pump(0.05)
        seen += chunk
        if re.search(rb"\d\d:\d\d:\d\d", seen):
            came = p.chunks[-1][0]
    # ENQ command, echo wait, STX; 0.17 s; the same for the reading; one 1 s
    # turn of the reply loop.
    fixed = 2 * fixed_wait(2.0) + fixed_wait(0.17) + fixed_wait(1.0)
    if came is not None:
        row("wall time: single sample", "fixed waits", fixed, came - start, "s", "<= 1.002 x")
    p.close()
    sim.stop()


def download_row(d, records):
    sim = Simulator(d, "--logger-samples", str(records))
    p = vtx_at_main_menu(d, {"VTX_COM1": sim.link, "VTX_COM2": sim.link})
    p.keys("Down", "Down", "Enter", "Enter")
    for ch in "DL":
        p.send(ch)
    start = p.send("Enter")
    last = start
    # The progress line changes with every record; the last change comes with
    # the end of the data, after the last wait.
    while True:
        got = p.pump(3.0)
        if not got:
            break
        last = p.chunks[-1][0]
    # "H", "T", then "F" and one "G" per record after it and one for the end.
    fixed = 2 * fixed_wait(0.17) + (records + 1) * fixed_wait(0.23)
    saved = os.path.exists(os.path.join(d, "DL.001"))
    row(f"wall time: {records}-record download", "fixed waits", fixed, last - start - 3.0 * 0, "s",
        "<= 1.002 x", "" if saved else "DL.001 was not written")
    p.close()
    sim.stop()


def main():
    quick = "--quick" in sys.argv
    records = 100 if quick else 1022
    dirs = [workdir() for _ in range(4)]
    download = threading.Thread(target=download_row, args=(dirs[0], records))
    download.start()
    single_sample_row(dirs[1])
    rss = interactive_rows(dirs[2])
    sampling_rows(dirs[3], rss)
    download.join()
    for d in dirs:
        shutil.rmtree(d, ignore_errors=True)
    for r in rows:
        print(json.dumps(r))


if __name__ == "__main__":
    main()
