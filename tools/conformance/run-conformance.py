#!/usr/bin/env python3
"""Plays each test folder of the conformance suite with swfframes as Ruffle's harness plays it (frames,
input events, pictures at their frames, subtests, fetch logs) and compares the trace log with the
folder's output and the pictures with its expected ones. Prints one row per test and a summary. With
--keep, the run fails when a test on that list does not pass; otherwise the exit code says only
whether the run itself worked."""

import argparse
import concurrent.futures
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import tomllib
except ImportError:
    tomllib = None

SKIPPED = 77  # CTest's mark for a run that had nothing to run on

NUMBER = re.compile(r"-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def default_suite():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "conformance", "ruffle"))


def read_toml(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    try:
        return tomllib.loads(text)
    except tomllib.TOMLDecodeError:
        # Ruffle's reader takes inline tables spread over several lines; Python's wants them on one.
        return tomllib.loads(re.sub(r"\{[^{}]*\}", lambda table: table.group(0).replace("\n", " "), text))


QUALITIES = {"low", "medium", "high"}


def quality_of(renderer):
    """The quality a with_renderer table asks for: by name, or by the sample count newer tests give."""
    if "quality" in renderer:
        return renderer["quality"] if renderer["quality"] in QUALITIES else None
    samples = renderer.get("sample_count", 1)
    return "high" if samples >= 4 else "medium" if samples == 2 else "low"


class Plan:
    """How to play one test folder, read from its test.toml as Ruffle's harness reads it."""

    def __init__(self, folder, toml):
        self.folder = folder
        self.frames = int(toml.get("num_frames", toml.get("num_ticks", 0)))
        options = toml.get("player_options", {})
        self.quality = quality_of(options.get("with_renderer", {}))
        viewport = options.get("viewport_dimensions")
        self.size = None
        if viewport:
            scale = float(viewport.get("scale_factor", 1))
            self.size = "%dx%d" % (round(viewport["width"] * scale), round(viewport["height"] * scale))
        self.input = os.path.join(folder, "input.json")
        if not os.path.exists(self.input):
            self.input = None
        self.approximations = toml.get("approximations")
        self.log_fetch = bool(toml.get("log_fetch"))
        self.known_failure = bool(toml.get("known_failure"))
        self.outputs = self.read_outputs(toml)
        self.images, self.skipped_images = self.read_images(toml)

    def read_outputs(self, toml):
        """(name, path, counted, version) for each trace log to compare with: the test's own, or one
        per subtest, with the Flash Player version it asks for (None: the engine's own). A subtest
        Ruffle marks as a known failure is compared but not counted."""
        subtests = toml.get("subtests")
        if not subtests:
            return [("", os.path.join(self.folder, toml.get("output_path", "output.txt")), True, None)]
        return [(name, os.path.join(self.folder, sub.get("output_path", "output.txt")), not sub.get("known_failure"),
                 sub.get("player_options", {}).get("version")) for name, sub in sorted(subtests.items())]

    def plays(self, engine):
        """The runs to make, each a Flash Player version (None: the engine's own) and the trace logs
        it is compared with. Ruffle is told the version a subtest asks for; our engine cannot be, and
        one run of its own serves every subtest."""
        if engine != "ruffle":
            return [(None, self.outputs)]
        versions = []
        for output in self.outputs:
            if output[3] not in versions:
                versions.append(output[3])
        return [(version, [output for output in self.outputs if output[3] == version]) for version in versions]

    def read_images(self, toml):
        """The pictures to compare, {frame: (name, tolerance, max_outliers)}, and the names of those
        Ruffle marks as known failures."""
        images, skipped = {}, []
        for name, comparison in sorted(toml.get("image_comparisons", {}).items()):
            if comparison.get("known_failure"):
                skipped.append(name)
                continue
            trigger = comparison.get("trigger", "last_frame")
            frame = self.frames if trigger == "last_frame" else trigger
            if isinstance(frame, str) and frame.isdigit():
                frame = int(frame)
            images[frame] = (name, int(comparison.get("tolerance", 0)), int(comparison.get("max_outliers", 0)))
        return images, skipped

    def cannot_give(self, engine):
        """What the test needs that this runner cannot give the engine, or None."""
        if self.frames < 1:
            return "no frame count"
        if self.quality is None:
            return "a quality other than low, medium and high"
        if any(not isinstance(frame, int) or not 1 <= frame <= self.frames for frame in self.images):
            return "a picture taken at an fscommand or outside the frames played"
        for _, path, _, _ in self.outputs:
            if not os.path.exists(path):
                return "its trace log %s, which is missing" % os.path.basename(path)
        if os.path.exists(os.path.join(self.folder, "socket.json")):
            return "the socket server socket.json scripts, which the runner has no way to stand in for"
        if self.log_fetch and engine == "native":
            return "a log of the files the engine fetches, which the native engine does not give"
        return None


def why_not_run(toml):
    """Why Ruffle's harness itself leaves the test out, or None."""
    return "Ruffle's harness ignores it" if toml.get("ignore") else None


def numbers_close(expected, actual, approximations):
    """True when the lines differ only in numbers, each within the absolute epsilon or the relative
    max_relative of the other, as Ruffle's harness compares them."""
    if NUMBER.sub("#", expected) != NUMBER.sub("#", actual):
        return False
    epsilon = approximations.get("epsilon", sys.float_info.epsilon)
    relative = approximations.get("max_relative", sys.float_info.epsilon)

    def close(e, a):
        difference = abs(e - a)
        return difference <= epsilon or difference <= max(abs(e), abs(a)) * relative

    pairs = zip(NUMBER.findall(expected), NUMBER.findall(actual))
    return all(close(float(e), float(a)) for e, a in pairs)


def lines_match(expected, actual, approximations):
    if expected == actual:
        return True
    if approximations is None:
        return False
    if approximations.get("bare_numbers"):
        return numbers_close(expected, actual, approximations)
    patterns = [re.compile(p) for p in approximations.get("number_patterns", [])]
    # Numbers are compared within epsilon on the lines a pattern picks out, the rest of the line exactly.
    if any(p.search(expected) and p.search(actual) for p in patterns):
        return numbers_close(expected, actual, approximations)
    return False


def first_difference(expected, actual, approximations):
    """None when the logs match, else a one-line account of the first line that differs."""
    want = expected.replace("\r\n", "\n").split("\n")
    got = actual.replace("\r\n", "\n").split("\n")
    for number in range(max(len(want), len(got))):
        w = want[number] if number < len(want) else None
        g = got[number] if number < len(got) else None
        if w is not None and g is not None and lines_match(w, g, approximations):
            continue
        shown = lambda line: "(end)" if line is None else repr(line[:120])
        return "line %d: expected %s, got %s" % (number + 1, shown(w), shown(g))
    return None


def read_text(path):
    with open(path, "rb") as file:
        return file.read().decode("utf-8", "replace")


def subtest_label(name, version, engine):
    if not version:
        return name
    return "%s (Flash Player %s%s)" % (name, version, "" if engine == "ruffle" else ", played as the engine's own")


def compare_traces(plan, outputs, engine, actual):
    """The differences of the counted trace logs of outputs from the run's, and notes on the others."""
    problems, notes = [], []
    for name, path, counted, version in outputs:
        difference = first_difference(read_text(path), actual, plan.approximations)
        label = subtest_label(name, version, engine)
        where = "subtest %s: " % label if label else ""
        if difference and counted:
            problems.append(where + difference)
        elif not counted:
            notes.append("%sRuffle marks it a known failure (%s)" % (where, "differs" if difference else "matches"))
    return problems, notes


def compare_pictures(plan, pngdiff, out):
    problems = []
    for frame, (name, tolerance, max_outliers) in sorted(plan.images.items()):
        expected = os.path.join(plan.folder, name + ".expected.png")
        if not os.path.exists(expected):
            problems.append("picture %s: no %s" % (name, os.path.basename(expected)))
            continue
        done = subprocess.run([pngdiff, expected, os.path.join(out, "%d.png" % frame), str(tolerance)],
                              capture_output=True, text=True)
        words = done.stdout.split()
        if done.returncode != 0 or len(words) != 4:
            problems.append("picture %s: %s" % (name, done.stdout.strip() or "pngdiff failed"))
        elif int(words[1]) > max_outliers:
            problems.append("picture %s: %s values beyond tolerance %d (%d allowed, largest difference %s)"
                            % (name, words[1], tolerance, max_outliers, words[3]))
    return problems


DISPLAY_TOOLS = ("Xvfb", "openbox", "xprop")


class WebGlDisplay:
    """An X server and a window manager of their own for one of Ruffle's runs. The web engine gives
    WebGL only in windows on a display (on the machine's software OpenGL where there is no GPU), and
    with it Ruffle draws with the renderer its own tests draw with; without them Ruffle draws on its
    canvas. The window manager gives the player's window the keyboard; one display a run, since only
    one window of a display has it."""

    def __init__(self):
        self.processes = []
        self.environment = None

    def __enter__(self):
        if not all(shutil.which(tool) for tool in DISPLAY_TOOLS):
            return self
        reader, writer = os.pipe()
        self.processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24",
                                                "-nolisten", "tcp"], pass_fds=[writer], stderr=subprocess.DEVNULL))
        os.close(writer)
        with os.fdopen(reader) as announced:
            number = announced.readline().strip()
        if not number.isdigit():
            return self
        environment = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb")
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=environment,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # The window manager is up once it announces itself on the root window.
        for _ in range(100):
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=environment,
                                   capture_output=True, text=True)
            if "window id" in check.stdout:
                break
            time.sleep(0.05)
        # The web engine's list of drivers refuses software OpenGL for WebGL, as too slow for pages.
        flags = environment.get("QTWEBENGINE_CHROMIUM_FLAGS", "")
        environment["QTWEBENGINE_CHROMIUM_FLAGS"] = (flags + " --ignore-gpu-blocklist").strip()
        self.environment = environment
        return self

    def __exit__(self, *_):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()
        self.processes = []


def command_for(plan, tools, engine, out, webgl, version):
    swfframes, _ = tools
    command = [swfframes, "--trace", "--engine", engine]
    if engine == "ruffle":
        command.append("--file-address")
    if version:
        command += ["--player-version", str(version)]
    if webgl:
        command.append("--webgl")
    if plan.quality != "high":
        command += ["--quality", plan.quality]
    if plan.size:
        command += ["--size", plan.size]
    if plan.input:
        command += ["--input", plan.input]
    if plan.log_fetch:
        command.append("--log-fetch")
    frames = sorted(set(plan.images) | {plan.frames})
    return command + ["--", os.path.join(plan.folder, "test.swf"), out] + [str(frame) for frame in frames]


def run_test(tools, engine, timeout, folder):
    name = os.path.basename(folder)
    try:
        toml = read_toml(os.path.join(folder, "test.toml"))
        reason = why_not_run(toml)
        plan = None if reason else Plan(folder, toml)
    except (OSError, UnicodeDecodeError, tomllib.TOMLDecodeError, KeyError, TypeError, ValueError) as error:
        return name, "not run", "test.toml: %s" % error
    if reason:
        return name, "not run", reason
    needs = plan.cannot_give(engine)
    if needs:
        return name, "not run", "needs what the runner cannot give: " + needs
    problems, notes = [], []
    for run, (version, outputs) in enumerate(plan.plays(engine)):
        with tempfile.TemporaryDirectory() as out, WebGlDisplay() if engine == "ruffle" else contextlib.nullcontext() as display:
            environment = display.environment if display else None
            try:
                done = subprocess.run(command_for(plan, tools, engine, out, environment is not None, version),
                                      capture_output=True, timeout=timeout, env=environment)
            except subprocess.TimeoutExpired:
                return name, "hung", "no end after %d s" % timeout
            err = done.stderr.decode("utf-8", "replace").strip().replace("\n", " | ")
            if done.returncode == 1:
                return name, "refused", err
            if done.returncode < 0:
                return name, "crashed", "signal %d %s" % (-done.returncode, err)
            if done.returncode != 0:
                return name, "crashed", "exit %d %s" % (done.returncode, err)
            differences, remarks = compare_traces(plan, outputs, engine, done.stdout.decode("utf-8", "replace"))
            problems += differences
            notes += remarks
            # The pictures do not depend on the subtest: the first run's are compared.
            if run == 0:
                problems += compare_pictures(plan, tools[1], out)
    notes += ["picture %s: Ruffle marks it a known failure, not compared" % image for image in plan.skipped_images]
    if plan.known_failure:
        notes.append("Ruffle marks the test a known failure")
    detail = "; ".join(problems + notes)
    return name, "failed" if problems else "passed", detail


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--swfframes", required=True, help="the swfframes program")
    parser.add_argument("--pngdiff", help="the picture comparer (default: pngdiff beside swfframes)")
    parser.add_argument("--engine", choices=["native", "ruffle"], default="native")
    parser.add_argument("--suite", default=default_suite(), help="the folder of test folders")
    parser.add_argument("--timeout", type=int, help="seconds per test (default 30 native, 180 ruffle)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--summary-only", action="store_true", help="print the figures without the rows")
    parser.add_argument("--keep", help="a file of the tests that must pass, one folder name a line")
    parser.add_argument("tests", nargs="*", help="folder names to run (default: all)")
    options = parser.parse_args()

    if not os.path.isdir(options.suite):
        print("conformance: no suite at %s, nothing run" % options.suite)
        return SKIPPED
    if tomllib is None:
        print("conformance: this Python has no tomllib (3.11 or later needed), nothing run")
        return SKIPPED
    timeout = options.timeout or (30 if options.engine == "native" else 180)
    names = options.tests or sorted(
        entry for entry in os.listdir(options.suite) if os.path.isfile(os.path.join(options.suite, entry, "test.toml")))
    folders = [os.path.join(options.suite, name) for name in names]
    pngdiff = options.pngdiff or os.path.join(os.path.dirname(os.path.abspath(options.swfframes)), "pngdiff")
    tools = (options.swfframes, pngdiff)

    counts = {}
    outcomes = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for name, status, detail in pool.map(lambda f: run_test(tools, options.engine, timeout, f), folders):
            counts[status] = counts.get(status, 0) + 1
            outcomes[name] = (status, detail)
            if not options.summary_only:
                print("%s\t%s\t%s" % (name, status, detail), flush=True)
    order = ["passed", "failed", "refused", "crashed", "hung", "not run"]
    figures = ", ".join("%s %d" % (status, counts.get(status, 0)) for status in order)
    drawn = ""
    if options.engine == "ruffle":
        drawn = " (pictures by Ruffle's %s renderer)" % ("WebGL" if all(shutil.which(tool) for tool in DISPLAY_TOOLS) else "canvas: no Xvfb, openbox and xprop for WebGL")
    print("conformance (%s): %d tests: %s%s" % (options.engine, len(folders), figures, drawn))
    return check_kept(options.keep, outcomes) if options.keep else 0


def check_kept(path, outcomes):
    """Fails naming every kept test that no longer passes; names the passing ones the list lacks, so
    that it can grow with the engine."""
    with open(path, encoding="utf-8") as file:
        kept = {line.strip() for line in file if line.strip() and not line.startswith("#")}
    lost = sorted(name for name in kept if name in outcomes and outcomes[name][0] != "passed")
    for name in lost:
        status, detail = outcomes[name]
        print("conformance: %s passed before and is now %s: %s" % (name, status, detail))
    gained = sorted(name for name, (status, _) in outcomes.items() if status == "passed" and name not in kept)
    if gained:
        print("conformance: passing now and not yet kept in %s: %s" % (path, " ".join(gained)))
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
