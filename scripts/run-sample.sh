#!/usr/bin/env bash
# Sets up and builds the project, prepares the sample integrator folder the first time,
# installs the module into it, then starts the integrator stand-in's window and QV747.
#
#   sample/           the sample integrator folder (SysPath, DBPath), made by `zelvanto init`
#   sample-windows/   the Windows directory of these runs: QV000.INI pointing at sample/
#
# Every program started here gets WINDIR=sample-windows, so they all read the same
# QV000.INI and the settings of the user's own Windows directory are left alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/build.sh"

bin="$root/build/bin"
sample="$root/sample"
export WINDIR="$root/sample-windows"
# The integrator is looked up among the X11 windows: every program runs as an X11 client.
export QT_QPA_PLATFORM=xcb
ini="$WINDIR/QV000.INI"

if [ ! -f "$sample/zel.db" ]; then
  force=()
  [ -d "$sample" ] && force=(--force)
  echo "Creating the sample integrator folder $sample"
  # With a saved and a sent sample declaration, so that there is something to open and print.
  "$bin/zelvanto" init "$sample" "${force[@]}" --legacy-detail
elif [ ! -f "$ini" ]; then
  # The folder is there but its settings are not: point QV000.INI at it again.
  mkdir -p "$WINDIR"
  printf '[Options]\r\nSysPath=%s/\r\nDBPath=%s/\r\nDBName=zel.db\r\nSysUser=JPEREZ\r\n' \
    "$sample" "$sample" >"$ini"
fi

# The module's tables and parameter rows: installed once, when the installer is built.
installed="$sample/.act747-installed"
if [ -x "$bin/act747" ] && [ ! -f "$installed" ]; then
  echo "Installing the module into the sample database (act747)"
  if (cd "$sample" && "$bin/act747"); then
    touch "$installed"
  else
    echo "run-sample.sh: act747 failed; the module's tables may be missing." >&2
    exit 1
  fi
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run-sample.sh: the sample folder $sample is ready, but DISPLAY is not set. QV747 and the" >&2
  echo "integrator stand-in are X11 programs: run this again from a desktop session (on Wayland," >&2
  echo "XWayland provides DISPLAY)." >&2
  exit 1
fi

zelvanto_pid=""
stop_zelvanto() {
  if [ -n "$zelvanto_pid" ] && kill -0 "$zelvanto_pid" 2>/dev/null; then
    kill "$zelvanto_pid" 2>/dev/null || true
  fi
}
trap stop_zelvanto INT TERM

(cd "$sample" && exec "$bin/zelvanto") &
zelvanto_pid=$!

# QV747 refuses to start until the integrator's window is up.
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Zelvanto"'; then break; fi
  if ! kill -0 "$zelvanto_pid" 2>/dev/null; then
    echo "run-sample.sh: the integrator stand-in ended before its window came up." >&2
    exit 1
  fi
  sleep 0.1
done

echo "Starting QV747 (WINDIR=$WINDIR)"
(cd "$sample" && "$bin/QV747") || echo "QV747 ended with code $?"

if kill -0 "$zelvanto_pid" 2>/dev/null; then
  echo "The integrator window stays open: start QV747 again from its button, or close it to finish."
  wait "$zelvanto_pid" || true
fi
