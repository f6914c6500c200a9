#!/usr/bin/env python3
"""Start-up of the real game program, headless with the sample data, N times (default 20).

Each run starts a copy of the built game (program, modules, data, a fresh config.cfg) with
SDL's dummy drivers and KIVO_HEADLESS=1, on the real clock, and reads its debug output (stderr)
as it comes. Reported per run and as the median:
  first frame: from just before exec to the time written in the program's line
               "[start] first frame presented at SECONDS after MS ms of processor time" (real
               time, microseconds), and the processor time it names (what a busy machine does
               not stretch);
  title:       from just before exec to the arrival of "[screen] title" (the title screen
               takes input), as read from the pipe.
Each run is then closed with SIGTERM (the program closes as by its window's close button).

usage: bench/startup_bench.py [BUILD_DIR] [--runs N]
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CONFIG = ("[archive]\r\npic=data/pic.arc\r\nscenario=data/scenario\r\nse=data/se.arc\r\nvoice=data/voice.arc\r\n"
          "music=data/music.arc\r\n[system]\r\nmodule=./module/\r\n[setting]\r\nscreen=window\r\n")
FIRST_FRAME = re.compile(rb"\[start\] first frame presented at (\d+\.\d+)(?: after (\d+\.\d+) ms of processor time)?")
TITLE = b"[screen] title"


def make_game(bin_dir, folder):
    for name in ("TorivaneApp", "libkivo_platform.so", "icon.png"):
        shutil.copy2(os.path.join(bin_dir, name), os.path.join(folder, name))
    for name in ("module", "data"):
        shutil.copytree(os.path.join(bin_dir, name), os.path.join(folder, name))
    with open(os.path.join(folder, "config.cfg"), "w", newline="") as f:
        f.write(CONFIG)
    os.makedirs(os.path.join(folder, "run"))


def one_run(folder, timeout=30.0):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", KIVO_HEADLESS="1",
               XDG_RUNTIME_DIR=os.path.join(folder, "run"))
    for name in ("KIVO_DEBUG_LOG", "KIVO_INPUT_SCRIPT", "KIVO_MEMORY_LOG"):
        env.pop(name, None)
    # Written fresh each run, so the program reads the same configuration every time.
    with open(os.path.join(folder, "config.cfg"), "w", newline="") as f:
        f.write(CONFIG)
    start = time.time()
    proc = subprocess.Popen([os.path.join(folder, "TorivaneApp")], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = title = cpu = None
    lines = []
    while time.time() - start < timeout:
        line = proc.stderr.readline()
        if not line:
            break
        now = time.time()
        lines.append(line)
        m = FIRST_FRAME.search(line)
        if m:
            first = float(m.group(1)) - start
            cpu = float(m.group(2)) if m.group(2) else float("nan")
        if TITLE in line:
            title = now - start
            break
    proc.send_signal(signal.SIGTERM)
    try:
        proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
    if first is None or title is None:
        sys.stderr.write("startup_bench: a run gave no %s line; its output:\n%s" %
                         ("first-frame" if first is None else "title", b"".join(lines).decode(errors="replace")))
        sys.exit(1)
    return first * 1000.0, cpu, title * 1000.0


def main():
    args = sys.argv[1:]
    runs = 20
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    build = args[0] if args else "build/release"
    bin_dir = os.path.join(build, "bin")
    folder = tempfile.mkdtemp(prefix="startup_bench.")
    try:
        make_game(bin_dir, folder)
        firsts, cpus, titles = [], [], []
        for n in range(runs):
            first, cpu, title = one_run(folder)
            firsts.append(first)
            cpus.append(cpu)
            titles.append(title)
            print("run %2d: first frame %7.1f ms (%5.1f ms of processor time), title %7.1f ms" %
                  (n + 1, first, cpu, title))
        print("median of %d: first frame %.1f ms (min %.1f, max %.1f), %.1f ms of processor time; "
              "title %.1f ms (min %.1f, max %.1f)" %
              (runs, statistics.median(firsts), min(firsts), max(firsts), statistics.median(cpus),
               statistics.median(titles), min(titles), max(titles)))
        print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
