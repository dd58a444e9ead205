# Makes the one table of `make bench` from the rows of whole_program.py and
# the JSON of the in-process benchmark: measure, the peer's figure, ours,
# their ratio, and whether the goal is met.
#   table.py ROWS.jsonl BENCH.json
import json
import sys

WEEK_SAVES = 10080  # one synced replace of the data file per reading


def fmt(v, unit):
    if v is None:
        return "-"
    if unit == "%":
        return f"{v:.2f} %"
    if unit == "s":
        return f"{v:.3f} s"
    if unit == "ms":
        return f"{v:.1f} ms"
    return f"{v:.0f} {unit}"


def verdict(r):
    peer, ours, goal = r["peer_value"], r["ours"], r["goal"]
    if goal == "0.00 %":
        return "met" if round(ours, 2) == 0 else f"short: {ours:.2f} %"
    if goal.startswith("<= 1.002"):
        ratio = ours / peer
        return "met" if ratio <= 1.002 else f"short by {(ratio - 1.002) * 100:.2f} %"
    if goal.startswith("<="):
        return "met" if ours <= peer else f"short by {ours - peer:.0f} {r['unit']}"
    if goal == "a few cells":
        return "not a full screen" if ours < 2000 else "full screen"
    if goal.startswith("< "):
        return "met" if ours < float(goal[2:].split()[0]) * 1000 else "short"
    return ""


def main():
    rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    bench = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[2]))["benchmarks"]}
    week = bench.get("BM_WeekAtOneMinute")
    save = bench.get("BM_SyncedSaveOf1500Records")
    table = bench.get("BM_TableOf1500WithSummaries")
    if week:
        rows.append(dict(measure="virtual week at 1 min (no syncs)", peer="goal", peer_value=3000.0,
                         ours=week["real_time"], unit="ms", goal="< 3 s"))
    if save:
        rows.append(dict(measure="synced save of a 1500-record file", peer="-", peer_value=None,
                         ours=save["real_time"], unit="ms", goal="",
                         note=f"x {WEEK_SAVES} saves = {save['real_time'] * WEEK_SAVES / 1000:.1f} s a week"))
    if table:
        rows.append(dict(measure="1500-record table, summaries, paged", peer="-", peer_value=None,
                         ours=table["real_time"], unit="ms", goal=""))
    head = ("measure", "peer", "peer's", "ours", "ratio", "goal", "verdict")
    out = []
    for r in rows:
        p, o = r["peer_value"], r["ours"]
        ratio = f"{o / p:.3f}" if p not in (None, 0) and o is not None else "-"
        v = verdict(r) if r["goal"] else ""
        if r.get("note"):
            v = (v + "; " if v else "") + r["note"]
        out.append((r["measure"], r["peer"], fmt(p, r["unit"]), fmt(o, r["unit"]), ratio, r["goal"], v))
    widths = [max(len(str(x[i])) for x in out + [head]) for i in range(len(head))]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in out:
        print(line(r))


if __name__ == "__main__":
    main()
