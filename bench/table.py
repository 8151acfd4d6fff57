#!/usr/bin/env python3
"""Turns Google Benchmark JSON into the table of export time, baseline time and their ratio,
and checks the performance targets against it.

    table.py RESULTS.json OUT.md [QUIET.json]

QUIET.json holds the overhead benchmarks run again with OCUVEX_LOG=off (no log lines written).
"""
import json
import re
import sys

PAIR = re.compile(r"^(?P<export>[^/]+)/(?P<side>export|baseline)/(?P<case>.+)$")
LARGE = "1920x1080"
RATIO_TARGET = 1.15
UNDISTORT_TARGET = 0.2
OVERHEAD_TARGET = 0.5  # µs per call on a 1x1 image beyond its log lines
THROUGHPUT_TARGET = 0.9  # export throughput ÷ bare throughput, every thread count and size
PASS_TARGET = 1.3  # pass-through export ÷ memcpy of as many bytes, at 1920x1080
SHAPE_TARGET = 1 / 3  # findShape, whole circle, one thread ÷ one cv::matchTemplate at one angle
# readCodes at 1920x1080 (every format, Data Matrix too) against ZBar's own single scan of the
# same picture, by OpenCV's thread count (the last part of the case's name).
READ_TARGETS = {"default threads": 2.0, "one thread": 5.0}
THREADS = re.compile(r"^threads/(?P<case>[^/]+)/(?P<size>[^/]+)/.*threads:(?P<n>\d+)$")
PASS = re.compile(r"^passthrough/(?P<case>[^/]+)/(?P<bytes>\d+)$")


def medians(path, field="real_time"):
    """Median time in µs per benchmark name (real time, or CPU time with field="cpu_time"); with
    several threads, per call of all threads together. Counters in µs (names ending in _us) come
    as they are."""
    out = {}
    for run in json.load(open(path))["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = run.get("run_name", run["name"]).replace("/real_time", "").replace("/min_time:0.050", "")
        if field.endswith("_us"):
            if field in run:
                out[name] = run[field]
            continue
        unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
        out[name] = run[field] * unit
    return out


def threads_section(mine, bare):
    """Export throughput ÷ bare throughput per case, size and thread count: the two sides ran in
    the same benchmark, alternating in every thread (µs of one call in one thread)."""
    rows, counts = {}, set()
    for name, micro in mine.items():
        m = THREADS.match(name)
        if m and name in bare:
            rows.setdefault((m["case"], m["size"]), {})[int(m["n"])] = (micro, bare[name])
            counts.add(int(m["n"]))
    if not rows:
        return [], []
    counts = sorted(counts)
    order = {"320x240": 0, "640x480": 1, "1920x1080": 2}
    lines = ["", f"Throughput with host threads (each with its own images), export ÷ bare OpenCV plus "
             f"one copy (≥ {THROUGHPUT_TARGET} is the target). In brackets the µs of one call in "
             f"one thread, export / bare; the two alternate in every thread.", "",
             "| case | size | " + " | ".join(f"{n} thr." for n in counts) + " | verdict |",
             "|---|---|" + "---:|" * len(counts) + "---|"]
    misses = []
    for (case, size) in sorted(rows, key=lambda k: (k[0], order.get(k[1], 9))):
        cells, worst = [], None
        for n in counts:
            if n not in rows[(case, size)]:
                cells.append("—")
                continue
            m, b = rows[(case, size)][n]
            ratio = b / m
            worst = ratio if worst is None else min(worst, ratio)
            cells.append(f"{ratio:.2f} ({m:.2f}/{b:.2f})")
        ok = worst is not None and worst >= THROUGHPUT_TARGET
        if not ok:
            misses.append(f"{case} {size}")
        lines.append(f"| {case} | {size} | " + " | ".join(cells) + f" | {verdict(ok)} |")
    return lines, misses


def pass_section(mine, copy):
    """Pass-through exports at 1920x1080 against memcpy of as many bytes, the two alternating in
    one benchmark (µs of one call)."""
    lines = ["", f"Pass-through exports at 1920x1080 against memcpy of the bytes they read and write "
             f"(half of read plus written, copied once between warm buffers; the two alternate; "
             f"≤ {PASS_TARGET} is the target).", "",
             "| export | µs | memcpy µs | ratio | verdict |", "|---|---:|---:|---:|---|"]
    misses = []
    for name, micro in sorted(mine.items()):
        m = PASS.match(name)
        if not m or name not in copy:
            continue
        ratio = micro / copy[name]
        ok = ratio <= PASS_TARGET
        if not ok:
            misses.append(m["case"])
        lines.append(f"| {m['case']} | {micro:.1f} | {copy[name]:.1f} | {ratio:.2f} | {verdict(ok)} |")
    return lines, misses


def verdict(ok):
    return "met" if ok else "**not met**"


def main(path, out, quiet_path=None):
    times = medians(path)
    quiet = medians(quiet_path) if quiet_path else {}
    quiet_cpu = medians(quiet_path, "cpu_time") if quiet_path else {}
    # The rows with host threads and the pass-through rows run with OCUVEX_LOG=off (in QUIET.json).
    thread_mine = {**medians(path, "export_us"),
                   **(medians(quiet_path, "export_us") if quiet_path else {})}
    thread_bare = {**medians(path, "baseline_us"),
                   **(medians(quiet_path, "baseline_us") if quiet_path else {})}
    pass_copy = {**medians(path, "memcpy_us"),
                 **(medians(quiet_path, "memcpy_us") if quiet_path else {})}
    times = {k: v for k, v in times.items() if not THREADS.match(k) and not PASS.match(k)}
    quiet = {k: v for k, v in quiet.items() if not THREADS.match(k) and not PASS.match(k)}
    pairs, other = {}, []
    for name, micro in times.items():
        if THREADS.match(name) or PASS.match(name):
            continue
        match = PAIR.match(name)
        if match:
            pairs[(match["export"], match["case"], match["side"])] = micro
        else:
            other.append((name, micro))

    lines = [f"| export | case | export µs | baseline µs | ratio | ≤ {RATIO_TARGET} at {LARGE} |",
             "|---|---|---:|---:|---:|---|"]
    misses, read_misses = [], []
    for (export, case, side) in sorted(pairs):
        if side != "export":
            continue
        mine = pairs[(export, case, "export")]
        base = pairs.get((export, case, "baseline"))
        ratio = mine / base if base else None
        target = "—"
        limit = READ_TARGETS.get(case.rsplit("/", 1)[-1]) if export == "readCodes" else RATIO_TARGET
        # makeCode's rows are named by the code's size: each is held to the ratio target.
        sized = case.startswith(LARGE) or export == "makeCode"
        if ratio is not None and sized and limit is not None:
            target = verdict(ratio <= limit) + (f" (≤ {limit})" if limit != RATIO_TARGET else "")
            if ratio > limit:
                (read_misses if export == "readCodes" else misses).append(f"{export} {case}")
        ratio_text = f"{ratio:.2f}" if ratio is not None else "—"
        base_text = f"{base:.1f}" if base else "—"
        lines.append(f"| {export} | {case} | {mine:.1f} | {base_text} | {ratio_text} | {target} |")

    if other or quiet:
        lines += ["", "| other | µs |", "|---|---:|"]
        lines += [f"| {name} | {micro:.3f} |" for name, micro in sorted(other)]
        lines += [f"| {name} (OCUVEX_LOG=off) | {micro:.3f} |" for name, micro in sorted(quiet.items())]

    thread_lines, thread_misses = threads_section(thread_mine, thread_bare)
    pass_lines, pass_misses = pass_section(thread_mine, pass_copy)
    lines += thread_lines + pass_lines

    lines += ["", "| target | measured | verdict |", "|---|---|---|"]
    if thread_lines:
        lines.append(f"| every case, size and thread count ≥ {THROUGHPUT_TARGET} × bare throughput | "
                     f"{len(thread_misses)} below: {', '.join(thread_misses) or 'none'} | "
                     f"{verdict(not thread_misses)} |")
    if pass_lines:
        lines.append(f"| pass-through at {LARGE} ≤ {PASS_TARGET} × memcpy | "
                     f"{len(pass_misses)} above: {', '.join(pass_misses) or 'none'} | "
                     f"{verdict(not pass_misses)} |")
    lines.append(f"| every export at {LARGE} (and makeCode) ≤ {RATIO_TARGET} × baseline (readCodes "
                 f"apart) | "
                 f"{len(misses)} above: {', '.join(misses) or 'none'} | {verdict(not misses)} |")
    for case in sorted(c for (e, c, s) in pairs if e == "findShape" and s == "export"):
        mine, bare = pairs[("findShape", case, "export")], pairs.get(("findShape", case, "baseline"))
        if bare and case.endswith("/scale1/threads1"):
            ratio = mine / bare
            lines.append(f"| findShape {case}, 0..360°, ≤ {SHAPE_TARGET:.2f} × one cv::matchTemplate "
                         f"(CCOEFF_NORMED) at one angle | {mine:.1f} / {bare:.1f} µs = {ratio:.2f} | "
                         f"{verdict(ratio <= SHAPE_TARGET)} |")
    if any(e == "readCodes" for (e, c, s) in pairs):
        lines.append(f"| readCodes at {LARGE} ≤ {READ_TARGETS['default threads']} × ZBar's scan with "
                     f"OpenCV's default threads, ≤ {READ_TARGETS['one thread']} × with one thread | "
                     f"{len(read_misses)} above: {', '.join(read_misses) or 'none'} | "
                     f"{verdict(not read_misses)} |")
    for case in sorted(c for (e, c, s) in pairs if e == "undistort" and s == "export"):
        mine, bare = pairs[("undistort", case, "export")], times.get(f"reference/cv-undistort/{case}")
        if bare and case.startswith(LARGE):
            ratio = mine / bare
            lines.append(f"| undistort {case}, model used before, ≤ {UNDISTORT_TARGET} × "
                         f"cv::undistort | {mine:.1f} / {bare:.1f} µs = {ratio:.2f} | "
                         f"{verdict(ratio <= UNDISTORT_TARGET)} |")
    for name, micro in sorted(quiet.items()):
        if name.startswith("overhead/") and "logLines" not in name:
            # With several threads at once: the CPU time of one call (threads may outnumber free
            # cores on a shared machine, which would stretch the real time of each call).
            threads = int(name.rsplit("threads:", 1)[1]) if "threads:" in name else 1
            cost = quiet_cpu[name] if threads > 1 else micro
            what = "CPU time per call" if threads > 1 else "per call"
            lines.append(f"| {name} beyond its log lines ≤ {OVERHEAD_TARGET} µs | "
                         f"{cost:.3f} µs {what} | {verdict(cost <= OVERHEAD_TARGET)} |")
    text = "\n".join(lines) + "\n"
    open(out, "w").write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:4])
