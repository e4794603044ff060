#!/usr/bin/env python3
"""Compiles every unit of a configured build that the build itself has not
compiled, each on its own and for syntax only, with the build's own command
line (its definitions, include folders and precompiled header).

    check_units.py <build folder> [jobs]
    check_units.py --prerequisites <build folder>

Used on a build of the default configuration (no unity batches): together
with the targets built for real, it shows that every file includes what it
uses. The generated headers and the precompiled headers are built first
(--prerequisites names them, so that a build can make them beside its own
targets). Units of the framework and of the fetched sources are left to the
build. A unit that several targets compile with the same command line is
compiled once."""

import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time


def ninja(build, *args, capture=True):
    return subprocess.run(["ninja", "-C", build, *args], check=True, text=True,
                          stdout=subprocess.PIPE if capture else None).stdout


def prerequisites(build):
    """The precompiled headers and the generated sources and headers."""
    wanted = []
    for line in ninja(build, "-t", "targets", "all").splitlines():
        name = line.split(":", 1)[0]
        if name.endswith("cmake_pch.hxx.gch"):
            wanted.append(name)
    for name in ninja(build, "-t", "targets", "rule", "CUSTOM_COMMAND").splitlines():
        if os.path.splitext(name)[1] in (".h", ".hpp", ".hxx", ".inc", ".c", ".cpp", ".cxx", ".cc"):
            wanted.append(name)
    return wanted


def syntax_command(entry):
    """The unit's compile command, made to stop after the checks."""
    args = shlex.split(entry["command"])
    # Leave out a launcher (cmake -E env ... ccache) before the compiler.
    for i, arg in enumerate(args):
        if os.path.basename(arg) == "ccache":
            args = args[i + 1:]
            break
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MT", "-MF"):
            skip = True
        elif arg == "-MD":
            pass
        elif arg == "-c":
            out.append("-fsyntax-only")
        else:
            out.append(arg)
    return out


def main():
    if sys.argv[1] == "--prerequisites":
        print("\n".join(prerequisites(os.path.abspath(sys.argv[2]))))
        return 0
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    foreign = (os.path.join(source, ".deps") + os.sep, "/usr/")

    ninja(build, "build.ninja", capture=False)   # brought up to date first
    ninja(build, "-j", str(jobs), *prerequisites(build), capture=False)

    units, seen = [], set()
    for entry in json.loads(ninja(build, "-t", "compdb")):
        path = os.path.join(entry["directory"], entry["file"])
        output = os.path.join(entry["directory"], entry["output"])
        if entry["output"].endswith(".gch") or path.startswith(foreign) or os.path.exists(output):
            continue
        command = syntax_command(entry)
        key = (entry["directory"], tuple(command))
        if "-fsyntax-only" in command and key not in seen:   # a compile, not another kind of step
            seen.add(key)
            units.append((entry["file"], entry["directory"], command, os.path.getsize(path)))
    # The largest first, so that the last to finish are short ones.
    units.sort(key=lambda unit: -unit[3])

    started = time.monotonic()

    def check(unit):
        name, directory, command, _ = unit
        done = subprocess.run(command, cwd=directory, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return name, done.returncode, done.stdout

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, code, text in pool.map(check, units):
            if code != 0:
                failed += 1
                print(f"check_units: {name} does not compile on its own:\n{text}", flush=True)

    print(f"check_units: {len(units) - failed} of {len(units)} units compile on their own "
          f"({time.monotonic() - started:.0f} s, {jobs} jobs)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
