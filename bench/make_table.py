#!/usr/bin/env python3
"""Turns blit_bench's JSON output (aggregates) into the Markdown table of bench/README.md."""
import json
import sys

rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "aggregate":
        continue
    case, size, impl = b["run_name"].split("/")
    rows.setdefault((case, size), {}).setdefault(impl, {})[b["aggregate_name"]] = b

print("| case | size | ours ns/px (median, min) | pixman ns/px (median, min) | roof ns/px | ours / pixman | ours / roof | ours cv |")
print("|---|---|---|---|---|---|---|---|")
for (case, size), impls in rows.items():
    def px(impl, agg):
        return impls[impl][agg]["ns_per_px"] if impl in impls and agg in impls[impl] else float("nan")
    ours, pix, roof = px("ours", "median"), px("pixman", "median"), px("roof", "median")
    pix_name = "pixman"
    if "pixman_src" in impls and px("pixman_src", "median") < pix:
        pix, pix_name = px("pixman_src", "median"), "pixman_src"
    cv = impls["ours"].get("cv", {}).get("ns_per_px", float("nan")) if "ours" in impls else float("nan")
    print(f"| {case} | {size} | {ours:.3f}, {px('ours', 'min'):.3f} | {pix:.3f}, {px(pix_name, 'min'):.3f}"
          f"{' (SRC)' if pix_name == 'pixman_src' else ''} | {roof:.3f} | {ours / pix:.2f} | {ours / roof:.2f} | "
          f"{cv * 100:.0f} % |")
