#!/usr/bin/env python3
"""Plays each test folder of the conformance suite with swfframes --trace and compares the trace log
with the folder's output.txt. Prints one row per test and a summary. With --keep, the run fails when a
test on that list does not pass; otherwise the exit code says only whether the run itself worked."""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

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


def why_not_run(folder, toml):
    """The reason this runner leaves the test out, or None."""
    if "image_comparisons" in toml:
        return "image comparison"
    if os.path.exists(os.path.join(folder, "input.json")):
        return "input events"
    if "subtests" in toml:
        return "subtests"
    if toml.get("log_fetch"):
        return "fetch log"
    if not os.path.exists(os.path.join(folder, "output.txt")):
        return "no output.txt"
    if "num_frames" not in toml and "num_ticks" not in toml:
        return "no frame count"
    return None


def numbers_close(expected, actual, epsilon):
    """True when the lines differ only in numbers, each within epsilon."""
    if NUMBER.sub("#", expected) != NUMBER.sub("#", actual):
        return False
    pairs = zip(NUMBER.findall(expected), NUMBER.findall(actual))
    return all(abs(float(e) - float(a)) <= epsilon for e, a in pairs)


def lines_match(expected, actual, approximations):
    if expected == actual:
        return True
    if approximations is None:
        return False
    epsilon = approximations.get("epsilon", sys.float_info.epsilon)
    if approximations.get("bare_numbers"):
        return numbers_close(expected, actual, epsilon)
    patterns = [re.compile(p) for p in approximations.get("number_patterns", [])]
    # Numbers are compared within epsilon on the lines a pattern picks out, the rest of the line exactly.
    if any(p.search(expected) and p.search(actual) for p in patterns):
        return numbers_close(expected, actual, epsilon)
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


def run_test(swfframes, engine, timeout, folder):
    name = os.path.basename(folder)
    try:
        toml = read_toml(os.path.join(folder, "test.toml"))
    except (OSError, UnicodeDecodeError, tomllib.TOMLDecodeError) as error:
        return name, "not run", "test.toml: %s" % error
    reason = why_not_run(folder, toml)
    if reason:
        return name, "not run", "not run by the runner: " + reason
    frames = int(toml.get("num_frames", toml.get("num_ticks", 1)))
    with open(os.path.join(folder, "output.txt"), "rb") as file:
        expected = file.read().decode("utf-8", "replace")
    with tempfile.TemporaryDirectory() as out:
        command = [swfframes, "--trace", "--engine", engine, os.path.join(folder, "test.swf"), out, str(frames)]
        try:
            done = subprocess.run(command, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return name, "hung", "no end after %d s" % timeout
    err = done.stderr.decode("utf-8", "replace").strip().replace("\n", " | ")
    if done.returncode == 1:
        return name, "refused", err
    if done.returncode < 0:
        return name, "crashed", "signal %d %s" % (-done.returncode, err)
    if done.returncode != 0:
        return name, "crashed", "exit %d %s" % (done.returncode, err)
    difference = first_difference(expected, done.stdout.decode("utf-8", "replace"), toml.get("approximations"))
    if difference:
        return name, "failed", difference
    return name, "passed", ""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--swfframes", required=True, help="the swfframes program")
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

    counts = {}
    outcomes = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for name, status, detail in pool.map(lambda f: run_test(options.swfframes, options.engine, timeout, f), folders):
            counts[status] = counts.get(status, 0) + 1
            outcomes[name] = (status, detail)
            if not options.summary_only:
                print("%s\t%s\t%s" % (name, status, detail), flush=True)
    order = ["passed", "failed", "refused", "crashed", "hung", "not run"]
    figures = ", ".join("%s %d" % (status, counts.get(status, 0)) for status in order)
    print("conformance (%s): %d tests: %s" % (options.engine, len(folders), figures))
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
