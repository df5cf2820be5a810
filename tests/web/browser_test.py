#!/usr/bin/env python3
"""The game's web build in headless Chromium, driven by selenium:

  1. in the scenario build (web-scenarios), on a fresh browser profile: loads every scene
     (web/every_scene), and plays sheep level 1 with the autopilot (the scenario
     e2e/sheep_level1, from the query string);
  2. checks the scenario's result: the level-complete panel is up and level 2 is unlocked;
  3. reloads the page and checks that the unlock is still in the save store, which lives on
     IndexedDB (scenario web/unlock_kept), then opens level 2;
  4. takes a screenshot and checks that it shows the world: many colours, none covering the
     whole page;
  5. the shipped page on an emulated phone (844x390 at pixel ratio 3, touch), a new player on a
     fresh profile, by touch events alone: the first tap starts the sound; the profile's name
     field brings up the page's text field (the phone keyboard) and takes typed text; the
     menus lead to sheep level 1, where two fingers hold GAS and steer at once; losing the
     focus and hiding the tab pause the level; then the page is reloaded twice on the same
     profile (each load reaches the menu with the saved profile, the second one under the
     service worker with the manifest in force) and once more with the server gone (offline);
     the console stays clean of errors and warnings throughout;
  6. opens the page in a browser without WebGL 2 and checks that it shows its error panel.

usage: browser_test.py WEB_DIR [OUT_DIR]   (WEB_DIR is the shipped folder, build-web/game/web,
with the scenario build beside it in web-scenarios; screenshots and the browser log go to
OUT_DIR, default WEB_DIR/../browser-test)
Exits 0 when every check passes, 1 when one fails, 2 when the browser cannot be started.
"""
import json
import os
import shutil
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

SCENARIO_TIMEOUT_S = 900  # wall-clock limit for one scenario page (SwiftShader on 2 cores)


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import web_server  # noqa: E402  (the page server: precompressed files, the right types)

PHONE = {"width": 844, "height": 390, "pixelRatio": 3.0, "touch": True}


def serve(directory):
    return web_server.serve(directory)


def start_browser(profile, extra_args=(), phone=False):
    options = webdriver.ChromeOptions()
    if phone:
        options.add_experimental_option("mobileEmulation", {"deviceMetrics": PHONE})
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


# Console lines that are the browser's own notes, not the page's: the GL driver's remarks on
# the headless compositor reading the canvas back.
NOT_OURS = ("GL Driver Message",)


def console_problems(entries):
    return [e["message"] for e in entries
            if e["level"] in ("SEVERE", "WARNING") and not any(n in e["message"] for n in NOT_OURS)]


class Phone:
    """The shipped page on an emulated phone, played by touch events (DevTools protocol)."""

    def __init__(self, run, driver):
        self.run, self.driver = run, driver
        self.entries = []

    def js(self, script):
        return self.driver.execute_script(script)

    def wait(self, condition, timeout=60):
        """Waits until the JavaScript expression is true-ish; returns its value or None."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.js(f"try {{ return {condition}; }} catch (e) {{ return null; }}")
            if value:
                return value
            time.sleep(0.2)
        return None

    def console(self):
        entries = self.driver.get_log("browser")
        self.run.log.extend(e["message"] for e in entries)
        self.entries.extend(entries)
        return entries

    def touch(self, kind, points):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in points]})

    def point_of(self, path, timeout=30):
        return self.wait(f"animalTransport.pointOf({json.dumps(path)})", timeout)

    def tap(self, path):
        p = self.point_of(path)
        if not p:
            return self.run.check(False, f"{path} shows on the phone's screen")
        self.touch("touchStart", [(0, (p["x"], p["y"]))])
        time.sleep(0.05)
        self.touch("touchEnd", [])
        time.sleep(0.3)
        return True

    def load_reaches_menu(self, what, timeout=90):
        """Waits for the main menu; a first visit agrees to the consent splash on the way."""
        self.wait("animalTransport.frames >= 3", timeout)
        if not self.wait("animalTransport.scene === 'MainMenu'", 5) and \
                self.wait("animalTransport.active('/Canvas/Consent/Dialog/Agree') === 1", 10):
            self.tap("/Canvas/Consent/Dialog/Agree")
        return self.run.check(self.wait("animalTransport.scene === 'MainMenu'", timeout) is not None,
                              f"{what}: the page reaches the main menu")


def phone_checks(run, driver, base, server):
    phone = Phone(run, driver)
    t0 = time.time()
    driver.get(f"{base}/index.html")
    ok = phone.load_reaches_menu("first visit on a phone")
    run.check(phone.js("return animalTransport.firstFrameMs") is not None, "the first frame is shown")
    print(f"      first visit to the menu in {time.time() - t0:.1f} s", flush=True)
    # The sounds come as Opus files beside the page, decoded by the browser into the game's WAVs.
    names = phone.js("return (document.querySelector('script[data-sounds]').getAttribute('data-sounds') || '').split(' ')")
    decoded = phone.js("return animalTransport.sounds") or {}
    run.check(bool(names) and all(n in decoded and decoded[n]["frames"] > 1000 for n in names),
              f"every sound file is decoded for the game ({sorted(decoded)} of {names})")
    run.check(phone.js("try { return FS.stat('/content/sounds/music.wav').size > 44; } catch (e) { return false; }") is True,
              "the decoded music is where the game reads its sounds")
    canvas = phone.js("var c = document.getElementById('canvas'); return [c.width, c.height, animalTransport.deviceRatio]")
    run.check(canvas == [1688, 780, 3], f"the canvas of a ratio-3 phone has 2 pixels per CSS pixel ({canvas})")
    # The consent splash's button was the first tap (or a tap now, on a profile that had it).
    if not phone.js("return !!(animalTransport.audio.ctx)"):
        phone.tap("/Canvas/Profile")
    run.check(phone.wait("animalTransport.audio.node && animalTransport.audio.ctx.state === 'running'", 10) is not None,
              "sound plays through the AudioWorklet from the first tap")
    if not ok:
        return
    # A new player's profile, typed on the phone's keyboard (the page's own text field).
    run.check(phone.js("return animalTransport.active('/Canvas/UserPanel')") == 1, "a new player is offered the profile")
    for field, text in (("NameField", "Robin"), ("AgeField", "11")):
        phone.tap(f"/Canvas/UserPanel/Dialog/{field}")
        focused = phone.wait("document.activeElement && document.activeElement.id === 'text-field'", 5)
        run.check(focused is not None, f"tapping the {field} focuses the page's text field (the phone keyboard shows)")
        driver.execute_cdp_cmd("Input.insertText", {"text": text})
        time.sleep(0.3)
    phone.tap("/Canvas/UserPanel/Dialog/Save")
    saved = phone.wait("animalTransport.savedString('user')", 5)
    run.check(saved == "Robin", f"the name typed on the phone keyboard is saved ({saved!r})")
    run.check(phone.js("return document.getElementById('text-field').hidden") is True,
              "the text field goes when the profile is saved")

    # To sheep level 1 by touch: play, the vehicle, the truck, the sheep campaign, level 1.
    for path, scene in (("/Canvas/Play", "Gun Selection"), ("/Canvas/Select", "mode_selection"),
                        ("/Canvas/Truck", "LevelSelection"), ("/Canvas/ModeScrol/Sheep", None),
                        ("/Canvas/SheepPanel/Levels/Level1", None)):
        if not phone.tap(path):
            return
        if scene and not run.check(phone.wait(f"animalTransport.scene === {json.dumps(scene)}", 30) is not None,
                                   f"tapping {path} opens {scene}"):
            return
    # The loading screen may show a full-screen ad, which holds the game until it is closed.
    deadline = time.time() + 120
    ad_closed = False
    while time.time() < deadline and phone.js("return animalTransport.scene") != "Gameplay":
        if phone.js("return animalTransport.active('/AdService/Interstitial/Close')") == 1:
            phone.tap("/AdService/Interstitial/Close")
            ad_closed = True
        time.sleep(0.5)
    if not run.check(phone.js("return animalTransport.scene") == "Gameplay",
                     f"tapping sheep level 1 starts the level (an ad closed on the way: {ad_closed})"):
        return
    phone.wait("animalTransport.active('/Canvas/TruckControls/Gas') === 1", 30)
    if phone.js("return animalTransport.active('/AdService/Interstitial/Close')") == 1:
        phone.tap("/AdService/Interstitial/Close")
    gas = phone.point_of("/Canvas/TruckControls/Gas")
    right = phone.point_of("/Canvas/TruckControls/Right")
    if not run.check(bool(gas and right), "the level shows GAS and the steering buttons"):
        return
    # Two thumbs: GAS held down, then the right arrow with the other thumb while GAS stays.
    g, r = (gas["x"], gas["y"]), (right["x"], right["y"])
    phone.touch("touchStart", [(1, g)])
    time.sleep(0.3)
    phone.touch("touchStart", [(1, g), (2, r)])
    both = []
    for i in range(8):
        time.sleep(0.25)
        phone.touch("touchMove", [(1, (g[0] + (i % 2), g[1])), (2, (r[0], r[1] + (i % 2)))])
        both.append(phone.js("return [animalTransport.axis('Vertical'), animalTransport.axis('Horizontal')]"))
    # The steering thumb goes (a touchEnd lifts the points it lists), GAS stays; the steering
    # eases back to centre within 0.3 s.
    phone.touch("touchEnd", [(2, r)])
    time.sleep(0.6)
    gas_only = phone.js("return [animalTransport.axis('Vertical'), animalTransport.axis('Horizontal')]")
    phone.touch("touchEnd", [])
    time.sleep(0.3)
    run.check(all(v == [1, 1] for v in both[1:]), f"GAS held while steering: both axes at once ({both})")
    run.check(gas_only == [1, 0], f"lifting the steering thumb leaves GAS held ({gas_only})")

    # Leaving the game pauses the level; the pause panel is there when the player comes back.
    run.check(phone.js("return animalTransport.active('/Canvas/PausePanel')") == 0, "the level runs")
    phone.js("window.dispatchEvent(new FocusEvent('blur'))")
    run.check(phone.wait("animalTransport.active('/Canvas/PausePanel') === 1", 5) is not None,
              "losing the focus pauses the level and shows its pause panel")
    run.check(phone.wait("animalTransport.audio.ctx.state === 'suspended'", 5) is not None,
              "sound stops while the page is away")
    phone.js("window.dispatchEvent(new FocusEvent('focus'))")
    phone.tap("/Canvas/PausePanel/Resume")
    run.check(phone.wait("animalTransport.active('/Canvas/PausePanel') === 0", 5) is not None,
              "resume takes the pause panel away")
    game_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    time.sleep(1)
    driver.close()
    driver.switch_to.window(game_tab)
    run.check(phone.wait("animalTransport.active('/Canvas/PausePanel') === 1", 10) is not None,
              "coming back to a hidden tab finds the level paused")
    run.check(phone.wait("!animalTransport.syncing", 10) is not None, "the saves reached IndexedDB")
    driver.save_screenshot(os.path.join(run.out, "phone-level.png"))
    problems = console_problems(phone.console())
    run.check(not problems, f"the console is clean on start, in the menus and in the level {problems[:3]}")

    # Coming back: two reloads on the same profile, each to the menu with the saved profile.
    for i in (1, 2):
        driver.refresh()
        ok = phone.load_reaches_menu(f"reload {i}")
        run.check(ok and phone.js("return animalTransport.savedString('user')") == "Robin"
                  and phone.js("return animalTransport.savedInt('MSheep')") == 1,
                  f"reload {i}: the saved profile and campaign are there")
        run.check(phone.js("return animalTransport.active('/Canvas/UserPanel')") == 0,
                  f"reload {i}: the profile is not offered again")
        problems = console_problems(phone.console())
        run.check(not problems, f"reload {i}: the console is clean {problems[:3]}")
    run.check(phone.js("return !!navigator.serviceWorker.controller") is True,
              "the service worker serves the second visit")
    manifest = phone.wait("document.querySelector('link[rel=manifest]') && "
                          "(window.__manifest || (fetch('manifest.webmanifest').then(r => r.json())"
                          ".then(m => { window.__manifest = m; }), null))", 10)
    run.check(bool(manifest) and manifest.get("display") == "fullscreen" and len(manifest.get("icons", [])) >= 2,
              "the page names its web manifest (fullscreen, icons)")
    errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}).get("installabilityErrors", [])
    run.check(not errors, f"the browser finds the page installable {[e.get('errorId') for e in errors]}")
    kept = phone.wait("window.__kept || (caches.keys().then(k => { window.__kept = k; }), null)", 10)
    run.check(bool(kept) and any(k.startswith("animal-transport-") for k in kept), f"the game's files are kept ({kept})")

    # Offline: the server is gone; the page and the game come from the service worker's cache.
    server.shutdown()
    server.server_close()
    driver.refresh()
    ok = phone.load_reaches_menu("offline reload")
    run.check(ok and phone.js("return animalTransport.savedString('user')") == "Robin",
              "offline, the page starts from its kept files with the saved profile")
    driver.save_screenshot(os.path.join(run.out, "phone-offline-menu.png"))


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
    root = os.path.dirname(web)
    scenarios = os.path.join(root, "web-scenarios")
    for d, files in ((web, ("index.html", "service-worker.js", "manifest.webmanifest")), (scenarios, ("index.html",))):
        for f in files + ("animal-transport.js", "animal-transport.wasm", "animal-transport.data"):
            if not os.path.exists(os.path.join(d, f)):
                print(f"browser test: {d}/{f} is missing (build with scripts/web.sh --build-only)")
                return 2
    # One origin for both builds, so they share the save store on IndexedDB.
    server = serve(root)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    base = f"{origin}/{os.path.basename(web)}"
    profile = tempfile.mkdtemp(prefix="at-browser-")
    try:
        driver = start_browser(profile)
    except WebDriverException as e:
        print(f"browser test: cannot start headless Chromium: {e.msg}")
        return 2
    run = Run(driver, f"{origin}/web-scenarios", out)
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
    # The shipped page on a phone, by touch, on a fresh profile of its own; the server goes
    # for the offline reload, so a new one serves the last check.
    phone_profile = tempfile.mkdtemp(prefix="at-phone-")
    driver = start_browser(phone_profile, phone=True)
    try:
        phone_checks(run, driver, base, server)
    finally:
        with open(os.path.join(out, "phone.log"), "w") as f:
            f.write("\n".join(e["message"] for e in driver.get_log("browser")) + "\n")
        driver.quit()
        shutil.rmtree(phone_profile, ignore_errors=True)
    server = serve(root)
    base = f"http://127.0.0.1:{server.server_address[1]}/{os.path.basename(web)}"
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
