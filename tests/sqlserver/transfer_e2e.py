#!/usr/bin/env python3
"""The whole transfer over the SQL Server path, checked against the embedded engine.

    transfer_e2e.py --demo tarvel-demo --transfer tarvel-transfer --compare compare-databases.py
                    [--freetds-library FILE] [--keep DIR]

Runs under scripts/with-tds-stand-in.sh (TARVEL_TDS_PORT, TARVEL_TDS_DIR,
TARVEL_TDS_LOG). Writes the demo databases twice, once into a folder of its
own and once into the stand-in's folder, and runs tarvel-transfer on each: on
the first through a settings file with the embedded engine (sqlite:DIR), on
the second through one whose servers are "127.0.0.1,PORT" and whose [ODBC]
Driver is FreeTDS. Then:

- both runs print the same log lines, and the embedded run wrote invoices
  (so that the comparison is not one of two empty runs);
- every row of every table of both databases is the same, value and storage
  class (compare-databases.py);
- the stand-in received exactly the statements the program traced, in the
  same order, each text unchanged but for :name becoming @P1, @P2, ... (the
  ODBC ? markers as FreeTDS sends them), and none of them failed.

Exit status 0 passed, 1 failed, 77 skipped (no stand-in or no FreeTDS; under
CI, where everything is installed, that is a failure, 1).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ENCODING = "cp1254"  # the settings file's code page
WRITTEN = re.compile(r"^Toplam:\d+ Kayıt: (\d+)$", re.M)


class Failed(Exception):
    pass


def run(cmd, **kw):
    p = subprocess.run(cmd, capture_output=True, encoding="utf-8", errors="replace", **kw)
    if p.returncode != 0:
        raise Failed("%s exited with %d\n--- stdout\n%s--- stderr\n%s"
                     % (" ".join(cmd), p.returncode, p.stdout, p.stderr))
    return p.stdout


def freetds_driver(library):
    """The driver text for [ODBC] Driver: the registered name, else the library file."""
    if shutil.which("odbcinst"):
        p = subprocess.run(["odbcinst", "-q", "-d", "-n", "FreeTDS"], capture_output=True, text=True)
        if p.returncode == 0 and "[FreeTDS]" in p.stdout:
            return "FreeTDS"
    if library and os.path.isfile(library):
        return library
    return None


def point_settings_at_server(path, server, driver):
    """Rewrites a settings file (Windows-1254, CR LF) so that both servers are
    `server` through `driver`. The passwords get a text, since the program asks
    the credential store for empty ones."""
    with open(path, "rb") as f:
        lines = f.read().decode(ENCODING).split("\r\n")
    section = ""
    out = []
    for line in lines:
        m = re.match(r"^\[(.*)\]$", line)
        if m:
            section = m.group(1).upper()
        key = line.split("=", 1)[0].upper() if "=" in line else ""
        if section in ("MSSQL", "LOGO") and key == "SUNUCU":
            line = "Sunucu=" + server
        elif (section, key) in (("MSSQL", "PASSWORD"), ("ETASQL", "PAROLA"), ("LOGO", "PAROLA")):
            line = line.split("=", 1)[0] + "=x"
        elif section == "ODBC":
            raise Failed("the demo settings file already has an [ODBC] section")
        out.append(line)
    while out and out[-1] == "":
        out.pop()
    out += ["[ODBC]", "Driver=" + driver, ""]
    with open(path, "wb") as f:
        f.write("\r\n".join(out).encode(ENCODING))


def wire_text(sql):
    """The statement as it reaches the server: every :name outside quotes,
    brackets and comments becomes @P1, @P2, ... in order. Returns the text and
    the number of parameters."""
    out = []
    n = 0
    i = 0
    size = len(sql)
    while i < size:
        c = sql[i]
        nxt = sql[i + 1] if i + 1 < size else ""
        end = i + 1
        if c in "'\"[":
            close = "]" if c == "[" else c
            while end < size:
                if sql[end] == close:
                    if end + 1 < size and sql[end + 1] == close:
                        end += 2
                        continue
                    end += 1
                    break
                end += 1
        elif c == "-" and nxt == "-":
            end = sql.find("\n", i)
            end = size if end < 0 else end
        elif c == "/" and nxt == "*":
            depth, end = 1, i + 2
            while end < size and depth > 0:
                if sql.startswith("/*", end):
                    depth, end = depth + 1, end + 2
                elif sql.startswith("*/", end):
                    depth, end = depth - 1, end + 2
                else:
                    end += 1
        elif c == ":" and (nxt.isalpha() or nxt == "_") and (i == 0 or sql[i - 1] != ":"):
            end = i + 2
            while end < size and (sql[end].isalnum() or sql[end] == "_"):
                end += 1
            n += 1
            out.append("@P%d" % n)
            i = end
            continue
        out.append(sql[i:end])
        i = end
    return "".join(out), n


def traced_statements(path):
    """Statements of a --trace-sql file with their parameter counts."""
    statements = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("\t"):
                statements[-1][1] += 1
            elif line:
                statements.append([line, 0])
    return statements


def one_line(sql):
    # The trace writes each CR and LF of a statement as a blank.
    return sql.replace("\r", " ").replace("\n", " ")


def check_requests(trace_path, log_path):
    """Compares the traced statements with what the stand-in logged."""
    problems = []
    requests = []
    logins = []
    with open(log_path, encoding="utf-8") as f:
        for line in f:
            entry = json.loads(line)
            if entry["kind"] in ("batch", "rpc"):
                requests.append(entry)
            elif entry["kind"] == "login":
                logins.append(entry)
    for entry in logins:
        if entry.get("outcome"):
            problems.append("login to %s failed: %s" % (entry.get("database_requested"), entry["outcome"]))
    wanted = {"ETA_DEMO_2024", "LOGO"}
    if {e.get("database_requested") for e in logins} != wanted:
        problems.append("logins asked for %s, not %s"
                        % (sorted(e.get("database_requested") for e in logins), sorted(wanted)))

    statements = traced_statements(trace_path)
    if len(statements) != len(requests):
        problems.append("%d statements traced, %d requests reached the stand-in" % (len(statements), len(requests)))
    for k, ((sql, nparams), entry) in enumerate(zip(statements, requests), 1):
        expected, markers = wire_text(sql)
        received = one_line(entry.get("sql") or "")
        if markers != nparams:
            problems.append("statement %d: %d markers for %d parameters: %s" % (k, markers, nparams, sql))
        if received != expected:
            problems.append("statement %d differs\n  sent:     %s\n  received: %s" % (k, expected, received))
            break
        kind = "rpc" if nparams else "batch"
        if entry["kind"] != kind:
            problems.append("statement %d came as %s, not %s: %s" % (k, entry["kind"], kind, sql))
        if kind == "rpc" and len(entry.get("params", [])) != nparams + 2:  # text, declaration, values
            problems.append("statement %d: %d values sent for %d parameters"
                            % (k, len(entry.get("params", [])) - 2, nparams))
        for outcome in entry.get("outcome") or []:
            if "error" in outcome:
                problems.append("statement %d failed on the stand-in: %s %s\n  %s"
                                % (k, outcome["error"], outcome.get("message"), received))
    return problems, requests


def written(output):
    m = WRITTEN.search(output)
    return int(m.group(1)) if m else 0


def missing(what):
    """Exit status for a missing prerequisite: skipped, or failed under CI."""
    if os.environ.get("CI"):
        print("FAIL: missing under CI, where everything is installed: " + what)
        return 1
    print("SKIP: missing: " + what)
    return SKIP


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--demo", required=True)
    ap.add_argument("--transfer", required=True)
    ap.add_argument("--compare", required=True)
    ap.add_argument("--freetds-library", default="")
    ap.add_argument("--keep", help="leave the files of both runs in this folder")
    args = ap.parse_args()

    port = os.environ.get("TARVEL_TDS_PORT")
    served = os.environ.get("TARVEL_TDS_DIR")
    log = os.environ.get("TARVEL_TDS_LOG")
    if not (port and served and log):
        return missing("the TDS stand-in (started by scripts/with-tds-stand-in.sh)")
    driver = freetds_driver(args.freetds_library)
    if not driver:
        return missing("the FreeTDS ODBC driver (package tdsodbc, registered by scripts/odbc-drivers.sh)")

    work = args.keep or tempfile.mkdtemp(prefix="tarvel-e2e.")
    os.makedirs(work, exist_ok=True)
    try:
        embedded = os.path.join(work, "embedded")
        settings_dir = os.path.join(work, "server")
        os.makedirs(embedded, exist_ok=True)
        os.makedirs(settings_dir, exist_ok=True)
        embedded_ini = os.path.join(embedded, "tarvel.INI")
        server_ini = os.path.join(settings_dir, "tarvel.INI")

        run([args.demo, "--dir", embedded, "--settings", embedded_ini, "--force"])
        run([args.demo, "--dir", served, "--settings", server_ini, "--force"])
        point_settings_at_server(server_ini, "127.0.0.1," + port, driver)

        embedded_trace = os.path.join(work, "embedded.trace")
        server_trace = os.path.join(work, "server.trace")
        log_start = os.path.getsize(log) if os.path.exists(log) else 0
        embedded_out = run([args.transfer, "--settings", embedded_ini, "--trace-sql", embedded_trace])
        server_out = run([args.transfer, "--settings", server_ini, "--trace-sql", server_trace])
        this_run = os.path.join(work, "requests.jsonl")
        with open(log, "rb") as f, open(this_run, "wb") as g:
            f.seek(log_start)
            g.write(f.read())

        differences = []
        if written(embedded_out) == 0:
            differences.append("the embedded run wrote no invoice:\n" + embedded_out)
        # Each run names its own report (beside its own settings file) last.
        def without_report(out):
            return "".join(l for l in out.splitlines(True) if not l.startswith("Aktarım raporu: "))

        if without_report(embedded_out) != without_report(server_out):
            differences.append("the two runs printed different lines:\n--- embedded\n%s--- SQL Server path\n%s"
                               % (embedded_out, server_out))
        p = subprocess.run([sys.executable, args.compare, embedded, served], capture_output=True, encoding="utf-8",
                           errors="replace")
        if p.returncode != 0:
            differences.append("the databases differ:\n" + p.stdout + p.stderr)
        # What was sent must arrive unchanged whatever the stand-in then does with it.
        problems, requests = check_requests(server_trace, this_run)

        print(server_out, end="")
        print("%d statements reached the stand-in" % len(requests))
        for text in problems + differences:
            print("FAIL: " + text)
        if problems or differences:
            return 1
        print("The SQL Server path wrote the same rows as the embedded engine.")
        return 0
    except Failed as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
