"""Prints the ratios ours / peer from the results bench/compare collected.

    python3 bench/table.py RESULTS [OTHER_RESULTS [NAME OTHER_NAME]]

With a second results folder (the same benchmarks built by another compiler),
each row also gives that build's ratio and spread; NAME and OTHER_NAME label
the two builds' columns."""
import json
import os
import statistics
import sys

PROGRAMS = ("fractions_benchmark", "cnumber_benchmark", "algebra_benchmark", "matrix_benchmark")


def load(out):
    times = {}  # kernel -> per-repetition ns per item
    instructions = {}  # kernel -> instructions per item
    order = {}  # kernel -> where it was registered (repetitions run in random order)
    for program, name in enumerate(PROGRAMS):
        path = os.path.join(out, name + ".json")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") == "iteration":
                    times.setdefault(b["run_name"], []).append(1e9 / b["items_per_second"])
                    order[b["run_name"]] = (program, b.get("family_index", 0))
        path = os.path.join(out, name + ".instructions")
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    kernel, count, items = line.split()
                    instructions[kernel] = int(count) / int(items)
    return dict(sorted(times.items(), key=lambda item: order[item[0]])), instructions


def ratio(times, ours, peer):
    a, b = times.get(ours), times.get(peer)
    if not a or not b:
        return None
    return statistics.median(a) / statistics.median(b), min(a) / max(b), max(a) / min(b)


times, instructions = load(sys.argv[1])
other = load(sys.argv[2])[0] if len(sys.argv) > 2 else None

rows = []
for kernel in times:
    parts = kernel.split("/")
    if parts[1] != "ours":
        continue
    for peer_kernel in times:
        peer = peer_kernel.split("/")
        if peer[0] == parts[0] and peer[2:] == parts[2:] and peer[1] != "ours":
            rows.append((kernel, peer_kernel))

name, other_name = sys.argv[3:5] if len(sys.argv) > 4 else ("", "other build")
first = f" {name}" if name else ""
head = f"| kernel | ours ns/item{first} | peer | peer ns/item{first} | ratio{first} (median) | spread |"
rule = "|---|---|---|---|---|---|"
if other is not None:
    head += f" ratio {other_name} | spread |"
    rule += "---|---|"
print(head + f" ours instr/item{first} | peer instr/item{first} | instr ratio{first} |")
print(rule + "---|---|---|")
for ours, peer in rows:
    r, low, high = ratio(times, ours, peer)
    kind = ours.split("/")
    line = (f"| {kind[0]}/{'/'.join(kind[2:]) or '-'} | {statistics.median(times[ours]):.1f} | "
            f"{peer.split('/')[1]} | {statistics.median(times[peer]):.1f} | {r:.2f} | {low:.2f}-{high:.2f} |")
    if other is not None:
        o = ratio(other, ours, peer)
        line += f" {o[0]:.2f} | {o[1]:.2f}-{o[2]:.2f} |" if o else " | |"
    ia, ib = instructions.get(ours), instructions.get(peer)
    line += f" {ia:.0f} | {ib:.0f} | {ia / ib:.2f} |" if ia and ib else " | | |"
    print(line)
demo = os.path.join(sys.argv[1], "demo.instructions")
if os.path.exists(demo):
    with open(demo) as f:
        _, ours, floor = f.read().split()
    blanks = " | |" if other is not None else ""
    print(f"| demo program (whole run) | | 37-byte std::cout program | | |{blanks} | {int(ours)} | {int(floor)} | "
          f"{int(ours) / int(floor):.3f} |")
