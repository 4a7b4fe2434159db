"""The browser build played in headless Chromium: the page loads from a server on 127.0.0.1, the
first stage of the stage list is simulated in the page and natively (the same summary, the same
trace but for the last digits of rotation angles), a frame of its 3D scene is drawn in the page
and natively at the same game time and compared, the stage is played with pointer input to its
stage-clear screen, regions of that screen are compared with the native offscreen renderer's image
of the same moment, the coins are found again after a reload (kept in IndexedDB), and a finger
starts the run and steers the runner.

Usage: browser_test.py WEB_DIR RUNNER [--keep DIR]
  WEB_DIR  the packaged page (build/web)
  RUNNER   the native game binary (build/release/app/runner), for the reference image
Prints progress on a terminal, only failures otherwise; exits 1 on a failure."""

import argparse
import base64
import functools
import http.server
import json
import math
import os
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import png  # noqa: E402

WIDTH, HEIGHT = 540, 960
# Where a finger lands to start and steer: low in the screen's middle, clear of the HUD.
PRESS = (WIDTH // 2, HEIGHT * 3 // 4)
# Regions of the stage-clear screen that do not move with the runner (x, y, width, height in page
# pixels from the top left): its button, drawn opaque, compared pixel by pixel; its title, white
# text over the scene, compared by where the text is.
BUTTON = (65, 597, 410, 75)
TITLE = (60, 300, 420, 90)
TITLE_MASK_TOLERANCE = 0.02
# Two renderers (SwiftShader's WebGL2, Mesa's desktop GL) rasterize the same frame a little apart.
MEAN_TOLERANCE = 6.0
FAR_SHARE_TOLERANCE = 0.03
# A region of the 3D scene below the HUD's top rows: road, runners, pick-ups and scenery, drawn
# at the same game time by both renderers (seen: a mean difference of 0.1, 0.01 % far off; the
# same frame half a second later is 28 and 19 % apart).
SCENE = (0, 200, 540, 600)
SCENE_AT = 4.0
SCENE_MEAN_TOLERANCE = 2.0
SCENE_FAR_SHARE_TOLERANCE = 0.01
# The browser's maths library (musl's) rounds some functions a last bit apart from glibc's:
# positions, states and the end of the run come out identical, and Euler angles, derived from
# rotations through atan2 and asin, by up to a few millionths of a degree.
EULER_TOLERANCE = 1e-4
# A finger dragged this far across the screen moves the runner at least this far across the road.
STEER_PIXELS = 90
STEER_METRES = 0.3
# SwiftShader draws a frame in tens of milliseconds; a stage takes a few seconds of game time.
STAGE_TIMEOUT = 180.0

verbose = sys.stdout.isatty()


def say(text):
    if verbose:
        print(f"browser test: {text}", flush=True)


class Failure(Exception):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def state(browser):
    try:
        return browser.evaluate(
            "typeof Module !== 'undefined' && Module.calledRun ? Module.state() : null")
    except RuntimeError as error:
        # A page on its way out or in has no context to evaluate in yet.
        if "navigated" in str(error) or "context" in str(error):
            return None
        raise


def wait_for(browser, what, check, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        current = state(browser)
        if current is not None and check(current):
            return current
        time.sleep(0.1)
    raise Failure(f"{what} did not happen within {timeout:.0f} s; the game reports "
                  f"{json.dumps(state(browser))}; console: {browser.console[-10:]}")


class Mouse:
    def __init__(self, browser):
        self.browser = browser

    def down(self, x, y):
        self.browser.mouse("mousePressed", x, y)

    def move(self, x, y):
        self.browser.mouse("mouseMoved", x, y)

    def up(self, x, y):
        self.browser.mouse("mouseReleased", x, y, pressed=False)


class Finger:
    def __init__(self, browser):
        self.browser = browser

    def down(self, x, y):
        self.browser.touch("touchStart", x, y)

    def move(self, x, y):
        self.browser.touch("touchMove", x, y)

    def up(self, x, y):
        self.browser.touch("touchEnd")


def play_stage(browser, pointer, keep):
    """Presses to leave the start prompt, steers a little both ways while holding, lets go, and
    waits for the stage to end (keeping a screenshot of the run). Returns the state at the end
    and the game time of the press."""
    x, y = PRESS
    pressed_at = state(browser)["time"]
    pointer.down(x, y)
    for dx in (10, 20, 30, 20, 10, 0, -10, -20, -10, 0):
        time.sleep(0.05)
        pointer.move(x + dx, y)
    pointer.up(x, y)
    started = wait_for(browser, "leaving the start prompt", lambda s: s["screen"] != "prompt", 30)
    say(f"stage {started['stageNumber']} ({started['stage']}) running")
    time.sleep(1.0)
    with open(os.path.join(keep, f"browser-stage-{started['stageNumber']}.png"), "wb") as f:
        f.write(browser.screenshot())
    ended = wait_for(browser, "the end of the stage",
                     lambda s: s["screen"] in ("cleared", "failed"), STAGE_TIMEOUT)
    say(f"stage {ended['stageNumber']} {ended['screen']} at {ended['time']:.2f} s game time, "
        f"{ended['coins']} coins, {ended['frames']} frames")
    return ended, pressed_at


def native_finish(runner, stage, folder):
    """Game time at which the native run, started by the same press, crosses the finish line."""
    timeline = os.path.join(folder, "press.jsonl")
    with open(timeline, "w") as f:
        f.write(press_timeline())
    run = subprocess.run([runner, "simulate", stage, "--timeline", timeline, "--seconds", "600",
                          "--until-event", "EventName_OnFinished", "--screen", f"{WIDTH}x{HEIGHT}"],
                         check=True, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    for line in run.stdout.splitlines():
        if line.startswith("game time ") and "stopped by the event" in line:
            return float(line.split()[2])
    raise Failure(f"the native run did not finish the stage: {run.stdout[-300:]}")


def native_image(runner, stage, at, folder, name="native.png"):
    """The native offscreen renderer's frame at game time `at`, the run started by a press at
    0.2 s."""
    timeline = os.path.join(folder, "press.jsonl")
    with open(timeline, "w") as f:
        f.write(press_timeline())
    out = os.path.join(folder, name)
    subprocess.run([runner, "screenshot", stage, "--at", f"{at:.3f}", "--timeline", timeline,
                    "--screen", f"{WIDTH}x{HEIGHT}", "--out", out],
                   check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return png.read_rgb(f.read())


def press_timeline():
    x, y = PRESS
    return "".join(json.dumps(line) + "\n" for line in (
        {"t": 0.2, "event": "pointerDown", "x": x, "y": HEIGHT - y},
        {"t": 0.4, "event": "pointerUp", "x": x, "y": HEIGHT - y}))


def wait_for_page(browser, flag, what, timeout=180):
    """Waits until the page sets Module[flag] and returns it."""
    deadline = time.time() + timeout
    while browser.evaluate(f"typeof Module !== 'undefined' && Module.{flag} !== undefined") is not True:
        if time.time() > deadline:
            raise Failure(f"the page's {what} did not end; console: {browser.console[-10:]}")
        time.sleep(0.1)
    status = browser.evaluate(f"Module.{flag}")
    if status != 0:
        raise Failure(f"the page's {what} failed: {browser.console[-10:]}")


def angle_gap(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


def trace_gap(a, b, key=None):
    """The largest Euler angle difference between two trace values that are otherwise equal;
    None when they differ in anything else."""
    if key == "euler" and isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        if all(isinstance(v, (int, float)) for v in a + b):
            return max((angle_gap(x, y) for x, y in zip(a, b)), default=0.0)
    if isinstance(a, dict) and isinstance(b, dict):
        if a.keys() != b.keys():
            return None
        gaps = [trace_gap(a[k], b[k], k) for k in a]
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return None
        gaps = [trace_gap(x, y, key) for x, y in zip(a, b)]
    else:
        return 0.0 if a == b and type(a) is type(b) else None
    return None if None in gaps else max(gaps, default=0.0)


def compare_traces(web_trace, native_trace):
    """Line by line: equal, or equal but for Euler angles within EULER_TOLERANCE. Returns the
    largest angle difference and the lines that have one."""
    web_lines, native_lines = web_trace.splitlines(), native_trace.splitlines()
    worst, differing = 0.0, 0
    for number, (a, b) in enumerate(zip(web_lines, native_lines), 1):
        if a == b:
            continue
        gap = trace_gap(json.loads(a), json.loads(b))
        if gap is None or gap > EULER_TOLERANCE:
            raise Failure(f"the traces part at line {number}:\n  browser: {a}\n  native:  {b}")
        worst, differing = max(worst, gap), differing + 1
    if len(web_lines) != len(native_lines):
        raise Failure(f"one trace is a prefix of the other: {len(web_lines)} lines in the "
                      f"browser, {len(native_lines)} natively")
    return worst, differing


def compare_simulations(browser, base_url, runner, stage_path, seconds, keep):
    """The same timeline simulated in the page and natively: the same summary, the same trace
    but for the last digits of rotation angles."""
    timeline = press_timeline()
    browser.console.clear()
    browser.open(f"{base_url}?simulate={seconds}&timeline={urllib.parse.quote(timeline)}")
    wait_for_page(browser, "simulated", "simulation")
    web_trace = browser.evaluate("FS.readFile('/trace.jsonl', {encoding: 'utf8'})")
    web_summary = [line for line in browser.console if not line.startswith("runner: ")]
    timeline_file = os.path.join(keep, "press.jsonl")
    with open(timeline_file, "w") as f:
        f.write(timeline)
    native_trace_file = os.path.join(keep, "native-trace.jsonl")
    native = subprocess.run(
        [runner, "simulate", stage_path, "--timeline", timeline_file, "--seconds", str(seconds),
         "--trace", native_trace_file, "--watch", "Player", "--screen", f"{WIDTH}x{HEIGHT}"],
        check=True, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    native_summary = [line for line in native.stdout.splitlines() if not line.startswith("runner: ")]
    with open(os.path.join(keep, "browser-trace.jsonl"), "w") as f:
        f.write(web_trace)
    if web_summary != native_summary:
        raise Failure("the simulation ends elsewhere in the browser:\n  browser: "
                      + "\n           ".join(web_summary) + "\n  native:  "
                      + "\n           ".join(native_summary))
    with open(native_trace_file) as f:
        native_trace = f.read()
    worst, differing = compare_traces(web_trace, native_trace)
    say(f"simulation of {seconds} s: the same summary and trace ({len(native_trace.splitlines())} "
        f"lines; {differing} differ in Euler angles, by at most {worst:.2g} degrees)")


def expect_alike(web, native, region, what, mean_tolerance, far_tolerance, keep):
    """Fails unless `region` of the browser's image is within the tolerances of the native one."""
    mean, far = png.region_difference(web, native, region)
    say(f"{what}: mean difference {mean:.2f}, {far:.2%} far off")
    if mean > mean_tolerance or far > far_tolerance:
        raise Failure(f"{what} differs from the native frame: mean {mean:.2f} (at most "
                      f"{mean_tolerance}), {far:.2%} far off (at most {far_tolerance:.0%}); "
                      f"images kept in {keep}")


def compare_scene(browser, base_url, runner, stage_path, keep):
    """A frame of the 3D scene drawn in the page through WebGL2 and natively, at the same game
    time of the same timeline at the same fixed frame time."""
    browser.console.clear()
    browser.open(f"{base_url}?render={SCENE_AT}&timeline={urllib.parse.quote(press_timeline())}")
    wait_for_page(browser, "rendered", "frame")
    # In chunks: one call with every byte as an argument would overflow the stack.
    encoded = browser.evaluate(
        "(function () { var bytes = FS.readFile('/frame.png'), text = ''; "
        "for (var i = 0; i < bytes.length; i += 8192) "
        "text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)); "
        "return btoa(text); })()")
    shot = base64.b64decode(encoded)
    with open(os.path.join(keep, "browser-scene.png"), "wb") as f:
        f.write(shot)
    native = native_image(runner, stage_path, SCENE_AT, keep, "native-scene.png")
    web = png.read_rgb(shot)
    if (web[0], web[1]) != (native[0], native[1]):
        raise Failure(f"scene image sizes differ: browser {web[:2]}, native {native[:2]}")
    expect_alike(web, native, SCENE, f"the 3D scene at {SCENE_AT} s", SCENE_MEAN_TOLERANCE,
                 SCENE_FAR_SHARE_TOLERANCE, keep)


def steer_with_a_finger(browser):
    """On the start prompt: a finger's press starts the run, and dragging it moves the runner
    across the road."""
    finger = Finger(browser)
    x, y = PRESS
    finger.down(x, y)
    started = wait_for(browser, "a finger leaving the start prompt",
                       lambda s: s["screen"] != "prompt" and s["runnerX"] is not None, 30)
    before = started["runnerX"]
    for step in range(1, 10):
        time.sleep(0.05)
        finger.move(x + STEER_PIXELS * step // 9, y)
    moved = wait_for(browser, "the runner following the finger",
                     lambda s: abs(s["runnerX"] - before) >= STEER_METRES, 10)
    finger.up(x + STEER_PIXELS, y)
    say(f"a finger started the run and steered the runner from x {before:.2f} to "
        f"{moved['runnerX']:.2f}")


def compare(browser_png, native, keep):
    shot = png.read_rgb(browser_png)
    if (shot[0], shot[1]) != (WIDTH, HEIGHT) or (native[0], native[1]) != (WIDTH, HEIGHT):
        raise Failure(f"image sizes differ: browser {shot[:2]}, native {native[:2]}")
    expect_alike(shot, native, BUTTON, "the stage-clear button", MEAN_TOLERANCE,
                 FAR_SHARE_TOLERANCE, keep)
    text = png.mask_difference(shot, native, TITLE)
    say(f"title: {text:.2%} of its pixels text in one image only")
    if text > TITLE_MASK_TOLERANCE:
        raise Failure(f"the stage-clear title differs from the native frame: {text:.2%} of its "
                      f"pixels are text in one image only (at most {TITLE_MASK_TOLERANCE:.0%}); "
                      f"images kept in {keep}")


def content_folder(runner):
    """The content folder the native game uses: the first "content" above its binary."""
    folder = os.path.dirname(runner)
    for _ in range(4):
        if os.path.isdir(os.path.join(folder, "content")):
            return os.path.join(folder, "content")
        folder = os.path.dirname(folder)
    raise Failure(f"no content folder above {runner}")


def run(web_dir, runner, keep):
    server = serve(web_dir)
    base_url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    url = f"{base_url}?screen={WIDTH}x{HEIGHT}"
    browser = cdp.Browser(WIDTH, HEIGHT)
    try:
        stage_list = os.path.join(content_folder(runner), "stages")
        with open(os.path.join(stage_list, "stages.json")) as f:
            first_entry = json.loads("".join(
                line for line in f if not line.lstrip().startswith("//")))["stages"][0]
        first_path = os.path.join(stage_list, first_entry["file"])
        # The whole stage: up to its finish, the clear delay and a second of its clear screen.
        finish = native_finish(runner, first_path, keep)
        seconds = math.ceil(finish + first_entry.get("clearDelay", 1.0) + 1.0)
        compare_simulations(browser, base_url, runner, first_path, seconds, keep)
        compare_scene(browser, base_url, runner, first_path, keep)
        say(f"loading {url}")
        browser.open(url)
        first = wait_for(browser, "the start prompt", lambda s: s["screen"] == "prompt", 120)
        stage_file = first["stage"]
        coins_before = first["coins"]
        say(f"{stage_file} on its start prompt, {coins_before} coins kept")

        sound = ("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "
                 "'no audio context'")
        say(f"sound before the first press: {browser.evaluate(sound)}")
        ended, pressed_at = play_stage(browser, Mouse(browser), keep)
        if browser.evaluate(sound) != "running":
            raise Failure(f"the sound did not start on the first press: {browser.evaluate(sound)}")
        if ended["screen"] != "cleared" or ended["stageNumber"] != 1:
            raise Failure(f"the first stage was not cleared: {json.dumps(ended)}")
        # The clear screen's own entrance settles before the comparison.
        shown = wait_for(browser, "the stage-clear screen settling",
                         lambda s: s["time"] >= ended["time"] + 1.5, 60)
        shot = browser.screenshot()
        with open(os.path.join(keep, "browser.png"), "wb") as f:
            f.write(shot)
        # Frames in the browser last what it measured, so its run reaches the finish at another
        # game time than the native fixed-step one; the native frame is taken as long after its
        # own clear screen appeared as the browser's was.
        at = finish + first_entry.get("clearDelay", 1.0) + shown["time"] - ended["time"]
        say(f"comparing with the native frame at {at:.2f} s")
        compare(shot, native_image(runner, os.path.join(stage_list, stage_file), at, keep), keep)

        # Coins are what a reload must keep; they are saved as the clear screen appears.
        coins = shown["coins"]
        if coins == coins_before:
            raise Failure(f"the first stage gave no coin to keep: {json.dumps(shown)}")
        say(f"{coins} coins; waiting for IndexedDB")
        browser.evaluate("new Promise(function (done) { (function poll() { var s = "
                         "Module.dataFolderSync; if (!s || (!s.running && !s.again)) done(true); "
                         "else setTimeout(poll, 50); })(); })")
        browser.reload()
        again = wait_for(browser, "the page coming back", lambda s: s["screen"] == "prompt", 120)
        if again["coins"] != coins:
            raise Failure(f"coins after the reload: {again['coins']}, before it: {coins}")
        say(f"{again['coins']} coins after the reload")
        steer_with_a_finger(browser)
    finally:
        browser.close()
        server.shutdown()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("web_dir")
    parser.add_argument("runner")
    parser.add_argument("--keep", help="folder for the screenshots (default: a temporary one)")
    args = parser.parse_args()
    keep = args.keep or tempfile.mkdtemp(prefix="runner-browser-test-")
    os.makedirs(keep, exist_ok=True)
    if not os.path.exists(os.path.join(args.web_dir, "runner.wasm")):
        print(f"browser test: no build in {args.web_dir} (run scripts/build-web.sh)", file=sys.stderr)
        return 1
    started = time.time()
    try:
        run(args.web_dir, os.path.abspath(args.runner), keep)
    except (Failure, RuntimeError, subprocess.CalledProcessError) as failure:
        print(f"browser test: FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"browser test: passed in {time.time() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
