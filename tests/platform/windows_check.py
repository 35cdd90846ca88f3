#!/usr/bin/env python3
"""Windows compile check without a Windows Qt.

Every source file under src/ is compiled for Windows with MinGW-w64
(-fsyntax-only -Werror) against Debian's Qt 6 headers and Qt's win32-g++
mkspec, with the defines and project include folders of its Linux compile
command (compile_commands.json of the build). The few C libraries that have no
MinGW headers here come from a small folder: our own declaration headers for
libxlsxwriter and qtkeychain, the system's own sqlite3.h and zint.h (plain
portable C) through links.

Then every ODBC function the data layer's objects import is looked up in
MinGW's libodbc32.a, the import library a Windows build links against.

Exit status: 0 all passed, 1 a file failed or a function is missing,
77 (skipped) when the cross compiler is not installed; with CI set a missing
compiler is a failure.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
SKIP = 77


def missing(what):
    if os.environ.get("CI"):
        print(f"windows check: {what} is missing (CI is set: install it with scripts/install-deps.sh)")
        return 1
    print(f"windows check: skipped, {what} is missing (scripts/install-deps.sh installs it)")
    return SKIP


def windows_flags(command, source_root, build_root, win_mkspec):
    """The defines and include folders of a Linux compile command, with the
    linux mkspec replaced by win32-g++ and non-Qt system folders left out."""
    args = shlex.split(command)
    out = []
    i = 0
    while i < len(args):
        a = args[i]
        value = None
        if a in ("-I", "-isystem", "-D") and i + 1 < len(args):
            value = args[i + 1]
            i += 1
        elif a.startswith("-I") or a.startswith("-D"):
            value = a[2:]
            a = a[:2]
        i += 1
        if value is None:
            continue
        if a == "-D":
            if value != "QT_DBUS_LIB":  # no D-Bus on Windows
                out.append("-D" + value)
        elif a == "-I":
            if value.startswith(str(source_root)) or value.startswith(str(build_root)):
                out.append("-I" + value)
        elif "/mkspecs/" in value:
            out += ["-isystem", str(win_mkspec)]
        elif "qt6" in value.lower() and "/QtDBus" not in value:
            out += ["-isystem", value]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source-root", required=True)
    ap.add_argument("--build-root", required=True)
    ap.add_argument("--sqlite3-include", required=True)
    ap.add_argument("--zint-include", required=True)
    ap.add_argument("--db-objects", required=True, help="folder of the data layer's object files")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("files", nargs="*", help="only these sources (default: every .cpp under src/)")
    opts = ap.parse_args()

    cxx = shutil.which("x86_64-w64-mingw32-g++-posix") or shutil.which("x86_64-w64-mingw32-g++")
    nm = shutil.which("x86_64-w64-mingw32-nm")
    if not cxx or not nm:
        return missing("the MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix)")
    sysroot = subprocess.run([cxx, "-print-sysroot"], capture_output=True, text=True).stdout.strip()
    odbc32 = None
    for base in filter(None, [sysroot, "/usr"]):
        p = pathlib.Path(base) / "x86_64-w64-mingw32" / "lib" / "libodbc32.a"
        if p.is_file():
            odbc32 = p
            break
    if odbc32 is None:
        return missing("MinGW's libodbc32.a (mingw-w64-x86-64-dev)")

    source_root = pathlib.Path(opts.source_root).resolve()
    build_root = pathlib.Path(opts.build_root).resolve()
    commands = {}
    for entry in json.load(open(build_root / "compile_commands.json")):
        commands[str(pathlib.Path(entry["directory"], entry["file"]).resolve())] = entry["command"]

    qmake_mkspecs = None
    for cmd in commands.values():
        for a in shlex.split(cmd):
            if "/mkspecs/" in a:
                qmake_mkspecs = pathlib.Path(a).parent
                break
        if qmake_mkspecs:
            break
    win_mkspec = qmake_mkspecs / "win32-g++" if qmake_mkspecs else None
    if not win_mkspec or not (win_mkspec / "qplatformdefs.h").is_file():
        return missing("Qt's win32-g++ mkspec")

    sources = [pathlib.Path(f).resolve() for f in opts.files] or sorted((source_root / "src").rglob("*.cpp"))
    failures = []
    with tempfile.TemporaryDirectory(prefix="tarvel-win-") as tmp:
        # sqlite3.h and zint.h are plain C without platform parts: the
        # system's own headers, linked into a folder of their own so that no
        # other Linux header is reachable.
        links = pathlib.Path(tmp)
        for name, folder in (("sqlite3.h", opts.sqlite3_include), ("zint.h", opts.zint_include)):
            target = pathlib.Path(folder) / name
            if not target.is_file():
                return missing(str(target))
            (links / name).symlink_to(target)
        base = [cxx, "-std=c++20", "-fsyntax-only", "-Werror", "-Wall", "-Wextra", "-mthreads",
                "-DUNICODE", "-D_UNICODE", "-DWIN32", "-DMINGW_HAS_SECURE_API=1",
                "-I" + str(HERE / "include"), "-I" + str(links)]

        def check(src):
            cmd = commands.get(str(src))
            if cmd is None:
                return src, f"{src}: not in the build's compile_commands.json (not built on Linux?)"
            flags = windows_flags(cmd, source_root, build_root, win_mkspec)
            r = subprocess.run(base + flags + [str(src)], capture_output=True, text=True)
            return src, (r.stdout + r.stderr) if r.returncode else None

        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
            for src, error in pool.map(check, sources):
                rel = src.relative_to(source_root) if src.is_relative_to(source_root) else src
                if error:
                    failures.append(str(rel))
                    print(f"FAIL {rel}\n{error}")
        print(f"windows check: {len(sources) - len(failures)} of {len(sources)} sources compile for Windows "
              f"({time.monotonic() - start:.0f} s)")

    # ODBC functions the data layer imports, by its objects' undefined symbols.
    objects = sorted(pathlib.Path(opts.db_objects).rglob("*.o"))
    if not objects:
        print(f"windows check: no object files in {opts.db_objects}")
        return 1
    undefined = set()
    for o in objects:
        r = subprocess.run(["nm", "-u", "--format=just-symbols", str(o)], capture_output=True, text=True, check=True)
        undefined |= {s for s in r.stdout.split() if s.startswith("SQL") and s[3:4].isupper()}
    r = subprocess.run([nm, "--defined-only", "--format=just-symbols", str(odbc32)], capture_output=True, text=True,
                       check=True)
    exported = set(r.stdout.split())
    absent = sorted(s for s in undefined if s not in exported)
    if not undefined:
        print("windows check: the data layer imports no ODBC function (objects not built?)")
        return 1
    for s in absent:
        print(f"FAIL {s} is imported by the ODBC backend but not exported by {odbc32.name}")
    print(f"windows check: {len(undefined) - len(absent)} of {len(undefined)} ODBC functions found in {odbc32.name}")
    return 1 if failures or absent else 0


if __name__ == "__main__":
    sys.exit(main())
