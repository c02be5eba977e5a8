#!/usr/bin/env bash
# A real X server with a wall of monitors, for tests of real windows.
#
#   scripts/test-wall.sh start [-d DIR] [COLSxROWS] [WIDTHxHEIGHT]   (default 2x2 1920x1080)
#   scripts/test-wall.sh stop  [-d DIR]
#
# start prints the display name (":N") and leaves in DIR (default
# /tmp/test-wall): xorg.conf, xorg.log, xorg.pid and display (the name, written
# last, once the monitors are set). The monitors are named WALL-1, WALL-2, ...
# row by row from the top-left, each WIDTHxHEIGHT; none is marked primary.
# stop ends only the server whose pid start wrote into DIR.
#
# Xvfb ignores `xrandr --setmonitor`; Xorg's dummy driver honours it, so the
# server is Xorg with one dummy output, which is switched off once the RandR
# monitors that make up the wall are set. The script takes the first free display
# from :40 up, so several walls may run side by side.
set -euo pipefail

dir=/tmp/test-wall
start_timeout_s=20
stop_timeout_s=10
first_display=40  # clear of desktops (:0 up) and of xvfb-run's :99
last_display=98

usage() {
  echo "usage: $0 start [-d DIR] [COLSxROWS] [WIDTHxHEIGHT] | stop [-d DIR]" >&2
  exit 2
}

# pid_is_ours <pid>: the process is the Xorg that start launched with DIR's config,
# so a pid reused by another program is never ended.
pid_is_ours() {
  local cmdline
  cmdline=$(tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline") || return 1
  [[ $cmdline == *Xorg*"-config $dir/xorg.conf"* ]]
}

stop_server() {
  local pid_file=$dir/xorg.pid pid
  [ -s "$pid_file" ] || return 0
  pid=$(<"$pid_file")
  if pid_is_ours "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < stop_timeout_s * 10; i++)); do
      pid_is_ours "$pid" || break
      sleep 0.1
    done
    if pid_is_ours "$pid"; then
      echo "test-wall: Xorg $pid did not end within ${stop_timeout_s}s, killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$pid_file" "$dir/display"
}

write_config() {  # write_config <virtual width> <virtual height>
  cat >"$dir/xorg.conf" <<EOF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "wall-device"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "wall-monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "wall-screen"
  Device "wall-device"
  Monitor "wall-monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $1 $2
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "wall-layout"
  Screen "wall-screen"
EndSection
EOF
}

# ready <display number> <pid>: our server holds the display's lock and answers.
ready() {
  local lock=/tmp/.X$1-lock
  [ -r "$lock" ] && [ "$(tr -d '[:space:]' <"$lock")" = "$2" ] &&
    xrandr -display ":$1" -q >/dev/null 2>&1
}

# free <display number>: no server holds the display. A lock whose server is
# gone (one ended by a signal leaves its lock) is stale and taken back, or
# every killed server would cost the walls one display for good.
free() {
  local lock=/tmp/.X$1-lock pid
  if [ -e "$lock" ]; then
    pid=$(tr -d '[:space:]' <"$lock" 2>/dev/null)
    [ -n "$pid" ] && [ -d "/proc/$pid" ] && return 1
    rm -f "$lock" "/tmp/.X11-unix/X$1" 2>/dev/null || return 1
    return 0
  fi
  [ ! -e "/tmp/.X11-unix/X$1" ]
}

# Waits for the server on display <n> to answer; fails when it ends first (another
# server took the display) or when the time runs out.
wait_until_ready() {  # wait_until_ready <n> <pid>
  for ((i = 0; i < start_timeout_s * 10; i++)); do
    ready "$1" "$2" && return 0
    pid_is_ours "$2" || return 1
    sleep 0.1
  done
  return 2
}

set_monitors() {  # set_monitors <display> <cols> <rows> <width> <height>
  local display=$1 cols=$2 rows=$3 w=$4 h=$5
  local fb=$((cols * w))x$((rows * h)) n=0
  # About 96 dpi, so toolkits that read the physical size see ordinary monitors.
  local wmm=$((w * 254 / 960)) hmm=$((h * 254 / 960))
  DISPLAY=$display xrandr --fb "$fb"
  for ((r = 0; r < rows; r++)); do
    for ((c = 0; c < cols; c++)); do
      n=$((n + 1))
      DISPLAY=$display xrandr --setmonitor "WALL-$n" \
        "$w/${wmm}x$h/$hmm+$((c * w))+$((r * h))" none
    done
  done
  DISPLAY=$display xrandr --output DUMMY0 --off
  DISPLAY=$display xrandr --fb "$fb"
}

# Tries display numbers from first_display up. Each server takes its display's
# lock file, which every network namespace sees; -displayfd would skip that lock
# and, in a test's private namespace, replace another server's socket file.
start_server() {  # start_server <cols> <rows> <width> <height>
  local cols=$1 rows=$2 w=$3 h=$4 pid n rc
  command -v Xorg >/dev/null || { echo "test-wall: Xorg is not installed" >&2; return 1; }
  command -v xrandr >/dev/null || { echo "test-wall: xrandr is not installed" >&2; return 1; }
  mkdir -p "$dir"
  stop_server
  write_config $((cols * w)) $((rows * h))
  for ((n = first_display; n <= last_display; n++)); do
    free "$n" || continue
    Xorg ":$n" -config "$dir/xorg.conf" -noreset -nolisten tcp \
      -logfile "$dir/xorg.log" </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "$pid" >"$dir/xorg.pid"
    rc=0
    wait_until_ready "$n" "$pid" || rc=$?
    if [ "$rc" -eq 1 ]; then
      kill -KILL "$pid" 2>/dev/null || true  # never leave a server behind for the next display
      continue
    fi
    if [ "$rc" -ne 0 ]; then
      echo "test-wall: Xorg did not answer within ${start_timeout_s}s (see $dir/xorg.log)" >&2
      stop_server
      return 1
    fi
    if ! set_monitors ":$n" "$cols" "$rows" "$w" "$h" >"$dir/xrandr.log" 2>&1; then
      echo "test-wall: xrandr could not set the monitors (see $dir/xrandr.log)" >&2
      stop_server
      return 1
    fi
    echo ":$n" >"$dir/display"
    echo ":$n"
    return 0
  done
  echo "test-wall: no free display between :$first_display and :$last_display (see $dir/xorg.log)" >&2
  rm -f "$dir/xorg.pid"
  return 1
}

command=${1:-}
[ -n "$command" ] || usage
shift
if [ "${1:-}" = -d ]; then
  [ -n "${2:-}" ] || usage
  dir=$2
  shift 2
fi
dir=$(realpath -m "$dir")
case "$command" in
  start)
    grid=${1:-2x2}
    size=${2:-1920x1080}
    [[ $grid =~ ^([1-9][0-9]?)x([1-9][0-9]?)$ ]] || usage
    cols=${BASH_REMATCH[1]} rows=${BASH_REMATCH[2]}
    [[ $size =~ ^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$ ]] || usage
    start_server "$cols" "$rows" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    ;;
  stop)
    stop_server
    ;;
  *)
    usage
    ;;
esac
