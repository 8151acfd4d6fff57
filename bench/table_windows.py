#!/usr/bin/env python3
"""Turns the runs of scripts/bench-windows into the Windows table beside the Linux figures, and
checks the Windows targets against it.

    table_windows.py RUNS_FOLDER OUT.md linux ARCH...

RUNS_FOLDER holds NAME-PLATFORM.json for NAME one-thread, canny-default, canny-8 and (Windows
only) threads, and load.txt (the load average at the start of each run).
"""
import glob
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table  # noqa: E402

ROW_TARGET = 1.3  # a Windows row ÷ its Linux row, one OpenCV thread
CANNY_TARGET = 1.5  # canny with OpenCV's default threads, Windows ÷ Linux
CANNY = ("canny", "1920x1080/type0")
NOTES = "## Where a target is not met"


def pairs(folder, name, platform):
    """The pairs' µs of a run: NAME-PLATFORM.json, or the median over the processes of a run taken
    in several (NAME.1-PLATFORM.json, NAME.2-PLATFORM.json, ...)."""
    paths = [os.path.join(folder, f"{name}-{platform}.json")]
    if not os.path.exists(paths[0]):
        paths = sorted(glob.glob(os.path.join(folder, f"{name}.*-{platform}.json")))
    samples = {}
    for path in paths:
        for run_name, micro in table.medians(path).items():
            match = table.PAIR.match(run_name)
            if match:
                samples.setdefault((match["export"], match["case"], match["side"]), []).append(micro)
    return {key: statistics.median(values) for key, values in samples.items()}


def processes(folder, name, platform):
    """How many processes a run was taken in."""
    return len(glob.glob(os.path.join(folder, f"{name}.*-{platform}.json"))) or 1


def context(path, key):
    """A value of a run's context (the bench program adds OpenCV's thread count to it)."""
    if not os.path.exists(path):
        return None
    return json.load(open(path)).get("context", {}).get(key)


def one_host_thread(path):
    """The export's µs of one call per case and size, with one host thread."""
    out = {}
    if os.path.exists(path):
        for name, micro in table.medians(path, "export_us").items():
            m = table.THREADS.match(name)
            if m and m["n"] == "1":
                out[(m["case"], m["size"])] = micro
    return out


def main(folder, out, *platforms):
    arches = [p for p in platforms if p != "linux"]
    run = {(name, p): pairs(folder, name, p)
           for name in ("one-thread", "canny-default", "canny-8") for p in platforms}
    count = processes(folder, "one-thread", platforms[0])
    samples = ("median of 3 repetitions" if count == 1 else
               f"median of {count} samples, each from a process of its own, the platforms' "
               "processes taking turns")
    linux = run[("one-thread", "linux")]
    lines = ["# The Windows bench", "",
             "Written by scripts/bench-windows: the bench program of bench/ built for Linux and, "
             "with MinGW-w64, for 32-bit and 64-bit Windows, all run in one run on this machine "
             "(Windows under Wine).", "",
             f"Each row: the export's µs ({samples}) with one OpenCV thread, Linux and "
             "Wine, the Windows ratio to the Linux row, and in brackets the bare OpenCV calls of the "
             "same row in the same process (the Windows program's own OpenCV on the Windows heap). "
             f"Target: every Windows row ≤ {ROW_TARGET} × its Linux row.", "",
             "| export | case | Linux µs (bare) | "
             + " | ".join(f"Wine {a} µs (bare) | × Linux" for a in arches) + " | verdict |",
             "|---|---|---:|" + "---:|---:|" * len(arches) + "---|"]
    misses = []
    for (export, case, side) in sorted(linux):
        if side != "export":
            continue
        mine = linux[(export, case, "export")]
        cells, ok = [f"{mine:.1f} ({linux.get((export, case, 'baseline'), 0):.1f})"], True
        for a in arches:
            theirs = run[("one-thread", a)]
            w = theirs.get((export, case, "export"))
            if w is None:
                cells += ["—", "—"]
                continue
            ratio = w / mine
            ok = ok and ratio <= ROW_TARGET
            cells += [f"{w:.1f} ({theirs.get((export, case, 'baseline'), 0):.1f})", f"{ratio:.2f}"]
        if not ok:
            misses.append(f"{export} {case}")
        lines.append(f"| {export} | {case} | " + " | ".join(cells) + f" | {table.verdict(ok)} |")

    lines += ["", "canny of the 1920x1080 noise picture (type 0), export µs (bare in brackets), by "
              "OpenCV's thread count (OPENCV_FOR_THREADS_NUM; default: OpenCV's own choice, in "
              "brackets after it the count it took, as the bench program reads it from its OpenCV: "
              "on Linux, TBB's, one per processor the process may run on; on Windows, one per "
              "processor of the system, whatever the process's affinity).", "",
              "| platform | default (threads) | 8 threads | 1 thread |", "|---|---:|---:|---:|"]
    canny = {}
    for p in platforms:
        cells = []
        for name in ("canny-default", "canny-8", "one-thread"):
            m = run[(name, p)].get((*CANNY, "export"))
            b = run[(name, p)].get((*CANNY, "baseline"))
            canny[(name, p)] = m
            cells.append(f"{m:.0f} ({b:.0f})" if m and b else "—")
        threads = context(os.path.join(folder, f"canny-default-{p}.json"), "opencv_threads")
        if threads:
            cells[0] += f" ({threads})"
        lines.append(f"| {'Linux' if p == 'linux' else 'Wine ' + p} | " + " | ".join(cells) + " |")

    # The rows with host threads at one host thread, beside Linux: conversions between types, for
    # instance, are measured only there.
    single = {p: one_host_thread(os.path.join(folder, f"threads-{p}.json")) for p in platforms}
    if single.get("linux"):
        lines += ["", "The rows with host threads at one host thread (OCUVEX_LOG=off, OpenCV's "
                  "default threads), export µs of one call, each Windows figure beside the "
                  "Linux one (no target; the targets above and below hold).", "",
                  "| case | size | Linux µs | " + " | ".join(f"Wine {a} µs | × Linux"
                                                           for a in arches) + " |",
                  "|---|---|---:|" + "---:|---:|" * len(arches)]
        order = {"320x240": 0, "640x480": 1, "1920x1080": 2}
        for key in sorted(single["linux"], key=lambda k: (k[0], order.get(k[1], 9))):
            mine = single["linux"][key]
            cells = [f"{mine:.1f}"]
            for a in arches:
                w = single.get(a, {}).get(key)
                cells += [f"{w:.1f}", f"{w / mine:.2f}"] if w else ["—", "—"]
            lines.append(f"| {key[0]} | {key[1]} | " + " | ".join(cells) + " |")

    targets = [f"| every row with one OpenCV thread ≤ {ROW_TARGET} × Linux | {len(misses)} above: "
               f"{', '.join(misses) or 'none'} | {table.verdict(not misses)} |"]
    for a in arches:
        default, one = canny.get(("canny-default", a)), canny.get(("one-thread", a))
        base = canny.get(("canny-default", "linux"))
        if default and base and one:
            targets.append(f"| Wine {a}: canny with default threads ≤ {CANNY_TARGET} × Linux's, and "
                           f"not slower than its own one-thread figure | {default:.0f} µs against "
                           f"{base:.0f} ({default / base:.2f}) and {one:.0f} | "
                           f"{table.verdict(default <= CANNY_TARGET * base and default <= one)} |")
        threads = os.path.join(folder, f"threads-{a}.json")
        if os.path.exists(threads):
            section, thread_misses = table.threads_section(table.medians(threads, "export_us"),
                                                           table.medians(threads, "baseline_us"))
            lines += ["", f"Wine {a}:"] + section
            targets.append(f"| Wine {a}: every case, size and thread count ≥ "
                           f"{table.THROUGHPUT_TARGET} × bare throughput | {len(thread_misses)} "
                           f"below: {', '.join(thread_misses) or 'none'} | "
                           f"{table.verdict(not thread_misses)} |")
    lines += ["", "| target | measured | verdict |", "|---|---|---|"] + targets
    load = os.path.join(folder, "load.txt")
    if os.path.exists(load):
        lines += ["", "Load average (1, 5, 15 minutes) at the start of each run: "
                  + "; ".join(line.strip() for line in open(load) if line.strip()) + "."]
    text = "\n".join(lines) + "\n"
    # The explanations of misses below the table are written by hand and kept from run to run.
    if os.path.exists(out):
        kept = open(out).read().split(NOTES, 1)
        if len(kept) == 2:
            text += "\n" + NOTES + kept[1]
    open(out, "w").write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:])
