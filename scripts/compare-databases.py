#!/usr/bin/env python3
"""Compares embedded databases table by table, row by row.

    compare-databases.py A B

A and B are two database files, or two folders whose NAME.sqlite files are
compared pairwise (a file on one side only is a difference). Tables must have
the same columns (names, declared types, NOT NULL, defaults, key) and the
same rows in the same order (rowid order), each value with the same storage
class: 1, 1.0 and '1' differ. Prints every difference (at most a few per table) and exits 0 when
there is none, 1 otherwise, 2 on bad arguments.
"""

import os
import sqlite3
import sys

SHOWN_PER_TABLE = 5


def quote_ident(name):
    return '"' + name.replace('"', '""') + '"'


def tables(db):
    return [r[0] for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")]


def columns(db, table):
    # name, declared type, NOT NULL, default, position in the primary key
    return [tuple(r[1:]) for r in db.execute("PRAGMA table_info(%s)" % quote_ident(table))]


def rows(db, table, cols):
    # quote() keeps the storage class visible: 3, 3.0 and '3' stay apart.
    select = ", ".join("quote(%s)" % quote_ident(c[0]) for c in cols)
    return db.execute("SELECT %s FROM %s ORDER BY rowid" % (select, quote_ident(table))).fetchall()


def compare_files(a, b, label, out):
    """Appends the differences between two database files to out."""
    da = sqlite3.connect("file:%s?mode=ro" % a, uri=True)
    db = sqlite3.connect("file:%s?mode=ro" % b, uri=True)
    try:
        ta, tb = tables(da), tables(db)
        for t in sorted(set(ta) ^ set(tb)):
            out.append("%s: table %s only in %s" % (label, t, a if t in ta else b))
        for t in [t for t in ta if t in tb]:
            ca, cb = columns(da, t), columns(db, t)
            if ca != cb:
                out.append("%s.%s: columns differ: %s / %s" % (label, t, ca, cb))
                continue
            ra, rb = rows(da, t, ca), rows(db, t, cb)
            if len(ra) != len(rb):
                out.append("%s.%s: %d rows / %d rows" % (label, t, len(ra), len(rb)))
            shown = 0
            for i, (x, y) in enumerate(zip(ra, rb)):
                if x == y:
                    continue
                diffs = ["%s %s / %s" % (c[0], u, v) for c, u, v in zip(ca, x, y) if u != v]
                out.append("%s.%s row %d: %s" % (label, t, i + 1, "; ".join(diffs)))
                shown += 1
                if shown == SHOWN_PER_TABLE:
                    out.append("%s.%s: further differences not shown" % (label, t))
                    break
    finally:
        da.close()
        db.close()


def compare(a, b):
    """The list of differences between two files or two folders of databases."""
    out = []
    if os.path.isdir(a) and os.path.isdir(b):
        na = {f for f in os.listdir(a) if f.endswith(".sqlite")}
        nb = {f for f in os.listdir(b) if f.endswith(".sqlite")}
        for f in sorted(na ^ nb):
            out.append("database %s only in %s" % (f[:-7], a if f in na else b))
        if not na and not nb:
            out.append("no database files in %s or %s" % (a, b))
        for f in sorted(na & nb):
            compare_files(os.path.join(a, f), os.path.join(b, f), f[:-7], out)
    elif os.path.isfile(a) and os.path.isfile(b):
        compare_files(a, b, os.path.basename(a), out)
    else:
        raise ValueError("give two database files or two folders: %s, %s" % (a, b))
    return out


def main(argv):
    if len(argv) != 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        differences = compare(argv[1], argv[2])
    except (ValueError, sqlite3.Error) as e:
        print("compare-databases: %s" % e, file=sys.stderr)
        return 2
    for line in differences:
        print(line)
    if differences:
        return 1
    print("compare-databases: no difference")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
