"""The browser build played in headless Chromium: the page loads from a server on 127.0.0.1, the
first stage of the stage list is played with pointer input to its stage-clear screen, regions of
that screen are compared with the native offscreen renderer's image of the same moment, and the
coins are found again after a reload (kept in IndexedDB).

Usage: browser_test.py WEB_DIR RUNNER [--keep DIR]
  WEB_DIR  the packaged page (build/web)
  RUNNER   the native game binary (build/release/app/runner), for the reference image
Prints progress on a terminal, only failures otherwise; exits 1 on a failure."""

import argparse
import functools
import http.server
import json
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


def tap(pointer, at):
    pointer.down(*at)
    time.sleep(0.05)
    pointer.up(*at)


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


def native_image(runner, stage, at, folder):
    """The native offscreen renderer's frame at game time `at`, the run started by a press at
    0.2 s."""
    timeline = os.path.join(folder, "press.jsonl")
    with open(timeline, "w") as f:
        f.write(press_timeline())
    out = os.path.join(folder, "native.png")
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


def compare_simulations(browser, base_url, runner, stage_path, keep):
    """The same timeline simulated in the page and natively: the same summary, the same trace."""
    seconds = 6
    timeline = press_timeline()
    browser.console.clear()
    browser.open(f"{base_url}?simulate={seconds}&timeline={urllib.parse.quote(timeline)}")
    deadline = time.time() + 120
    while browser.evaluate("typeof Module !== 'undefined' && Module.simulated !== undefined") is not True:
        if time.time() > deadline:
            raise Failure(f"the page's simulation did not end; console: {browser.console[-10:]}")
        time.sleep(0.1)
    if browser.evaluate("Module.simulated") != 0:
        raise Failure(f"the page's simulation failed: {browser.console[-10:]}")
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
    if web_trace != native_trace:
        for number, (a, b) in enumerate(zip(web_trace.splitlines(), native_trace.splitlines()), 1):
            if a != b:
                raise Failure(f"the traces part at line {number}:\n  browser: {a}\n  native:  {b}")
        raise Failure("one trace is a prefix of the other")
    say(f"simulation of {seconds} s: the same summary and a byte-identical trace "
        f"({len(native_trace.splitlines())} lines)")


def compare(browser_png, native, keep):
    shot = png.read_rgb(browser_png)
    if (shot[0], shot[1]) != (WIDTH, HEIGHT) or (native[0], native[1]) != (WIDTH, HEIGHT):
        raise Failure(f"image sizes differ: browser {shot[:2]}, native {native[:2]}")
    mean, far = png.region_difference(shot, native, BUTTON)
    say(f"button: mean difference {mean:.2f}, {far:.2%} far off")
    if mean > MEAN_TOLERANCE or far > FAR_SHARE_TOLERANCE:
        raise Failure(f"the stage-clear button differs from the native frame: mean {mean:.2f} "
                      f"(at most {MEAN_TOLERANCE}), {far:.2%} far off (at most "
                      f"{FAR_SHARE_TOLERANCE:.0%}); images kept in {keep}")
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
        first_file = first_entry["file"]
        compare_simulations(browser, base_url, runner, os.path.join(stage_list, first_file), keep)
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
        at = (native_finish(runner, os.path.join(stage_list, stage_file), keep)
              + first_entry.get("clearDelay", 1.0) + shown["time"] - ended["time"])
        say(f"comparing with the native frame at {at:.2f} s")
        compare(shot, native_image(runner, os.path.join(stage_list, stage_file), at, keep), keep)

        # Coins are what a reload must keep; the first stage may have none to give, so the
        # stages after it are played until some are earned (at most once round the list), with
        # a finger this time, as on a phone.
        finger = Finger(browser)
        current = ended
        played = 1
        while current["coins"] == coins_before:
            tap(finger, PRESS)
            following = wait_for(browser, "the next stage's prompt",
                                 lambda s: s["screen"] == "prompt", 60)
            if following["stageNumber"] == 1 and current["screen"] == "cleared" and played > 1:
                raise Failure("no stage of the list gave a coin to keep")
            current, _ = play_stage(browser, finger, keep)
            played += 1
        coins = current["coins"]
        say(f"{coins} coins; waiting for IndexedDB")
        browser.evaluate("new Promise(function (done) { (function poll() { var s = "
                         "Module.dataFolderSync; if (!s || (!s.running && !s.again)) done(true); "
                         "else setTimeout(poll, 50); })(); })")
        browser.reload()
        again = wait_for(browser, "the page coming back", lambda s: s["screen"] == "prompt", 120)
        if again["coins"] != coins:
            raise Failure(f"coins after the reload: {again['coins']}, before it: {coins}")
        say(f"{again['coins']} coins after the reload")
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
