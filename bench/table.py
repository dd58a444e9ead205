# Makes the one table of `make bench` from the rows of whole_program.py and
# the JSON of the in-process benchmark: measure, the peer's figure, ours,
# their ratio, the goal and whether it is met; headed by the run's date (UTC)
# and commit, in Markdown, ready for docs/performance.md.
#   table.py ROWS.jsonl BENCH.json [--quick]
import datetime
import json
import os
import subprocess
import sys

WEEK_SAVES = 10080  # one synced replace of the data file per reading


def fmt(v, unit):
    if v is None:
        return "-"
    if unit == "%":
        return f"{v:.3f} %"
    if unit == "s":
        return f"{v:.3f} s"
    if unit == "ms":
        return f"{v:.1f} ms"
    return f"{v:.0f} {unit}"


def verdict(r):
    """Met when ours is at most the row's limit, short by how much if not."""
    ours, limit = r["ours"], r.get("limit")
    if limit is None:
        return ""
    if ours is None:
        return "not measured"
    if ours <= limit:
        return "met"
    return f"short by {fmt(ours - limit, r['unit'])}"


def commit():
    """The commit measured, "+dirty" when the checkout differs from it."""
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    def git(*args):
        return subprocess.run(["git", "-C", top, *args], capture_output=True, text=True).stdout.strip()

    head = git("rev-parse", "--short", "HEAD") or "unknown"
    return head + ("+dirty" if git("status", "--porcelain") else "")


def bench_rows(path):
    bench = {b["name"].split("/")[0]: b for b in json.load(open(path))["benchmarks"]}
    week = bench.get("BM_WeekAtOneMinute")
    save = bench.get("BM_SyncedSaveOf1500Records")
    table = bench.get("BM_TableOf1500WithSummaries")
    report = bench.get("BM_WeekReportPdf")
    out = []
    if week:
        out.append(dict(measure="virtual week at 1 min (no syncs)", peer="goal", peer_value=3000.0,
                        ours=week["real_time"], unit="ms", goal="< 3 s", limit=3000.0))
    if save:
        out.append(dict(measure="synced save of a 1500-record file", peer="-", peer_value=None,
                        ours=save["real_time"], unit="ms", goal="",
                        note=f"x {WEEK_SAVES} saves = {save['real_time'] * WEEK_SAVES / 1000:.1f} s a week"))
    if table:
        out.append(dict(measure="1500-record table, summaries, paged", peer="-", peer_value=None,
                        ours=table["real_time"], unit="ms", goal=""))
    if report:
        out.append(dict(measure="vtx-report: a week's PDF (7 shifts at 1 min, info)", peer="goal", peer_value=500.0,
                        ours=report["real_time"], unit="ms", goal="< 0.5 s", limit=500.0,
                        note="10,080 readings in 7 files, 3 limits, a graph per shift; read, drawn, synced"))
    return out


def main():
    rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    rows += bench_rows(sys.argv[2])
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    mode = " (quick run)" if "--quick" in sys.argv else ""
    print(f"Measured {when} at commit {commit()}{mode}:")
    print()
    head = ("measure", "peer", "peer's", "ours", "ratio", "goal", "verdict")
    out = []
    for r in rows:
        p, o = r["peer_value"], r["ours"]
        ratio = f"{o / p:.3f}" if p not in (None, 0) and o is not None else "-"
        v = verdict(r)
        if r.get("note"):
            v = (v + "; " if v else "") + r["note"]
        cells = (r["measure"], r["peer"], fmt(p, r["unit"]), fmt(o, r["unit"]), ratio, r["goal"] or "", v)
        out.append(tuple(str(c).replace("|", "\\|") for c in cells))
    widths = [max(len(str(x[i])) for x in out + [head]) for i in range(len(head))]

    def line(cells):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"

    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in out:
        print(line(r))


if __name__ == "__main__":
    main()
