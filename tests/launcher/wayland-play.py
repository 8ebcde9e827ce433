#!/usr/bin/env python3
"""Plays a lesson with our engine and one with Ruffle from the launcher in a Wayland session
(run-with-weston.sh), as a user of a Wayland desktop would. The links are followed through AT-SPI,
as a screen reader follows them: Debian's Xwayland under a headless Weston does not survive input
from XTEST. Checks that the launcher picked Xwayland, that each player window appears and its movie
plays, and which engine played it. Runs inside with-accessibility-bus.sh.
Usage: wayland-play.py COURSE_FOLDER"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
TIMEOUT = 30
ENGINE_NAME = "Reproductor de videos de zafrel9demo"
LESSONS = [
    # (the link's caption, the movie it plays, the engine process that should play it)
    ("Introducción al curso en videos", None, "zafrel-motor"),
    ("Demo 1: Breve explicación del Zafrel", "Demo Zafrel_Breve explicacion.swf", "zafrel-motorweb"),
]

try:
    import pyatspi
except ImportError:
    print("python3-pyatspi is not installed")
    sys.exit(SKIPPED)
for tool in ("xdotool", "import", "compare"):
    if shutil.which(tool) is None:
        print(f"{tool} is not installed")
        sys.exit(SKIPPED)


def as_actionscript3(path):
    """Rewrites an uncompressed SWF 6 movie as an ActionScript 3 one with the same timeline: our
    engine leaves such a movie to Ruffle, which plays its frames."""
    with open(path, "rb") as movie:
        data = movie.read()
    if data[:3] != b"FWS":
        raise SystemExit(f"FAIL: {path} is not an uncompressed movie")
    body = data[8:]
    rect_bytes = (5 + 4 * (body[0] >> 3) + 7) // 8
    header, tags = body[: rect_bytes + 4], body[rect_bytes + 4 :]
    file_attributes = struct.pack("<HI", (69 << 6) | 4, 0x08)
    rewritten = header + file_attributes + tags
    with open(path, "wb") as movie:
        movie.write(b"FWS" + bytes([9]) + struct.pack("<I", 8 + len(rewritten)) + rewritten)


def wait_for(what, seconds=TIMEOUT):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def accessible_application(pid, seconds=TIMEOUT):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.get_process_id() == pid and application.childCount > 0:
                return application
        return None

    return wait_for(find, seconds)


def frame_names(application):
    return [application.getChildAtIndex(index).name for index in range(application.childCount)
            if application.getChildAtIndex(index) is not None]


def link_named(node, caption):
    if node.getRole() == pyatspi.ROLE_LINK and node.name == caption:
        return node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        found = link_named(child, caption) if child is not None else None
        if found is not None:
            return found
    return None


def x_window(title):
    search = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
    return search.stdout.split()[0] if search.stdout.split() else None


def picture(window, path):
    return subprocess.run(["import", "-window", window, path], capture_output=True).returncode == 0


def pixels_changed(first, second):
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        return 0


def descendants(pid):
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    found = []
    for child in children:
        found.append(int(child))
        found.extend(descendants(int(child)))
    return found


def program_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def play(launcher, caption, engine, work):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    environment.pop("QT_QPA_PLATFORM", None)
    process = subprocess.Popen([launcher], cwd=os.path.dirname(launcher), env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        application = accessible_application(process.pid)
        if application is None:
            return "the launcher never appeared on the accessibility bus"
        # The launcher embeds the engine's window through X11, so on Wayland it runs on Xwayland.
        if wait_for(lambda: x_window("Demostración y curso en videos")) is None:
            return "the menu is not an Xwayland window"
        link = link_named(application, caption)
        if link is None:
            return f"no link named {caption!r}"
        link.queryAction().doAction(0)
        player = wait_for(lambda: x_window(f'Zafrel - Reproduciendo video "{caption}"'))
        if player is None:
            return f"no player window for {caption!r}"
        # A movie that plays changes its picture again and again; the first change alone could be
        # its first frame replacing the empty window.
        shots = [os.path.join(work, f"{index}.png") for index in range(3)]
        if not picture(player, shots[0]):
            return f"the player window of {caption!r} cannot be read"
        for before, after in zip(shots, shots[1:]):
            if wait_for(lambda: picture(player, after) and pixels_changed(before, after) > 100, 15) is None:
                return f"the movie of {caption!r} does not play"
        engines = {program_name(pid): pid for pid in descendants(process.pid)}
        if engine not in engines:
            return f"{caption!r} was not played by {engine} (processes: {sorted(engines)})"
        # A screen reader lists the web engine's process beside the launcher: by a Spanish name.
        if engine == "zafrel-motorweb":
            accessible = accessible_application(engines[engine], 10)
            frames = frame_names(accessible) if accessible is not None else []
            if accessible is None or accessible.name != ENGINE_NAME or set(frames) != {ENGINE_NAME}:
                name = accessible.name if accessible is not None else None
                return f"the web engine's process reads as {name!r} with frames {frames}, not {ENGINE_NAME!r}"
        return None
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()


def main():
    source = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        course = os.path.join(work, "curso")
        shutil.copytree(source, course, symlinks=True)
        for _, movie, _ in LESSONS:
            if movie is not None:
                as_actionscript3(os.path.join(course, movie))
        launcher = os.path.join(course, "zafrel9demo")
        for caption, _, engine in LESSONS:
            problem = play(launcher, caption, engine, work)
            if problem is not None:
                print(f"FAIL: {problem}")
                return 1
            print(f"ok: {caption!r} plays under Wayland with {engine}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
