#!/usr/bin/env python3
"""The game's web build in headless Chromium, driven by selenium:

  1. loads the page on a fresh browser profile, loads every scene in it (web/every_scene), and
     plays sheep level 1 with the autopilot
     (the scenario e2e/sheep_level1, from the query string);
  2. checks the scenario's result: the level-complete panel is up and level 2 is unlocked;
  3. reloads the page and checks that the unlock is still in the save store, which lives on
     IndexedDB (scenario web/unlock_kept), then opens level 2;
  4. takes a screenshot and checks that it shows the world: many colours, none covering the
     whole page;
  5. opens the page in a browser without WebGL 2 and checks that it shows its error panel.

usage: browser_test.py WEB_DIR [OUT_DIR]   (WEB_DIR holds index.html and animal-transport.*;
screenshots and the browser log go to OUT_DIR, default WEB_DIR/../browser-test)
Exits 0 when every check passes, 1 when one fails, 2 when the browser cannot be started.
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

SCENARIO_TIMEOUT_S = 900  # wall-clock limit for one scenario page (SwiftShader on 2 cores)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile, extra_args=()):
    options = webdriver.ChromeOptions()
    for arg in ["--headless", "--window-size=1280,720", "--user-data-dir=" + profile,
                "--enable-unsafe-swiftshader", "--mute-audio", "--no-first-run", *extra_args]:
        options.add_argument(arg)
    # The page is our own: no sandbox (which root and many CI containers cannot have), and no
    # reliance on a container's small /dev/shm.
    options.add_argument("--no-sandbox")
    options.add_argument("--disable-dev-shm-usage")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options)


class Run:
    def __init__(self, driver, base, out):
        self.driver, self.base, self.out = driver, base, out
        self.log = []
        self.failures = []

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def drain_log(self):
        entries = self.driver.get_log("browser")
        self.log.extend(e["message"] for e in entries)
        return [e["message"] for e in entries]

    def state(self):
        return self.driver.execute_script("return window.animalTransport || null") or {}

    def run_scenario(self, name):
        """Opens the page with ?scenario=NAME and waits for its result; returns (code, log lines)."""
        self.driver.get(f"{self.base}/index.html?scenario={name}")
        lines = []
        deadline = time.time() + SCENARIO_TIMEOUT_S
        while time.time() < deadline:
            lines += self.drain_log()
            st = self.state()
            if st.get("scenario"):
                # Let the save store's sync to IndexedDB finish before the page goes.
                while self.state().get("syncing") and time.time() < deadline:
                    time.sleep(0.2)
                time.sleep(0.5)
                lines += self.drain_log()
                return st["scenario"]["code"], lines
            time.sleep(1)
        return None, lines


def colour_spread(png):
    image = Image.open(png).convert("RGB")
    colours = image.getcolors(maxcolors=image.width * image.height)
    largest = max(count for count, _ in colours)
    return len(colours), largest / (image.width * image.height)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    web = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(web, "..", "browser-test"))
    os.makedirs(out, exist_ok=True)
    for f in ("index.html", "animal-transport.js", "animal-transport.wasm", "animal-transport.data"):
        if not os.path.exists(os.path.join(web, f)):
            print(f"browser test: {web}/{f} is missing (build with scripts/web.sh --build-only)")
            return 2
    server = serve(web)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    profile = tempfile.mkdtemp(prefix="at-browser-")
    try:
        driver = start_browser(profile)
    except WebDriverException as e:
        print(f"browser test: cannot start headless Chromium: {e.msg}")
        return 2
    run = Run(driver, base, out)
    try:
        code, lines = run.run_scenario("web/every_scene")
        run.check(code == 0, f"every scene loads and runs in the page (exit code {code})")

        t0 = time.time()
        code, lines = run.run_scenario("e2e/sheep_level1")
        print(f"      sheep level 1 took {time.time() - t0:.0f} s in the page", flush=True)
        st = run.state()
        run.check(st.get("frames", 0) > 0, "the page draws game frames")
        run.check(code == 0, f"sheep level 1 by the autopilot passes its scenario (exit code {code})")
        run.check(any("autopilot: level complete" in l for l in lines), "the autopilot reports the level complete")
        run.check(any("scenario: passed" in l for l in lines), "the page prints the scenario's result")
        run.check(st.get("syncs", 0) > 0 and st.get("syncErrors", 1) == 0, "the save store was synced to IndexedDB")
        driver.save_screenshot(os.path.join(out, "level-complete.png"))

        code, lines = run.run_scenario("web/unlock_kept")
        run.check(code == 0, f"after a reload, level 2 is still unlocked and opens (exit code {code})")
        shot = os.path.join(out, "world.png")
        driver.save_screenshot(shot)
        colours, share = colour_spread(shot)
        run.check(colours >= 200 and share < 0.6,
                  f"the screenshot shows the world ({colours} colours, the largest covers {share:.0%})")
    finally:
        run.drain_log()
        with open(os.path.join(out, "browser.log"), "w") as f:
            f.write("\n".join(run.log) + "\n")
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    # A browser without WebGL 2 gets the error panel, not a blank page.
    driver = start_browser(profile, ["--disable-webgl2"])
    try:
        driver.get(f"{base}/index.html")
        time.sleep(1)
        shown = driver.execute_script(
            "var e = document.getElementById('error'); return !e.hidden && e.textContent.indexOf('WebGL 2') >= 0")
        loaded = driver.execute_script(
            "return !!window.Module || !!document.querySelector('script[src=\"animal-transport.js\"]')")
        run.check(shown and not loaded, "without WebGL 2 the page shows its error panel and starts nothing")
        driver.save_screenshot(os.path.join(out, "no-webgl2.png"))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if run.failures:
        print(f"browser test: {len(run.failures)} check(s) failed; page log in {out}/browser.log")
        return 1
    print(f"browser test: passed (screenshots in {out})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
