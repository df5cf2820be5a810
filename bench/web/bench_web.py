#!/usr/bin/env python3
"""Figures for the web build in headless Chromium (SwiftShader) on an emulated phone (844x390
at device pixel ratio 3, touch), side by side in one run; each timing is the min/median of 3
runs, each run on a fresh browser profile:

  - download: every file the shipped page fetches (build-web/game/web), its service worker's
    list included, raw, gzipped and brotli-compressed (the precompressed copies the server hands out);
  - first menu frame, cold: from navigation start to the first frame drawn with the main menu
    (?scene=MainMenu, the frame after the one that loads it) on the fresh profile;
  - first menu frame, warm: the same on a reload in that profile (service worker, caches);
    with where each start went (the page's own marks: loader script, program compiled, sounds
    decoded, downloads in, main, the first two frames);
  - sheep level 1 at its start and driving (GAS held by touch): frames per second over 8 s
    in the browser's own frame loop, "before" at the device's ratio with no pixel budget
    (?ratio=3&pixels=0: a 2532x1170 canvas, the 3D part at all its pixels) and "after" with
    the page's defaults (the canvas at ratio 2, the 3D part within the CSS pixels' count);
  - sheep level 1, autopilot: frames per second while the autopilot plays the level in the
    scenario build (web-scenarios, whose scenario loop yields to the browser every frame).

usage: bench_web.py WEB_DIR [--no-autopilot]   (build it with scripts/web.sh --build-only)
"""
import gzip
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import browser_test  # noqa: E402  (the page server and browser set-up)

RUNS = 3
MEASURE_S = 8
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import finish_site  # noqa: E402  (the list of files the service worker keeps)


def sizes(web):
    """Every file a first visit fetches: the page's own and what the service worker keeps."""
    rows = []
    for name in finish_site.kept_files(web) + ["service-worker.js"]:
        path = os.path.join(web, name)
        raw = open(path, "rb").read()
        br = os.path.getsize(path + ".br") if os.path.exists(path + ".br") else len(raw)
        rows.append((name, len(raw), len(gzip.compress(raw, 9)), br))
    return rows


def wait_for(driver, condition, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        st = driver.execute_script("return window.animalTransport || null") or {}
        if condition(st):
            return st
        time.sleep(0.1)
    raise RuntimeError("the page did not get there in time")


def frames_per_second(driver, seconds):
    f0 = driver.execute_script("return animalTransport.frames")
    t0 = time.time()
    time.sleep(seconds)
    return (driver.execute_script("return animalTransport.frames") - f0) / (time.time() - t0)


def level_fps(driver, page, pixels):
    """Sheep level 1 (picked in the save store) at its start, then with GAS held by touch."""
    query = "?scene=Gameplay" + ("" if pixels is None else f"&pixels={pixels}&ratio=3")
    driver.get(page + "/index.html" + query)
    wait_for(driver, lambda s: s.get("frames", 0) >= 30, 120)
    start = frames_per_second(driver, MEASURE_S)
    gas = driver.execute_script("return animalTransport.pointOf('/Canvas/TruckControls/Gas')")
    if not gas:
        raise RuntimeError("no GAS button in the level")
    point = {"x": gas["x"], "y": gas["y"], "id": 1}
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    time.sleep(2)  # under way
    driving = frames_per_second(driver, MEASURE_S)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
    return start, driving


# Where a start goes (page.js notes the times): the loader script run, the program compiled,
# the last download in (all run dependencies met), main called, then the first two frames.
MARKS = ("script", "compiled", "sounds", "ready", "main", "frame 1", "frame 2")


def start_marks(st):
    marks = dict(st.get("marks") or {})
    marks["frame 1"], marks["frame 2"] = st["frameTimes"][0], st["frameTimes"][1]
    return [marks.get(m, float("nan")) for m in MARKS]


def one_run(origin, autopilot):
    web, scenarios = origin + "/web", origin + "/web-scenarios"
    profile = tempfile.mkdtemp(prefix="at-bench-")
    driver = browser_test.start_browser(profile, phone=True)
    try:
        driver.get(web + "/index.html?scene=MainMenu")
        st = wait_for(driver, lambda s: len(s.get("frameTimes", [])) >= 2, 120)
        cold_ms = st["frameTimes"][1]
        starts = [start_marks(st)]
        # The service worker has the files once it is active.
        wait_for(driver, lambda s: driver.execute_script(
            "return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"), 120)
        time.sleep(1)
        driver.get(web + "/index.html?scene=MainMenu")
        st = wait_for(driver, lambda s: len(s.get("frameTimes", [])) >= 2, 120)
        warm_ms = st["frameTimes"][1]
        starts.append(start_marks(st))

        driver.get(scenarios + "/index.html?scenario=web/select_sheep_level1")
        wait_for(driver, lambda s: s.get("scenario") and not s.get("syncing"), 120)
        time.sleep(0.5)
        before = level_fps(driver, web, 0)
        after = level_fps(driver, web, None)

        autopilot_fps = float("nan")
        if autopilot:
            t0 = time.time()
            driver.get(scenarios + "/index.html?scenario=e2e/sheep_level1")
            st = wait_for(driver, lambda s: s.get("scenario"), 900)
            t1 = time.time()
            if st["scenario"]["code"] != 0:
                raise RuntimeError("sheep level 1 did not pass in the page")
            first = st.get("firstFrameMs") or 0
            autopilot_fps = st["frames"] / max(1e-3, (t1 - t0) - first / 1000.0)
        return (cold_ms, warm_ms, before[0], after[0], before[1], after[1], autopilot_fps), starts
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        print(__doc__)
        return 2
    autopilot = "--no-autopilot" not in sys.argv
    web = os.path.abspath(args[0])
    total_raw = total_gz = total_br = 0
    for name, raw, gz, br in sizes(web):
        total_raw, total_gz, total_br = total_raw + raw, total_gz + gz, total_br + br
        print(f"download {name:24s} {raw / 1e6:6.2f} MB raw {gz / 1e6:6.2f} MB gzipped {br / 1e6:6.2f} MB brotli")
    print(f"download all {'':20s} {total_raw / 1e6:6.2f} MB raw {total_gz / 1e6:6.2f} MB gzipped {total_br / 1e6:6.2f} MB brotli")
    server = browser_test.serve(os.path.dirname(web))
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    results = [one_run(origin, autopilot) for _ in range(RUNS)]
    server.shutdown()
    runs = [r[0] for r in results]
    for i, what in enumerate(("cold", "warm")):
        medians = [statistics.median(r[1][i][k] for r in results) for k in range(len(MARKS))]
        print(f"start, {what} (median ms from opening the page): "
              + ", ".join(f"{m} {v:.0f}" for m, v in zip(MARKS, medians)))
    names = [("first menu frame, cold", "ms"), ("first menu frame, warm", "ms"),
             ("sheep level 1 start, before", "fps"), ("sheep level 1 start, after", "fps"),
             ("sheep level 1 driving, before", "fps"), ("sheep level 1 driving, after", "fps"),
             ("sheep level 1, autopilot", "fps")]
    for i, (name, unit) in enumerate(names):
        values = [r[i] for r in runs]
        print(f"{name:30s} min {min(values):8.1f} median {statistics.median(values):8.1f} {unit}"
              f"   ({', '.join(f'{v:.1f}' for v in values)})")
    print("(before: ?ratio=3&pixels=0; after: the page's defaults; phone 844x390 at ratio 3)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
