#!/usr/bin/env python3
"""Summarises the Google Benchmark JSON files that scripts/bench writes.

Per benchmark: the min and the median over the repetitions of its real time and of each custom
counter. For each pair "<ours> <peer>" in the ratios file: peer time / our time (above 1: ours is
faster) per file, per class (the sum of the times over the class's files) and over all files,
each computed per repetition, then the min and the median over the repetitions. Paired benchmarks
are named <implementation>/<class>/<file>; a name <implementation>/<file> has the class "all".

Usage: report.py RATIOS_FILE RESULT.json...
"""
import json
import statistics
import sys

# Fields of a run that are not custom counters.
STANDARD = {"family_index", "per_family_instance_index", "repetitions", "repetition_index",
            "threads", "iterations", "real_time", "cpu_time"}
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
CLASS_ORDER = ["small", "large", "many", "hostile"]


def load(paths):
    """Benchmark name -> {unit, times: {repetition: real time}, counters, error}, in run order."""
    runs = {}
    for path in paths:
        with open(path) as f:
            benchmarks = json.load(f).get("benchmarks", [])
        for b in benchmarks:
            if b.get("run_type") == "aggregate":
                continue
            run = runs.setdefault(b.get("run_name", b["name"]), {
                "unit": b.get("time_unit", "ns"), "times": {}, "counters": {}, "error": None})
            if b.get("error_occurred"):
                run["error"] = b.get("error_message") or "error"
                continue
            rep = b.get("repetition_index", 0)
            run["times"][rep] = b["real_time"]
            for key, value in b.items():
                if key not in STANDARD and isinstance(value, (int, float)) \
                        and not isinstance(value, bool):
                    run["counters"].setdefault(key, []).append(value)
    return runs


def si(value):
    """A counter value the way Google Benchmark prints one: 81.2n, 24, 1.5k."""
    if value == 0 or 1e-2 <= abs(value) < 1e4:
        return f"{value:.4g}"
    for prefix, scale in (("G", 1e9), ("M", 1e6), ("k", 1e3), ("", 1.0), ("m", 1e-3),
                          ("u", 1e-6), ("n", 1e-9), ("p", 1e-12)):
        if abs(value) >= scale:
            return f"{value / scale:.3g}{prefix}"
    return f"{value:.3g}"


def duration(value, unit):
    """A time in the unit that gives it one to three digits before the point: 15.07 us."""
    ns = value * NANOSECONDS.get(unit, 1.0)
    for name, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.4g} {name}"
    return f"{ns:.4g} ns"


def min_median(values):
    return min(values), statistics.median(values)


def print_figures(runs):
    width = max(len(name) for name in runs)
    print(f"{'benchmark':<{width}}  {'min':>12}  {'median':>12}  counters (min / median)")
    for name, run in runs.items():
        if run["error"] or not run["times"]:
            print(f"{name:<{width}}  {'skipped: ' + (run['error'] or 'no runs')}")
            continue
        low, mid = min_median(list(run["times"].values()))
        counters = "  ".join(f"{key} {si(min(v))} / {si(statistics.median(v))}"
                             for key, v in sorted(run["counters"].items()))
        print(f"{name:<{width}}  {duration(low, run['unit']):>12}  "
              f"{duration(mid, run['unit']):>12}  {counters}".rstrip())


def split(name):
    """<implementation>/<class>/<file> or <implementation>/<file> -> (implementation, class, file)."""
    parts = name.split("/")
    if len(parts) >= 3:
        return parts[0], parts[1], "/".join(parts[2:])
    return parts[0], "all", parts[-1] if len(parts) == 2 else ""


def by_implementation(runs):
    index = {}
    for name, run in runs.items():
        impl, cls, file = split(name)
        index.setdefault(impl, {})[(cls, file)] = run
    return index


def times_ns(run):
    scale = NANOSECONDS.get(run["unit"], 1.0)
    return {rep: t * scale for rep, t in run["times"].items()}


def ratio_line(label, ours_runs, peer_runs, width):
    """Peer over ours for the summed times of these runs, per repetition they all share."""
    ours = [times_ns(r) for r in ours_runs]
    peer = [times_ns(r) for r in peer_runs]
    reps = sorted(set.intersection(*(set(t) for t in ours + peer)))
    ours_sums = [sum(t[r] for t in ours) for r in reps]
    if not reps or min(ours_sums) <= 0:
        print(f"  {label:<{width}}  no common repetitions")
        return
    low, mid = min_median([sum(t[r] for t in peer) / o for r, o in zip(reps, ours_sums)])
    print(f"  {label:<{width}}  {low:>6.2f}  {mid:>6.2f}")


def print_ratios(runs, pairs):
    index = by_implementation(runs)
    shown = False
    for ours_impl, peer_impl in pairs:
        ours, peer = index.get(ours_impl, {}), index.get(peer_impl, {})
        if not ours or not peer:
            continue
        if not shown:
            print("\npeer time / our time (above 1: ours is faster), min and median over the"
                  " repetitions")
            shown = True
        print(f"{ours_impl} against {peer_impl}")
        labels = {key: key[1] if key[0] == "all" else f"{key[0]}/{key[1]}" for key in ours}
        width = max([len("all files")] + [len(f"class {c}") for c, _ in ours] +
                    [len(label) for label in labels.values()])
        usable = {}
        for key, run in ours.items():
            other = peer.get(key)
            problem = ("peer not run" if other is None else
                       f"ours: {run['error']}" if run["error"] else
                       f"peer: {other['error']}" if other["error"] else None)
            if problem:
                print(f"  {labels[key]:<{width}}  {problem}")
                continue
            usable[key] = (run, other)
            ratio_line(labels[key], [run], [other], width)
        classes = sorted({cls for cls, _ in usable},
                         key=lambda c: (CLASS_ORDER.index(c) if c in CLASS_ORDER else 99, c))
        if classes != ["all"]:
            for cls in classes:
                members = [pair for (c, _), pair in usable.items() if c == cls]
                ratio_line(f"class {cls}", [o for o, _ in members], [p for _, p in members],
                           width)
        if usable:
            ratio_line("all files", [o for o, _ in usable.values()],
                       [p for _, p in usable.values()], width)


def read_pairs(path):
    pairs = []
    try:
        with open(path) as f:
            for line in f:
                words = line.split("#", 1)[0].split()
                if len(words) == 2:
                    pairs.append((words[0], words[1]))
    except FileNotFoundError:
        pass
    return pairs


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    runs = load(argv[1:])
    if not runs:
        print("no benchmark ran")
        return
    print_figures(runs)
    print_ratios(runs, read_pairs(argv[0]))


if __name__ == "__main__":
    main(sys.argv[1:])
