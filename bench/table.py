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
OVERHEAD_TARGET = 1.5  # µs per call on a 1x1 image beyond its log lines


def medians(path):
    """Median real time in µs per benchmark name."""
    out = {}
    for run in json.load(open(path))["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = run.get("run_name", run["name"]).removesuffix("/real_time")
        unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
        out[name] = run["real_time"] * unit
    return out


def verdict(ok):
    return "met" if ok else "**not met**"


def main(path, out, quiet_path=None):
    times = medians(path)
    quiet = medians(quiet_path) if quiet_path else {}
    pairs, other = {}, []
    for name, micro in times.items():
        match = PAIR.match(name)
        if match:
            pairs[(match["export"], match["case"], match["side"])] = micro
        else:
            other.append((name, micro))

    lines = [f"| export | case | export µs | baseline µs | ratio | ≤ {RATIO_TARGET} at {LARGE} |",
             "|---|---|---:|---:|---:|---|"]
    misses = []
    for (export, case, side) in sorted(pairs):
        if side != "export":
            continue
        mine = pairs[(export, case, "export")]
        base = pairs.get((export, case, "baseline"))
        ratio = mine / base if base else None
        target = "—"
        if ratio is not None and case.startswith(LARGE):
            target = verdict(ratio <= RATIO_TARGET)
            if ratio > RATIO_TARGET:
                misses.append(f"{export} {case}")
        ratio_text = f"{ratio:.2f}" if ratio is not None else "—"
        base_text = f"{base:.1f}" if base else "—"
        lines.append(f"| {export} | {case} | {mine:.1f} | {base_text} | {ratio_text} | {target} |")

    if other or quiet:
        lines += ["", "| other | µs |", "|---|---:|"]
        lines += [f"| {name} | {micro:.3f} |" for name, micro in sorted(other)]
        lines += [f"| {name} (OCUVEX_LOG=off) | {micro:.3f} |" for name, micro in sorted(quiet.items())]

    lines += ["", "| target | measured | verdict |", "|---|---|---|"]
    lines.append(f"| every export at {LARGE} ≤ {RATIO_TARGET} × baseline | "
                 f"{len(misses)} above: {', '.join(misses) or 'none'} | {verdict(not misses)} |")
    for case in sorted(c for (e, c, s) in pairs if e == "undistort" and s == "export"):
        mine, bare = pairs[("undistort", case, "export")], times.get(f"reference/cv-undistort/{case}")
        if bare and case.startswith(LARGE):
            ratio = mine / bare
            lines.append(f"| undistort {case}, model used before, ≤ {UNDISTORT_TARGET} × "
                         f"cv::undistort | {mine:.1f} / {bare:.1f} µs = {ratio:.2f} | "
                         f"{verdict(ratio <= UNDISTORT_TARGET)} |")
    for name, micro in sorted(quiet.items()):
        if name.startswith("overhead/") and "logLines" not in name:
            lines.append(f"| {name} beyond its log lines ≤ {OVERHEAD_TARGET} µs | "
                         f"{micro:.3f} µs | {verdict(micro <= OVERHEAD_TARGET)} |")
    text = "\n".join(lines) + "\n"
    open(out, "w").write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:4])
