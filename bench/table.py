"""Prints the ratios ours / peer from the results bench/compare collected."""
import json
import os
import statistics
import sys

out = sys.argv[1]
PROGRAMS = [p for p in ("fractions_benchmark", "cnumber_benchmark", "algebra_benchmark", "matrix_benchmark")
            if os.path.exists(os.path.join(out, p + ".json"))]
times = {}  # kernel -> per-repetition ns per item
for name in PROGRAMS:
    with open(os.path.join(out, name + ".json")) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            times.setdefault(b["run_name"], []).append(1e9 / b["items_per_second"])
instructions = {}
for name in PROGRAMS:
    with open(os.path.join(out, name + ".instructions")) as f:
        for line in f:
            kernel, count, items = line.split()
            instructions[kernel] = int(count) / int(items)

rows = []
for kernel in times:
    parts = kernel.split("/")
    if parts[1] != "ours":
        continue
    for peer_kernel in times:
        peer = peer_kernel.split("/")
        if peer[0] == parts[0] and peer[2:] == parts[2:] and peer[1] != "ours":
            rows.append((kernel, peer_kernel))

print("| kernel | ours ns/item | peer | peer ns/item | ratio (median) | spread | ours instr/item | peer instr/item | instr ratio |")
print("|---|---|---|---|---|---|---|---|---|")
for ours, peer in rows:
    a, b = times[ours], times[peer]
    ratio = statistics.median(a) / statistics.median(b)
    low, high = min(a) / max(b), max(a) / min(b)
    ia, ib = instructions.get(ours), instructions.get(peer)
    kind = ours.split("/")
    print(f"| {kind[0]}/{'/'.join(kind[2:]) or '-'} | {statistics.median(a):.1f} | {peer.split('/')[1]} | "
          f"{statistics.median(b):.1f} | {ratio:.2f} | {low:.2f}-{high:.2f} | "
          f"{ia:.0f} | {ib:.0f} | {ia / ib:.2f} |")
with open(os.path.join(out, "demo.instructions")) as f:
    _, ours, floor = f.read().split()
print(f"| demo program (whole run) | | 37-byte std::cout program | | | | {int(ours)} | {int(floor)} | "
      f"{int(ours) / int(floor):.3f} |")
