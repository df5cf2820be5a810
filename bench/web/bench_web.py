#!/usr/bin/env python3
"""Figures for the web build in headless Chromium (SwiftShader), each the min/median of 3 runs
on a fresh browser profile:

  - download: the wasm, js and data files, raw and gzipped;
  - first menu frame: from navigation start to the first frame drawn with the main menu
    (?scene=MainMenu; the frame after the one that loads it);
  - sheep level 1, browser loop: frames per second over 10 s at the level's start, drawn by the
    browser's own frame loop (emscripten_set_main_loop);
  - sheep level 1, autopilot: frames per second while the autopilot plays the level (the
    scenario loop, which yields to the browser after every frame).

usage: bench_web.py WEB_DIR   (build it with scripts/web.sh --build-only)
"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import browser_test  # noqa: E402  (the page server and browser set-up)

RUNS = 3


def sizes(web):
    rows = []
    for ext in ("wasm", "js", "data"):
        path = os.path.join(web, "animal-transport." + ext)
        raw = open(path, "rb").read()
        rows.append((ext, len(raw), len(gzip.compress(raw, 9))))
    return rows


def wait_for(driver, condition, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        st = driver.execute_script("return window.animalTransport || null") or {}
        if condition(st):
            return st
        time.sleep(0.1)
    raise RuntimeError("the page did not get there in time")


def one_run(base):
    profile = tempfile.mkdtemp(prefix="at-bench-")
    driver = browser_test.start_browser(profile)
    try:
        driver.get(base + "/index.html?scene=MainMenu")
        st = wait_for(driver, lambda s: len(s.get("frameTimes", [])) >= 2, 120)
        menu_ms = st["frameTimes"][1]

        driver.get(base + "/index.html?scenario=web/select_sheep_level1")
        wait_for(driver, lambda s: s.get("scenario") and not s.get("syncing"), 120)
        time.sleep(0.5)
        driver.get(base + "/index.html?scene=Gameplay")
        wait_for(driver, lambda s: s.get("frames", 0) >= 30, 120)
        f0 = driver.execute_script("return animalTransport.frames")
        t0 = time.time()
        time.sleep(10)
        loop_fps = (driver.execute_script("return animalTransport.frames") - f0) / (time.time() - t0)

        t0 = time.time()
        driver.get(base + "/index.html?scenario=e2e/sheep_level1")
        st = wait_for(driver, lambda s: s.get("scenario"), 900)
        t1 = time.time()
        if st["scenario"]["code"] != 0:
            raise RuntimeError("sheep level 1 did not pass in the page")
        first = st.get("firstFrameMs") or 0
        autopilot_fps = st["frames"] / max(1e-3, (t1 - t0) - first / 1000.0)
        return menu_ms, loop_fps, autopilot_fps
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    web = os.path.abspath(sys.argv[1])
    total_raw = total_gz = 0
    for ext, raw, gz in sizes(web):
        total_raw += raw
        total_gz += gz
        print(f"download {ext:5s} {raw / 1e6:6.2f} MB raw {gz / 1e6:6.2f} MB gzipped")
    print(f"download all   {total_raw / 1e6:6.2f} MB raw {total_gz / 1e6:6.2f} MB gzipped")
    server = browser_test.serve(web)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    runs = [one_run(base) for _ in range(RUNS)]
    server.shutdown()
    for i, (name, unit) in enumerate([("first menu frame", "ms"), ("sheep level 1, browser loop", "fps"),
                                      ("sheep level 1, autopilot", "fps")]):
        values = [r[i] for r in runs]
        print(f"{name:28s} min {min(values):8.1f} median {statistics.median(values):8.1f} {unit}"
              f"   ({', '.join(f'{v:.1f}' for v in values)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
