#!/usr/bin/env python3
"""Checks what a transfer left in the embedded databases, at any moment: after
a normal run, after a failed one or after the process was killed.

  check-transfer.py --logo LOGO.sqlite --eta ETA.sqlite
                    --pristine-logo LOGO0.sqlite --pristine-eta ETA0.sqlite
                    [--firm 010] [--period 04] [--final]
                    [--reference ETA_REF.sqlite --started YYYY-MM-DD]

The pristine files are copies taken before the first run. Checked:

- every LOGO invoice marked sent by the runs has exactly one header in the
  target, with its stock voucher, its account voucher and movement, one line
  per source line and one stock movement line per line mapped to a stock card;
- no target row belongs to an unmarked invoice, except the rows of at most one
  invoice, complete, whose mark did not reach LOGO (the next run marks it
  without writing it again); with --final not even that one;
- no written row belongs to no header (half-written invoices);
- each customer's CARBORCTOP and CARBAKIYE equal the opening values plus the
  GROSSTOTAL of the invoices posted to it;
- the HARREFNO counters equal the highest numbers of FATFIS ('3'), STKFIS
  ('1') and CARFIS ('2');
- with --reference (the target after one uninterrupted run on the same
  pristine files): the written tables hold the same rows. FATFISDOVTAR is
  the date of the run that wrote the row, so runs on both sides of midnight
  differ there: with --started (the date on which the first of the runs
  started) each written FATFISDOVTAR must be a day from that date to the
  date of the check, and the column is then left out of the comparison.

Prints one summary line; exit status 0 when everything holds, 1 otherwise
(each fault on its own line, at most 20 of each kind).
"""

import argparse
import datetime
import sqlite3
import sys
from collections import Counter, defaultdict

faults = defaultdict(list)


def fault(kind, text):
    faults[kind].append(text)


def connect(path):
    # Opened for writing only so that SQLite can roll back what a killed
    # process left half done (a hot journal needs that); the checker itself
    # changes nothing.
    db = sqlite3.connect(path)
    db.execute("PRAGMA query_only = ON")
    return db


def trim(s):
    s = "" if s is None else str(s)
    b, e = 0, len(s)
    while b < e and ord(s[b]) < 33:
        b += 1
    while e > b and ord(s[e - 1]) < 33:
        e -= 1
    return s[b:e]


def close(a, b):
    return abs(a - b) <= 1e-6 * max(1.0, abs(a), abs(b))


def num(v):
    return 0.0 if v is None else float(v)


def run_day(value):
    """The day of a run date ('YYYY-MM-DD' with a midnight time, if any), or None."""
    text = str(value or "")
    try:
        day = datetime.date.fromisoformat(text[:10])
    except ValueError:
        return None
    return day if text[10:] in ("", " 00:00:00", " 00:00:00.000", "T00:00:00") else None


def run_rows(db, table, fat0, started, checked_on):
    """The rows of a table as the reference comparison sees them: with
    `started`, the FATFISDOVTAR of each written header is checked to be the
    day of a run (from `started` to `checked_on`) and replaced by None."""
    cur = db.execute("SELECT * FROM %s ORDER BY 1, 2" % table)
    rows = cur.fetchall()
    if table != "FATFIS" or started is None:
        return rows
    names = [d[0].upper() for d in cur.description]
    ref, dov = names.index("FATFISREFNO"), names.index("FATFISDOVTAR")
    out = []
    for r in rows:
        if r[ref] > fat0:
            day = run_day(r[dov])
            if day is None or not started <= day <= checked_on:
                fault("run date", "FATFIS %s: FATFISDOVTAR %r is not a day from %s to %s"
                      % (r[ref], r[dov], started, checked_on))
            r = r[:dov] + (None,) + r[dov + 1:]
        out.append(r)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--logo", required=True)
    ap.add_argument("--eta", required=True)
    ap.add_argument("--pristine-logo", required=True)
    ap.add_argument("--pristine-eta", required=True)
    ap.add_argument("--firm", default="010")
    ap.add_argument("--period", default="04")
    ap.add_argument("--final", action="store_true")
    ap.add_argument("--reference")
    ap.add_argument("--started", type=datetime.date.fromisoformat)
    a = ap.parse_args()

    inv_t = "LG_%s_%s_INVOICE" % (a.firm, a.period)
    line_t = "LG_%s_%s_STLINE" % (a.firm, a.period)
    items_t = "LG_%s_ITEMS" % a.firm
    srv_t = "LG_%s_SRVCARD" % a.firm

    logo, eta = connect(a.logo), connect(a.eta)
    logo0, eta0 = connect(a.pristine_logo), connect(a.pristine_eta)

    # --- source: invoices, marks, expected line counts
    was_sent = dict(logo0.execute("SELECT LOGICALREF, SENDCNT FROM %s" % inv_t))
    invoices = {}
    for ref, fiche, sent, gross in logo.execute(
            "SELECT LOGICALREF, FICHENO, SENDCNT, GROSSTOTAL FROM %s" % inv_t):
        invoices[fiche] = (ref, int(sent or 0), num(gross))
    by_ref = {v[0]: k for k, v in invoices.items()}
    marked_now = {f for f, (ref, sent, _) in invoices.items() if sent == 1 and not was_sent.get(ref)}
    for ref, sent in was_sent.items():
        if sent and by_ref.get(ref) and invoices[by_ref[ref]][1] != sent:
            fault("mark", "%s was marked before the runs and is not now" % by_ref[ref])

    tips = {}
    for code, tip in logo.execute("SELECT B_KOD, TIP FROM VRN_STKGRUP ORDER BY rowid"):
        tips.setdefault(code, trim(tip))
    lines = Counter()
    stock_lines = Counter()
    for inv_ref, code in logo.execute(
            "SELECT INVOICEREF, CASE WHEN LINETYPE=0 THEN (SELECT CODE FROM %s WHERE LOGICALREF=STOCKREF) "
            "WHEN LINETYPE=4 THEN (SELECT CODE FROM %s WHERE LOGICALREF=STOCKREF) END FROM %s"
            % (items_t, srv_t, line_t)):
        lines[inv_ref] += 1
        if code is not None and tips.get(code) == "S":
            stock_lines[inv_ref] += 1

    # --- target: what the runs added (reference numbers above the opening maxima)
    def maxref(db, col, table):
        return db.execute("SELECT COALESCE(MAX(%s), 0) FROM %s" % (col, table)).fetchone()[0]

    fat0, stk0, car0 = maxref(eta0, "FATFISREFNO", "FATFIS"), maxref(eta0, "STKFISREFNO", "STKFIS"), \
        maxref(eta0, "CARFISREFNO", "CARFIS")
    for table, col, base in (("FATFIS", "FATFISREFNO", fat0), ("FATHAR", "FATHARREFNO", fat0),
                             ("STKFIS", "STKFISREFNO", stk0), ("STKHAR", "STKHARREFNO", stk0),
                             ("CARFIS", "CARFISREFNO", car0), ("CARHAR", "CARHARREFNO", car0)):
        before = eta0.execute("SELECT COUNT(*) FROM %s" % table).fetchone()[0]
        kept = eta.execute("SELECT COUNT(*) FROM %s WHERE %s <= ?" % (table, col), (base,)).fetchone()[0]
        if before != kept:
            fault("opening", "%s: %d rows before the runs, %d of them left" % (table, before, kept))

    headers = eta.execute(
        "SELECT FATFISREFNO, FATFISEVRAKNO1, FATFISSTKREFNO, FATFISCARREFNO, FATFISCARKOD FROM FATFIS "
        "WHERE FATFISREFNO > ? ORDER BY FATFISREFNO", (fat0,)).fetchall()
    per_ref = lambda table, col, base: Counter(r[0] for r in eta.execute(
        "SELECT %s FROM %s WHERE %s > ?" % (col, table, col), (base,)))
    fathar = per_ref("FATHAR", "FATHARREFNO", fat0)
    stkfis = per_ref("STKFIS", "STKFISREFNO", stk0)
    stkhar = per_ref("STKHAR", "STKHARREFNO", stk0)
    carfis = per_ref("CARFIS", "CARFISREFNO", car0)
    carhar = per_ref("CARHAR", "CARHARREFNO", car0)

    header_of = defaultdict(list)
    for h in headers:
        header_of[h[1]].append(h)
    refs_fat, refs_stk, refs_car = Counter(), Counter(), Counter()
    for h in headers:
        refs_fat[h[0]] += 1
        refs_stk[h[2]] += 1
        refs_car[h[3]] += 1
    for kind, counter in (("FATFISREFNO", refs_fat), ("FATFISSTKREFNO", refs_stk), ("FATFISCARREFNO", refs_car)):
        for ref, n in counter.items():
            if n > 1:
                fault("duplicate", "%s %s is used by %d headers" % (kind, ref, n))

    # Rows of no header: a half-written invoice.
    for name, counter, owners in (("FATHAR", fathar, refs_fat), ("STKFIS", stkfis, refs_stk),
                                  ("STKHAR", stkhar, refs_stk), ("CARFIS", carfis, refs_car),
                                  ("CARHAR", carhar, refs_car)):
        for ref in counter:
            if ref not in owners:
                fault("orphan", "%s rows with reference %s belong to no header" % (name, ref))

    def complete(h, fiche):
        ref = invoices[fiche][0]
        ok = True
        for name, got, want in (("STKFIS", stkfis[h[2]], 1), ("CARFIS", carfis[h[3]], 1),
                                ("CARHAR", carhar[h[3]], 1), ("FATHAR", fathar[h[0]], lines[ref]),
                                ("STKHAR", stkhar[h[2]], stock_lines[ref])):
            if got != want:
                fault("incomplete", "%s: %d %s rows, expected %d" % (fiche, got, name, want))
                ok = False
        return ok

    pending = []
    for fiche, hs in header_of.items():
        if fiche not in invoices:
            fault("stray", "header %s names no LOGO invoice" % fiche)
            continue
        if len(hs) != 1:
            fault("duplicate", "%s has %d headers" % (fiche, len(hs)))
        complete(hs[0], fiche)
        if fiche not in marked_now:
            pending.append(fiche)
    for fiche in sorted(marked_now):
        if fiche not in header_of:
            fault("missing", "%s is marked sent but has no header" % fiche)
    if len(pending) > (0 if a.final else 1):
        fault("unmarked", "invoices written but not marked: %s" % ", ".join(sorted(pending)[:20]))

    # --- customer totals
    opening = {k: (num(b), num(c)) for k, b, c in eta0.execute("SELECT CARKOD, CARBORCTOP, CARBAKIYE FROM CARKART")}
    posted = defaultdict(float)
    for h in headers:
        if h[1] in invoices:
            posted[h[4]] += invoices[h[1]][2]
    for kod, borc, bakiye in eta.execute("SELECT CARKOD, CARBORCTOP, CARBAKIYE FROM CARKART"):
        b0, c0 = opening.get(kod, (0.0, 0.0))
        add = posted.get(kod, 0.0)
        if not close(num(borc), b0 + add) or not close(num(bakiye), c0 + add):
            fault("totals", "%s: CARBORCTOP %s / CARBAKIYE %s, expected %.6f / %.6f"
                  % (kod, borc, bakiye, b0 + add, c0 + add))

    # --- counters
    counters = dict(eta.execute("SELECT HARREFMODUL, HARREFDEGER FROM HARREFNO"))
    for module, col, table in (("1", "STKFISREFNO", "STKFIS"), ("2", "CARFISREFNO", "CARFIS"),
                               ("3", "FATFISREFNO", "FATFIS")):
        high = maxref(eta, col, table)
        if module in counters and int(counters[module] or 0) != high:
            fault("counter", "HARREFNO '%s' is %s, highest %s is %s" % (module, counters[module], col, high))

    # --- the same rows as one uninterrupted run
    if a.reference:
        ref_db = connect(a.reference)
        checked_on = datetime.date.today()  # after every run of the test
        for table in ("FATFIS", "FATHAR", "STKFIS", "STKHAR", "CARFIS", "CARHAR", "CARKART", "HARREFNO"):
            got = run_rows(eta, table, fat0, a.started, checked_on)
            want = run_rows(ref_db, table, fat0, a.started, checked_on)
            if Counter(got) != Counter(want):
                fault("reference", "%s differs from the uninterrupted run (%d rows, expected %d)"
                      % (table, len(got), len(want)))

    n_faults = sum(len(v) for v in faults.values())
    print("marked %d, headers %d, lines %d, stock lines %d, written but unmarked %s: %s"
          % (len(marked_now), len(headers), sum(fathar.values()), sum(stkhar.values()),
             ",".join(sorted(pending)) or "none", "OK" if n_faults == 0 else "%d FAULTS" % n_faults))
    for kind, texts in sorted(faults.items()):
        for t in texts[:20]:
            print("  %s: %s" % (kind, t))
        if len(texts) > 20:
            print("  %s: ... %d more" % (kind, len(texts) - 20))
    return 0 if n_faults == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
