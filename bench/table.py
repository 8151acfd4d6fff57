#!/usr/bin/env python3
"""Turns Google Benchmark JSON into the table of export time, baseline time and their ratio."""
import json
import re
import sys

PAIR = re.compile(r"^(?P<export>[^/]+)/(?P<side>export|baseline)/(?P<case>.+)$")


def main(path, out):
    runs = json.load(open(path))["benchmarks"]
    times, overhead = {}, []
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = run.get("run_name", run["name"]).removesuffix("/real_time")
        micro = run["real_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
        match = PAIR.match(name)
        if match:
            times[(match["export"], match["case"], match["side"])] = micro
        else:
            overhead.append((name, micro))
    lines = ["| export | case | export µs | baseline µs | ratio |", "|---|---|---:|---:|---:|"]
    for (export, case, side) in sorted(times):
        if side != "export":
            continue
        mine = times[(export, case, "export")]
        base = times.get((export, case, "baseline"))
        ratio = f"{mine / base:.2f}" if base else "—"
        base_text = f"{base:.1f}" if base else "—"
        lines.append(f"| {export} | {case} | {mine:.1f} | {base_text} | {ratio} |")
    if overhead:
        lines += ["", "| other | µs |", "|---|---:|"]
        lines += [f"| {name} | {micro:.3f} |" for name, micro in overhead]
    text = "\n".join(lines) + "\n"
    open(out, "w").write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
