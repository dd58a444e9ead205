# The whole-program rows of the benchmark: vtx on an 80 x 25 pseudo-terminal
# beside less, top and htop on the same kind of terminal, vtx against the
# simulator on a pty for the protocol's wall times and the live graph, and
# the scale rows (a screen over ever larger files). Prints one JSON object
# per row for the table maker:
#   measure, peer, peer_value, ours, unit, goal (its text), limit (the
#   largest "ours" that meets the goal, or null), note
#   whole_program.py BUILD_DIR [--quick] [--scale]   (--scale: those rows alone)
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
from fixtures import Fixtures  # noqa: E402
from ptyrun import CLOCK_TICKS, PtyProgram, pump_all  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
QUICK = "--quick" in sys.argv
VTX, SIM = os.path.join(BUILD, "vtx"), os.path.join(BUILD, "vtx-sim")
FIXTURES = Fixtures(BUILD)
TERMS = ("xterm-256color", "tmux-256color")
# A 10 s window resolves one clock tick in a thousand; 30 s, one in three
# thousand.
IDLE = 30.0
TICKS_PER_SECOND = 1193180 / 65536  # the PC timer the program's waits count in
# The steady live-graph reading: one after several (the first redraws the axes).
STEADY_READING = 2 if QUICK else 5
# What the Files menu loads of a data file, and the rows of a list that make
# htop's load comparable with the table's.
LOADED_RECORDS = 1500
# Bytes a change may cost, by screen.
BYTE_GOALS = {"table": 130, "alarm log": 140, "menu": 75, "live graph steady": 160}
# Peak RSS within this of the smallest case counts as flat.
FLAT = 1.10
SCALE_RUNS = 1 if QUICK else 3

rows = []
lock = threading.Lock()
shared = {}  # figures one thread measures and another's rows compare with


def row(measure, peer, peer_value, ours, unit, goal="", limit=None, note=""):
    with lock:
        rows.append(dict(measure=measure, peer=peer, peer_value=peer_value, ours=ours, unit=unit, goal=goal,
                         limit=limit, note=note))


def fixed_wait(seconds):
    """What a wait of the program lasts: whole ticks past the time."""
    return (int(seconds * TICKS_PER_SECOND + 1e-9) + 1) / TICKS_PER_SECOND


SCRATCH = []


def scratch():
    """A folder of its own, removed when the run ends."""
    d = tempfile.mkdtemp(prefix="vtx-bench-")
    with lock:
        SCRATCH.append(d)
    return d


class Simulator:
    def __init__(self, workdir, *args):
        self.link = os.path.join(workdir, "instrument-port")
        self.proc = subprocess.Popen([SIM, "--quiet", "--link", self.link, *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.proc.stdout.readline()

    def env(self):
        return {"VTX_COM1": self.link, "VTX_COM2": self.link}

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def vtx_at_main_menu(workdir, env=None, term="xterm-256color"):
    p = PtyProgram([VTX], cwd=workdir, env=env, term=term)
    p.wait_for(b"Interface Program")
    p.settle()
    p.send("x")
    p.settle()
    return p


def step(p, key, text, limit=20.0):
    """Sends a key, waits for a text of the screen it brings and for the
    drawing to end; the time the last byte of it came, or None."""
    p.send(key)
    if p.wait_for(text, limit) is None:
        return None
    p.settle(0.3)
    return p.last_chunk_time()


def peer_home():
    """A HOME of its own for a peer: it reads none of the user's settings
    and writes none back (htop saves its settings when it ends)."""
    return {"HOME": scratch(), "XDG_CONFIG_HOME": None, "LESSOPEN": None, "LESSCLOSE": None, "LESS": None,
            "LESSHISTFILE": "-"}


def peer(argv, workdir, term="xterm-256color", settle=1.0):
    p = PtyProgram(argv, cwd=workdir, env=peer_home(), term=term)
    p.settle(settle, limit=5)
    return p


def one_line_bytes(p, down="Down", up="Up"):
    p.send(down)
    got_down = len(p.settle())
    p.send(up)
    got_up = len(p.settle())
    return got_down, got_up


def screen_workdir():
    """A data file of the records the Files menu loads and an alarm log of
    a few hundred lines, for the screens whose bytes are counted."""
    d = scratch()
    FIXTURES.data_file(os.path.join(d, "SET.001"), LOADED_RECORDS)
    FIXTURES.table_text(os.path.join(d, "table.txt"), LOADED_RECORDS)
    FIXTURES.alarm_log(os.path.join(d, "ALARM.LOG"), 400)
    return d


def open_files_menu(p):
    """From the main menu: "Display Stored Data"."""
    p.send("Down")
    p.settle(0.2)
    return step(p, "Enter", b"Files Menu")


ESCAPES = re.compile(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78]|\][^\x07]*\x07)")


def plain(output):
    return ESCAPES.sub(b"", bytes(output))


# --- bytes per change, under each terminal type --------------------------------

def screen_bytes_rows(term):
    d = screen_workdir()
    tag = f" [{term}]"
    # less on the same lines: the table's own lines, and the ALARM.LOG the
    # viewer shows; j and k are its one-line moves.
    less_table = peer(["less", "table.txt"], d, term)
    less_table_bytes = one_line_bytes(less_table, "j", "k")
    less_table.close()
    less_log = peer(["less", "ALARM.LOG"], d, term)
    less_log_bytes = one_line_bytes(less_log, "j", "k")
    less_log.close()

    p = vtx_at_main_menu(d, term=term)
    down, up = one_line_bytes(p)
    row("bytes: main menu move" + tag, "-", None, down, "B", f"<= {BYTE_GOALS['menu']} B", BYTE_GOALS["menu"],
        f"up: {up} B; no peer: the move repaints two items in place, less's one-line move scrolls the screen")

    ok = open_files_menu(p) and step(p, "Enter", b"SET.001") and step(p, "Enter", b"filename")
    p.send("Up")
    p.settle(0.2)
    ok = ok and step(p, "Enter", b"Summary") and step(p, "Enter", b"P=Print")
    if ok:
        down, up = one_line_bytes(p)
        if term == TERMS[0]:
            shared["table_rss"] = p.peak_rss_kb()
        for what, ours, theirs in (("down", down, less_table_bytes[0]), ("up", up, less_table_bytes[1])):
            row(f"bytes: table one line {what}" + tag, "less, table's lines", theirs, ours, "B",
                f"<= {BYTE_GOALS['table']} B", BYTE_GOALS["table"])
    else:
        row("bytes: table one line down" + tag, "-", None, None, "B", note="the table was not reached")
    # Back to the Files menu (on "Display Text Mode") and its "View Alarm Log".
    p.send("Esc")
    p.settle()
    p.keys("Down", "Down")
    if step(p, "Enter", b"Alarm Event"):
        down, up = one_line_bytes(p)
        for what, ours, theirs in (("down", down, less_log_bytes[0]), ("up", up, less_log_bytes[1])):
            row(f"bytes: alarm log one line {what}" + tag, "less, same ALARM.LOG", theirs, ours, "B",
                f"<= {BYTE_GOALS['alarm log']} B", BYTE_GOALS["alarm log"])
    else:
        row("bytes: alarm log one line down" + tag, "-", None, None, "B", note="the viewer was not reached")
    p.close()
    shutil.rmtree(d, ignore_errors=True)


# --- the live graph: first and steady reading; CPU between readings -------------

def next_reading(p, stored, k, limit):
    """The bytes of reading k: all the terminal got from the end of the
    reading before (the program writes nothing between readings) until the
    data file holds k records and then 1.5 s pass without output (the
    message line's "Saving Data File" and the hint back come within that).
    None if the data file does not reach k records in time."""
    mark = p.mark()
    end = time.monotonic() + limit
    while stored() < k:
        if time.monotonic() > end:
            return None
        p.pump(0.1)
    p.settle(1.5)
    return bytes(p.output[mark:])


def start_run(p):
    """Operate Instrument, Start Auto Sample, and its answers: a reading a
    minute, the hour's display, an alarm level no reading reaches."""
    # The terminal gets only the cells that change, so one question's text
    # need not come whole after another's: each answer follows once the
    # screen is quiet.
    p.keys("Enter", "Enter", quiet=0.5)
    for answer in ("RUN", "1", "0", "HOUR", ".999"):
        for ch in answer:
            p.send(ch)
        p.settle(0.2)
        mark = p.mark()
        p.send("Enter")
        p.settle(0.5)
    if p.wait_for(b"Sample:", 30, since=mark) is None:
        return False
    p.settle(0.5)
    return True


def live_graph_rows(term, waiting=None, window_done=None):
    """waiting and window_done, for the one run whose CPU between readings
    is measured: set once its first reading is drawn, and waited for before
    the next."""
    d = scratch()
    sim = Simulator(d)
    p = vtx_at_main_menu(d, sim.env(), term)
    tag = f" [{term}]"
    run_file = os.path.join(d, "RUN.001")

    def stored():
        return os.path.getsize(run_file) // 6 if os.path.exists(run_file) else 0

    if not start_run(p):
        row("bytes: live graph, first reading" + tag, "-", None, None, "B", note="the live graph was not reached")
        if waiting:
            waiting.set()
        p.close()
        sim.stop()
        return
    readings = []
    for k in range(1, STEADY_READING + 1):
        got = next_reading(p, stored, k, 90)
        readings.append(got)
        if k == 1 and waiting:
            shared["run"] = p
            shared["run_stored"] = stored
            waiting.set()
            # The window runs while this one reads its output.
            while not window_done.is_set():
                p.pump(0.5)
        if got is None:
            break

    def check(k):
        got = readings[k - 1] if len(readings) >= k else None
        return (None, f"reading {k} was not stored") if got is None else (len(got), "")

    first, note = check(1)
    row("bytes: live graph, first reading" + tag, "-", None, first, "B", "", None,
        note or "draws the first point's axes and labels")
    steady, note = check(STEADY_READING)
    row("bytes: live graph, steady reading" + tag, "-", None, steady, "B", f"<= {BYTE_GOALS['live graph steady']} B",
        BYTE_GOALS["live graph steady"], note or f"reading {STEADY_READING}")
    if term == TERMS[0]:
        shared["live_rss"] = p.peak_rss_kb()
    p.close()
    sim.stop()
    shutil.rmtree(d, ignore_errors=True)


# --- CPU while waiting and memory at the main menu ------------------------------

# A process of many threads, each a row of htop's list: htop with a list as
# long as the table's.
THREADS_HOLDER = r"""
import sys, threading
threading.stack_size(64 * 1024)
stop = threading.Event()
for _ in range(int(sys.argv[1])):
    threading.Thread(target=stop.wait, daemon=True).start()
print("ready", flush=True)
sys.stdin.read()
"""


def htop_tasks(p):
    """htop's own count of what it lists, from its header."""
    m = re.search(rb"Tasks: (\d+), (\d+) thr", plain(p.output))
    return f"{int(m.group(1))} tasks, {int(m.group(2))} threads" if m else "its list"


def waiting_rows(run_waiting, window_done):
    d = screen_workdir()
    peers = {"less": peer(["less", "ALARM.LOG"], d)}
    top, htop = shutil.which("top"), shutil.which("htop")
    if top:
        peers["top"] = peer([top, "-d", "3"], d)
    if htop:
        peers["htop"] = peer([htop, "-d", "30"], d, settle=2.0)
    menu = vtx_at_main_menu(d)
    # The window starts once the sampling run has drawn its first reading
    # and ends well before its second, a minute after.
    run_waiting.wait(180)
    run = shared.get("run")
    measured = dict(peers, menu=menu)
    if run:
        measured["run"] = run
    stored = shared.get("run_stored", lambda: 0)
    stored_before = stored()
    before = {n: p.cpu_ticks() for n, p in measured.items()}
    t0 = time.monotonic()
    pump_all([p for n, p in measured.items() if n != "run"], IDLE)
    wall = time.monotonic() - t0
    ticks = {n: p.cpu_ticks() - before[n] for n, p in measured.items()}
    # A reading that fell inside the window would make it no wait.
    if "run" in ticks and stored() != stored_before:
        del ticks["run"]
    window_done.set()

    def share(n):
        return ticks[n] / CLOCK_TICKS / wall * 100

    for ours, what in (("menu", "main menu"), ("run", "between readings")):
        if ours not in ticks:
            row(f"CPU waiting {IDLE:.0f} s: {what}", "-", None, None, "%", note="not measured: no run waiting between two readings")
            continue
        for name in peers:
            row(f"CPU waiting {IDLE:.0f} s: {what}", name, share(name), share(ours), "%", "0.00 %", 0.005,
                f"ticks: ours {ticks[ours]}, {name} {ticks[name]}; one window for all")

    if "htop" in peers:
        h = peers["htop"]
        row("peak RSS: main menu", "htop, machine's list", h.peak_rss_kb(), menu.peak_rss_kb(), "kB",
            "<= 0.8 x htop", 0.8 * h.peak_rss_kb(), f"htop listing {htop_tasks(h)}")
        row("Pss: main menu", "htop, machine's list", h.pss_kb(), menu.pss_kb(), "kB", "", None,
            "smaps_rollup, same moment")
    for p in list(peers.values()) + [menu]:
        p.close()

    if htop:
        holder = subprocess.Popen([sys.executable, "-c", THREADS_HOLDER, str(LOADED_RECORDS)], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        holder.stdout.readline()
        h = peer([htop, "-d", "10"], d, settle=3.0)
        pump_all([h], 2.5)  # a second scan of the full list
        shared["htop_loaded"] = (h.peak_rss_kb(), htop_tasks(h))
        h.close()
        holder.stdin.close()
        holder.wait()
    shutil.rmtree(d, ignore_errors=True)


def loaded_memory_rows():
    """The table and the live graph beside htop listing as many rows as the
    table holds records (its peak at two scans of the list)."""
    if "htop_loaded" not in shared:
        return
    htop_rss, tasks = shared["htop_loaded"]
    note = f"htop listing {tasks}: a list as long as the {LOADED_RECORDS} records the table and the run hold"
    for key, what in (("table_rss", f"{LOADED_RECORDS}-record table"), ("live_rss", "live graph")):
        if key in shared:
            row(f"peak RSS: {what}", f"htop, {LOADED_RECORDS} rows", htop_rss, shared[key], "kB", "<= htop", htop_rss,
                note)


# --- scale: the first screen over ever larger files ------------------------------

def timed_case(prepare, reach):
    """Fastest of SCALE_RUNS runs (a fresh program each) of reach(p), which
    returns the seconds to the first screen or None; the largest peak RSS."""
    best, peak = None, 0
    d = scratch()
    prepare(d)
    for _ in range(SCALE_RUNS):
        p = vtx_at_main_menu(d)
        seconds = open_files_menu(p) and reach(p)
        if seconds:
            best = seconds if best is None else min(best, seconds)
        peak = max(peak, p.peak_rss_kb())
        p.close()
    shutil.rmtree(d, ignore_errors=True)
    return best, peak


def timed_enter(p, text):
    """ENTER, and the seconds from it to the last byte of the screen that
    shows text; None when that screen never came."""
    t0 = p.send("Enter")
    if p.wait_for(text, 120) is None:
        return None
    p.settle(0.3)
    return p.last_chunk_time() - t0


def chooser_time(p):
    return timed_enter(p, b"Directory")


def viewer_time(p):
    p.keys("Down", "Down", "Down", quiet=0.2)
    return timed_enter(p, b"Alarm Event")


def table_time(p):
    """The load (ENTER on the file to the menu back) and the table's first
    screen (ENTER on the summary question to the table), added."""
    if step(p, "Enter", b"SET.001") is None:
        return None
    loaded = timed_enter(p, b"filename")
    if loaded is None:
        return None
    p.send("Up")
    p.settle(0.2)
    if step(p, "Enter", b"Summary") is None:
        return None
    shown = timed_enter(p, b"P=Print")
    return None if shown is None else loaded + shown


def scale_rows(what, sizes, unit_name, prepare, reach, note=""):
    figures = [(n, *timed_case(lambda d, n=n: prepare(d, n), reach)) for n in sizes]
    base_n, base_t, base_rss = figures[0]
    for n, seconds, rss in figures:
        label = f"{what}, {n:,} {unit_name}"
        ms = seconds * 1000 if seconds is not None else None
        if n == base_n:
            row(f"first screen: {label}", "-", None, ms, "ms", "", None, note)
            row(f"peak RSS: {label}", "-", None, rss, "kB", "", None, note)
            continue
        growth = n / base_n
        base_ms = base_t * 1000 if base_t is not None else None
        row(f"first screen: {label}", f"{base_n:,} {unit_name}", base_ms, ms, "ms", f"<= x{growth:,.0f} (linear)",
            base_ms * growth if base_ms else None, note)
        row(f"peak RSS: {label}", f"{base_n:,} {unit_name}", base_rss, rss, "kB", f"flat (<= {FLAT:.2f} x)",
            base_rss * FLAT, note)


def all_scale_rows():
    scale_rows("chooser", (10, 1000, 10000), "files", lambda d, n: FIXTURES.folder(d, n), chooser_time,
               "the list holds 999 entries, a window of 13 shown")
    scale_rows("alarm log viewer", (1000, 100000, 1000000), "lines",
               lambda d, n: FIXTURES.alarm_log(os.path.join(d, "ALARM.LOG"), n), viewer_time,
               "the viewer holds the newest 880 lines, 12 shown")
    scale_rows("table", (1500, 15000, 150000), "records",
               lambda d, n: FIXTURES.data_file(os.path.join(d, "SET.001"), n), table_time,
               "load + first screen; the Files menu loads at most 1500 records of a file")


# --- protocol ---------------------------------------------------------------

def single_sample_row():
    d = scratch()
    sim = Simulator(d)
    p = vtx_at_main_menu(d, sim.env())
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
        row("wall time: single sample", "fixed waits", fixed, came - start, "s", "<= 1.002 x", 1.002 * fixed)
    p.close()
    sim.stop()
    shutil.rmtree(d, ignore_errors=True)


def download_row(records):
    d = scratch()
    sim = Simulator(d, "--logger-samples", str(records))
    p = vtx_at_main_menu(d, sim.env())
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
    row(f"wall time: {records}-record download", "fixed waits", fixed, last - start, "s", "<= 1.002 x",
        1.002 * fixed, "" if saved else "DL.001 was not written")
    p.close()
    sim.stop()
    shutil.rmtree(d, ignore_errors=True)


# The order of the table: what the rows measure, whichever thread made them.
SECTIONS = ("wall time", "CPU waiting", "peak RSS: main menu", "Pss: main menu", f"peak RSS: {LOADED_RECORDS}-",
            "peak RSS: live graph", "bytes: main menu", "bytes: table", "bytes: alarm log", "bytes: live graph",
            "first screen: chooser", "peak RSS: chooser", "first screen: alarm", "peak RSS: alarm",
            "first screen: table", "peak RSS: table")


def section(measure):
    for n, prefix in enumerate(SECTIONS):
        if measure.startswith(prefix):
            # A scale row's time and memory stand together.
            return n - 1 if prefix.startswith("peak RSS: ") and SECTIONS[n - 1].startswith("first screen") else n
    return len(SECTIONS)


def main():
    records = 100 if QUICK else 1022
    run_waiting, window_done = threading.Event(), threading.Event()

    if "--scale" in sys.argv:
        all_scale_rows()
        print_rows()
        return
    # The scale rows time a screen to the millisecond: in a process of their
    # own, no other thread of this one holds them up between a key and its
    # time stamp.
    scale = subprocess.Popen([sys.executable, os.path.abspath(__file__), BUILD, "--scale"] + sys.argv[2:],
                             stdout=subprocess.PIPE, text=True)

    def screens():
        single_sample_row()
        for term in TERMS:
            screen_bytes_rows(term)

    threads = [threading.Thread(target=download_row, args=(records,)),
               threading.Thread(target=live_graph_rows, args=(TERMS[0], run_waiting, window_done)),
               threading.Thread(target=live_graph_rows, args=(TERMS[1],)),
               threading.Thread(target=waiting_rows, args=(run_waiting, window_done)),
               threading.Thread(target=screens)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    loaded_memory_rows()
    scale_out, _ = scale.communicate()
    rows.extend(json.loads(line) for line in scale_out.splitlines() if line.strip())
    print_rows()


def print_rows():
    for d in SCRATCH:
        shutil.rmtree(d, ignore_errors=True)
    for r in sorted(rows, key=lambda r: (section(r["measure"]), "[tmux" in r["measure"])):
        print(json.dumps(r))


if __name__ == "__main__":
    main()
