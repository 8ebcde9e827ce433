#!/usr/bin/env python3
"""Starts the launcher and reads its window as a screen reader does, through AT-SPI: the page tabs,
the sections with their state, and every link with its name and action. Runs inside a D-Bus
session with the accessibility bus, on the X server that run-with-window-manager.sh provides.
Usage: atspi-tree.py LAUNCHER"""

import os
import subprocess
import sys
import time

SKIPPED = 77
TITLE = "Demostración y curso en videos"
EXPECTED = {"page tab": 6, "expandable section": 11, "link": 106}

try:
    import pyatspi
except ImportError:
    print("python3-pyatspi is not installed")
    sys.exit(SKIPPED)


def launcher_application(pid, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.get_process_id() == pid and application.childCount > 0:
                return application
        time.sleep(0.2)
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def walk(node, found, problems):
    role = node.getRole()
    state = node.getState()
    if role == pyatspi.ROLE_PAGE_TAB:
        found["page tab"] += 1
        if not node.name:
            problems.append("a page tab without a name")
    elif role == pyatspi.ROLE_PUSH_BUTTON and state.contains(pyatspi.STATE_EXPANDABLE):
        found["expandable section"] += 1
        if not node.name or not actions(node):
            problems.append(f"section {node.name!r} without a name or an action")
    elif role == pyatspi.ROLE_LINK:
        found["link"] += 1
        if not node.name or not actions(node):
            problems.append(f"link {node.name!r} without a name or an action")
    elif role == pyatspi.ROLE_FRAME:
        found["frames"].append(node.name)
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, found, problems)


def main():
    launcher = sys.argv[1]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([launcher], cwd=os.path.dirname(launcher), env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        application = launcher_application(process.pid, 30)
        if application is None:
            print("FAIL: the launcher never appeared on the accessibility bus")
            return 1
        found = {"page tab": 0, "expandable section": 0, "link": 0, "frames": []}
        problems = []
        walk(application, found, problems)
        for what, count in EXPECTED.items():
            if found[what] != count:
                problems.append(f"{found[what]} {what}s, not {count}")
        if TITLE not in found["frames"]:
            problems.append(f"no frame named {TITLE!r} (frames: {found['frames']})")
        for problem in problems:
            print("FAIL: " + problem)
        print(f"{found['page tab']} page tabs, {found['expandable section']} sections, {found['link']} links")
        return 1 if problems else 0
    finally:
        process.terminate()
        process.wait(10)


if __name__ == "__main__":
    sys.exit(main())
