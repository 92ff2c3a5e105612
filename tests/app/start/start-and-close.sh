#!/usr/bin/env bash
# Starts and closes the program many times on a virtual X display with a window manager and
# checks, as a person would see it, that its window is on the screen every time: also when
# the window manager comes up together with the program, after the window was minimised,
# and after the window system took the window down behind the program's back. A second start
# must bring the window back up and end at once. Prints how long each close took.
#
#   start-and-close.sh <program> [starts]
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xwininfo or wmctrl are missing.
set -u
program=$1
starts=${2:-24}
for tool in Xvfb openbox xdotool xwininfo wmctrl; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset WAYLAND_DISPLAY XDG_SESSION_ID
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb
wm=""
failures=0

cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_wm() { openbox >/dev/null 2>&1 & wm=$!; }
# Until the window manager has taken over the screen (it names a window of its own on the
# root window; the name a stopped one left behind points nowhere).
wait_wm() {
  local id
  for _ in $(seq 200); do
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/{print $NF}')
    [ -n "$id" ] && xwininfo -id "$id" >/dev/null 2>&1 && return
    sleep 0.05
  done
}
stop_wm() { [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null; wm=""; }
# The window manager lists the window among the ones it manages (up to 10 s).
managed() { for _ in $(seq 200); do wmctrl -l 2>/dev/null | grep -q ' Orvalis$' && return 0; sleep 0.05; done; return 1; }

# The program's top-level window, when it is viewable on the screen (up to 20 s: the
# machine may be busy).
viewable_window() {
  for _ in $(seq 400); do
    for w in $(xdotool search --name '^Orvalis$' 2>/dev/null); do
      if xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        local size
        size=$(xwininfo -id "$w" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
        [ "$size" != "1x1" ] && { echo "$w"; return 0; }
      fi
    done
    sleep 0.05
  done
  return 1
}

# Still running (a process that ended but was not waited for yet counts as gone).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}

fail() { echo "start $1: $2"; failures=$((failures + 1)); }

start_wm
for i in $(seq "$starts"); do
  # Every fourth start races the window manager coming up.
  if [ $((i % 4)) -eq 1 ]; then stop_wm; "$program" & pid=$!; start_wm; else "$program" & pid=$!; fi
  wait_wm
  window=$(viewable_window) || { fail "$i" "no window on the screen"; kill -9 "$pid"; wait "$pid"; continue; }
  managed || fail "$i" "the window manager does not manage the window"

  # A second start brings the window back, whatever happened to it, and ends at once.
  case $((i % 3)) in
    0) xdotool windowminimize --sync "$window" 2>/dev/null ;;
    1) xdotool windowunmap --sync "$window" 2>/dev/null ;;
  esac
  second_start=$(date +%s%N)
  timeout 10 "$program"; rc=$?
  [ "$rc" -eq 0 ] || fail "$i" "the second start ended with $rc"
  [ $(( ($(date +%s%N) - second_start) / 1000000 )) -lt 5000 ] || fail "$i" "the second start took too long"
  viewable_window >/dev/null || fail "$i" "a second start did not bring the window back"

  # Closed from the window manager, or every fifth time by SIGTERM.
  closed=$(date +%s%N)
  if [ $((i % 5)) -eq 0 ]; then how=SIGTERM; kill -TERM "$pid"; else how="the window manager"; wmctrl -c Orvalis; fi
  for _ in $(seq 1000); do running "$pid" || break; sleep 0.01; done
  if running "$pid"; then fail "$i" "still running 10 s after a close by $how"; kill -9 "$pid"; fi
  took=$(( ($(date +%s%N) - closed) / 1000000 ))
  wait "$pid"
  echo "start $i: window shown, gone $took ms after a close by $how"
done
[ "$failures" -eq 0 ] && echo "all $starts starts showed the window" || { echo "$failures failures"; exit 1; }
