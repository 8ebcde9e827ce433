#!/usr/bin/env python3
"""Installs the build with --prefix /usr into a staging folder, first the program alone, then every
component, and checks the layout a distribution expects: nothing in /usr itself, the course folder with
a link to the launcher in bin/, the engine process with the helpers, the developer's tool and the sample
movies only in their own components, and a desktop entry and metadata that the validators accept."""

import os
import shutil
import subprocess
import sys
import tempfile

PREFIX = "usr"
COURSE = "usr/lib/zafrel9demo"
HELPERS = "usr/libexec/zafrel9demo"
APP_ID = sys.argv[2] if len(sys.argv) > 2 else "zafrel9demo"
ICON_SIZES = ["16x16", "32x32", "48x48", "64x64", "128x128", "256x256", "scalable"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def install(build, stage, component=None):
    command = ["cmake", "--install", build, "--prefix", "/" + PREFIX]
    if component:
        command += ["--component", component]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, DESTDIR=stage))


def files_under(stage):
    return sorted(os.path.relpath(os.path.join(d, f), stage) for d, _, fs in os.walk(stage) for f in fs)


def validate(tool, arguments, path):
    if shutil.which(tool) is None:
        print(f"check-install: {tool} is not installed; {os.path.basename(path)} not validated")
        return
    done = subprocess.run([tool] + arguments + [path], capture_output=True, text=True)
    check(done.returncode == 0, f"{tool} rejects {path}:\n{done.stdout}{done.stderr}")


def check_program_alone(build):
    with tempfile.TemporaryDirectory() as stage:
        install(build, stage, "launcher")
        files = files_under(stage)
        check(not any(f.endswith(".swf") for f in files), "the program's component holds movies")
        check(not any(os.path.basename(f) == "swfframes" for f in files), "the program's component holds swfframes")
        check(os.path.isfile(os.path.join(stage, COURSE, "zafrel9demo")), "no launcher in the course folder")


def check_everything(build):
    with tempfile.TemporaryDirectory() as stage:
        install(build, stage)
        files = files_under(stage)
        loose = [f for f in os.listdir(os.path.join(stage, PREFIX)) if not os.path.isdir(os.path.join(stage, PREFIX, f))]
        check(not loose, f"files straight in /usr: {loose}")
        link = os.path.join(stage, PREFIX, "bin", "zafrel9demo")
        check(os.path.islink(link), "bin/zafrel9demo is not a link")
        check(os.path.realpath(link) == os.path.realpath(os.path.join(stage, COURSE, "zafrel9demo")),
              "bin/zafrel9demo does not lead to the course folder's launcher")
        for engine in ("zafrel-motor", "zafrel-motorweb"):
            check(os.access(os.path.join(stage, HELPERS, engine), os.X_OK), f"no {engine} in libexec")
            check(not os.path.exists(os.path.join(stage, COURSE, engine)), f"{engine} in the course folder")
        check(os.path.isdir(os.path.join(stage, COURSE, "ruffle")), "no engine files beside the launcher")
        check(os.path.isfile(os.path.join(stage, COURSE, "swfframes")), "no swfframes in the full install")
        check(any(f.startswith(COURSE) and f.endswith(".swf") for f in files), "no movies in the full install")
        for size in ICON_SIZES:
            check(os.path.isfile(os.path.join(stage, PREFIX, "share/icons/hicolor", size, "apps/zafrel9demo.svg")),
                  f"no {size} icon")
        desktop = os.path.join(stage, PREFIX, "share/applications", APP_ID + ".desktop")
        check(os.path.isfile(desktop), "no desktop entry")
        if os.path.isfile(desktop):
            text = open(desktop, encoding="utf-8").read()
            check('Exec="/usr/bin/zafrel9demo"' in text, "the desktop entry does not start bin/zafrel9demo")
            validate("desktop-file-validate", [], desktop)
        metainfo = os.path.join(stage, PREFIX, "share/metainfo", APP_ID + ".metainfo.xml")
        check(os.path.isfile(metainfo), "no AppStream metadata")
        if os.path.isfile(metainfo):
            validate("appstreamcli", ["validate", "--no-net"], metainfo)
        version = subprocess.run([link, "--version"], capture_output=True, text=True)
        check(version.returncode == 0 and version.stdout.strip(), "the installed launcher does not answer --version")


def main():
    build = sys.argv[1]
    check_program_alone(build)
    check_everything(build)
    for failure in failures:
        print("check-install: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
