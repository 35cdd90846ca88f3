#!/usr/bin/env bash
# Registers the ODBC drivers Tarvel uses on Linux with unixODBC, when they are
# installed but not registered: [FreeTDS] (SQL Server) and [SQLite3] (tests).
# Safe to run again: a driver already registered is left as it is.
set -eu

if ! command -v odbcinst >/dev/null 2>&1; then
  echo "odbc-drivers: odbcinst not found (package unixodbc)" >&2
  exit 1
fi

# The driver library of a Debian package, else the first match in the usual folders.
find_library() {
  local package="$1" file="$2" path=""
  if command -v dpkg >/dev/null 2>&1; then
    path="$(dpkg -L "$package" 2>/dev/null | grep "/$file\$" | head -n 1 || true)"
  fi
  if [ -z "$path" ]; then
    for d in /usr/lib/*/odbc /usr/lib64/odbc /usr/lib/odbc /usr/local/lib/odbc /usr/lib64 /usr/local/lib; do
      if [ -f "$d/$file" ]; then path="$d/$file"; break; fi
    done
  fi
  printf '%s' "$path"
}

register() {
  local name="$1" description="$2" package="$3" file="$4"
  if odbcinst -q -d -n "$name" >/dev/null 2>&1; then
    echo "odbc-drivers: [$name] already registered"
    return 0
  fi
  local library
  library="$(find_library "$package" "$file")"
  if [ -z "$library" ]; then
    echo "odbc-drivers: $file not found; install package $package" >&2
    return 1
  fi
  local ini
  ini="$(mktemp)"
  printf '[%s]\nDescription=%s\nDriver=%s\n' "$name" "$description" "$library" >"$ini"
  odbcinst -i -d -f "$ini" >/dev/null
  rm -f "$ini"
  echo "odbc-drivers: registered [$name] -> $library"
}

status=0
register FreeTDS "TDS driver (Sybase/MS SQL)" tdsodbc libtdsodbc.so || status=1
register SQLite3 "SQLite3 ODBC Driver" libsqliteodbc libsqlite3odbc.so || status=1
exit $status
