#!/usr/bin/env python3
"""scripts/check-transfer.py reports each kind of damage a broken transfer
could leave: after one clean run on generated data it holds, and on a copy of
that state with one damage made it fails, naming the damage.

  check_transfer_damage.py BIN_DIR
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# name, database changed, statement, what the check must say
DAMAGE = [
    ("header without its lines", "ETA_DEMO_2024",
     "DELETE FROM FATHAR WHERE FATHARREFNO=(SELECT MAX(FATFISREFNO) FROM FATFIS)",
     "incomplete: B00000020: 0 FATHAR rows, expected 3"),
    ("orphan stock line", "ETA_DEMO_2024", "INSERT INTO STKHAR (STKHARREFNO) VALUES (99999)",
     "orphan: STKHAR rows with reference 99999 belong to no header"),
    ("marked invoice without header", "LOGO", "UPDATE LG_010_04_INVOICE SET SENDCNT=1 WHERE FICHENO='B00000001'",
     "missing: B00000001 is marked sent but has no header"),
    ("written invoice without mark", "LOGO", "UPDATE LG_010_04_INVOICE SET SENDCNT=0 WHERE FICHENO='B00000020'",
     "unmarked: invoices written but not marked: B00000020"),
]


def check(work, data):
    return subprocess.run(
        [sys.executable, os.path.join(ROOT, "scripts", "check-transfer.py"),
         "--logo", os.path.join(data, "LOGO.sqlite"), "--eta", os.path.join(data, "ETA_DEMO_2024.sqlite"),
         "--pristine-logo", os.path.join(work, "pristine-logo.sqlite"),
         "--pristine-eta", os.path.join(work, "pristine-eta.sqlite"), "--final"],
        capture_output=True, text=True)


def main():
    bin_dir = sys.argv[1]
    failed = False
    with tempfile.TemporaryDirectory() as work:
        data, ini = os.path.join(work, "data"), os.path.join(work, "t.INI")
        # 20 invoices of 3 lines; B00000001 has no ETA customer and stays unsent.
        subprocess.run([os.path.join(bin_dir, "tarvel-demo"), "--dir", data, "--settings", ini, "--invoices", "20",
                        "--lines", "3", "--months", "1", "--customers", "10", "--seed", "7", "--force"],
                       check=True, capture_output=True)
        shutil.copy(os.path.join(data, "LOGO.sqlite"), os.path.join(work, "pristine-logo.sqlite"))
        shutil.copy(os.path.join(data, "ETA_DEMO_2024.sqlite"), os.path.join(work, "pristine-eta.sqlite"))
        subprocess.run([os.path.join(bin_dir, "tarvel-transfer"), "--settings", ini, "--month", " 3-MART",
                        "--series", "B", "--count", "20", "--operator", "CHECK"], check=True, capture_output=True)
        clean = check(work, data)
        print("clean run: " + clean.stdout.strip())
        if clean.returncode != 0:
            return 1
        for name, db, sql, said in DAMAGE:
            damaged = os.path.join(work, "damaged")
            shutil.rmtree(damaged, ignore_errors=True)
            shutil.copytree(data, damaged)
            con = sqlite3.connect(os.path.join(damaged, db + ".sqlite"))
            con.execute(sql)
            con.commit()
            con.close()
            r = check(work, damaged)
            ok = r.returncode == 1 and said in r.stdout
            failed |= not ok
            print("%s: %s\n%s" % (name, "reported" if ok else "NOT REPORTED (wanted: %s)" % said, r.stdout))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
