#!/usr/bin/env python3
"""Checks a run report against the target it was written for, at any moment:
after a normal run, a failed one or a run whose process was killed.

  check-report.py --eta ETA.sqlite --report REPORT.csv --headers-before N

Checked:

- the file is UTF-8 with a byte-order mark, ';'-separated, every record with
  as many fields as the column titles;
- every record "Yazıldı" names a header of the target with that document
  number and those FATFIS, STKFIS and CARFIS numbers;
- the headers the run added (now less N) are the "Yazıldı" records, or one
  more: the process can be killed after an invoice's commit and before its
  record is written, never the other way round.

A report without its end block (the run never ended) passes when its records
hold. Prints one summary line; exit status 0 when everything holds, 1 otherwise.
"""

import argparse
import csv
import io
import sqlite3
import sys

TITLES = ["Fiş No", "Tarih", "LOGO Cari Kodu", "Cari Ünvanı", "ETA Cari Kodu", "Sonuç", "Açıklama",
          "FATFIS Ref. No", "STKFIS Ref. No", "CARFIS Ref. No", "Genel Toplam", "Net Toplam", "KDV",
          "İndirimli Toplam"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--eta", required=True)
    ap.add_argument("--report", required=True)
    ap.add_argument("--headers-before", type=int, required=True)
    a = ap.parse_args()

    with open(a.report, "rb") as f:
        data = f.read()
    if not data.startswith(b"\xef\xbb\xbf"):
        print("report: no byte-order mark")
        return 1
    records = list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline=""), delimiter=";"))
    faults = [f"record {i + 1} has {len(r)} fields" for i, r in enumerate(records) if len(r) != len(TITLES)]
    if TITLES not in records:
        print("report: no column titles")
        return 1
    start = records.index(TITLES) + 1
    invoices = []
    for r in records[start:]:
        if not r or not r[0]:
            break
        invoices.append(r)
    ended = any(r and r[0] == "Bitiş" for r in records[start:])

    db = sqlite3.connect(a.eta)
    written = [r for r in invoices if r[5] == "Yazıldı"]
    for r in written:
        row = db.execute("SELECT FATFISREFNO,FATFISSTKREFNO,FATFISCARREFNO FROM FATFIS WHERE FATFISEVRAKNO1=?",
                         (r[0],)).fetchall()
        if [tuple(str(v) for v in x) for x in row] != [tuple(r[7:10])]:
            faults.append(f"{r[0]}: report {'/'.join(r[7:10])}, target {row}")
    added = db.execute("SELECT COUNT(*) FROM FATFIS").fetchone()[0] - a.headers_before
    if added - len(written) not in (0, 1):
        faults.append(f"{added} headers added, {len(written)} records 'Yazıldı'")
    if faults:
        print("report: " + "; ".join(faults[:20]))
        return 1
    print(f"report: {len(invoices)} records, {len(written)} written and true to the target, "
          f"{added - len(written)} committed after the last record, {'ended' if ended else 'no end block'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
