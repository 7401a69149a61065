#!/usr/bin/env bash
# Used by scripts/run without a display: opens the app on an X server of its own, registers an account
# with real input, connects to the demo desktop and keeps a screenshot of the live session. The places
# clicked are those of the app's window at its first size, 1180x760.
#
# Run on its own, it takes one of those steps in the app that is open on DISPLAY, for the tests that
# drive the app; a failure leaves failure.png in the folder:
#
#   scripts/live_demo.sh register FOLDER
#   scripts/live_demo.sh connect FOLDER CODE PASSWORD

# The 0-255 grey level of a pixel of the app's window.
grey_at() {
  import -window "$window" -crop "1x1+$1+$2" +repage -colorspace Gray -depth 8 txt:- |
    sed -n '2s/^[^(]*(\([0-9.]*\).*/\1/p' | cut -d. -f1
}

# Waits until the pixel is darker (<) or lighter (>) than the level, for at most the given seconds.
wait_for_grey() {
  local x=$1 y=$2 comparison=$3 level=$4 patience=$5 grey
  for _ in $(seq "$((patience * 4))"); do
    # An unread pixel meets neither.
    grey=$(grey_at "$x" "$y")
    if [[ $comparison == "<" ]]; then
      ((${grey:-255} < level)) && return 0
    else
      ((${grey:-0} > level)) && return 0
    fi
    sleep 0.25
  done
  return 1
}

click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}

type_into() {
  click "$1" "$2"
  xdotool type --delay 20 "$3"
}

# Per column of the given width from the given left edge of the captcha's pictures, the share (0-255)
# of pixels beyond the threshold: lighter, or darker with -negate.
captcha_columns() {
  import -window "$window" png:- |
    convert png:- -crop "$1x170+$2+285" +repage -colorspace Gray -threshold "$3" ${4:-} -scale "$1x1!" \
      -depth 8 txt:- | sed -n 's/^\([0-9]*\),0: (\([0-9]*\).*/\1 \2/p'
}

# The captcha's pictures (340x170 at 420,285 in the window): the piece stands at the left edge, the
# gap is the dark shape to its right. Prints how far the piece must move, or nothing before the
# pictures have loaded.
captcha_offset() {
  local gap piece
  gap=$(captcha_columns 284 476 33% -negate | awk '$2 > 20 { print $1 + 56; exit }')
  piece=$(captcha_columns 340 420 90% | awk '$2 > 20 { print $1; exit }')
  [[ -n $gap && -n $piece ]] && echo $((gap - piece))
}

# Drags the slider's thumb so that the piece moves by the given distance: the piece travels the
# picture's width less its own (47 of 310 picture pixels, drawn at the picture's scale), the thumb
# the track's less 46.
drag_captcha() {
  local distance=$1 x=443 y=491 steps=12 dx
  dx=$((distance * (340 - 46) * 310 / (340 * (310 - 47))))
  xdotool mousemove --window "$window" "$x" "$y" mousedown 1
  for i in $(seq "$steps"); do
    xdotool mousemove --window "$window" "$((x + dx * i / steps))" "$y"
    sleep 0.02
  done
  sleep 0.1
  xdotool mouseup 1
}

# Whether the captcha row under the form has turned green, as it does once the puzzle is solved.
captcha_passed() {
  import -window "$window" png:- | convert png:- -crop 60x5+560+543 -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 && $4 > $3 + 80 { found = 1 } END { exit !found }'
}

# The slider's thumb (at 428,480 in the window, off its arrow) is dark while the dialog is open. A
# missed puzzle reloads in the open dialog.
solve_captcha() {
  local offset previous
  for _ in $(seq 5); do
    wait_for_grey 428 480 "<" 60 20 || return 1
    # Two equal readings: the dialog has ended its entrance and the pictures have loaded.
    sleep 0.5
    previous=
    for _ in $(seq 40); do
      sleep 0.25
      offset=$(captcha_offset) || continue
      [[ $offset == "$previous" ]] && break
      previous=$offset
    done
    [[ -n $offset ]] || continue
    drag_captcha "$offset"
    for _ in $(seq 20); do
      sleep 0.25
      captcha_passed && return 0
    done
  done
  return 1
}

# On the app's first screens: accepts the terms, then registers an account with a new phone number.
register_account() {
  local phone
  # The terms: the consent box, then "同意并继续".
  wait_for_grey 590 626 ">" 200 20 || fail "the terms did not show"
  sleep 1
  click 397 548
  click 590 626
  # Registration: its tab, a phone number, the password twice, then the captcha.
  sleep 1.5
  click 681 241
  sleep 0.8
  phone=138$(printf '%04d%04d' $((RANDOM % 10000)) $((RANDOM % 10000)))
  type_into 590 249 "$phone"
  type_into 570 328 demo-password
  type_into 590 486 demo-password
  click 590 545
  solve_captcha || fail "the captcha was not solved"
  # The row turns green while the dialog still fades out over the form.
  sleep 1
  click 590 658
  # The shell: its connect button is dark.
  wait_for_grey 700 455 "<" 60 30 || fail "the shell did not open after registering"
  echo "Registered $phone."
}

# From the shell's Remote tab: connects to the desktop with the given device code and password.
connect_to_desktop() {
  echo "Connecting to the desktop $1."
  sleep 1
  type_into 895 209 "$1"
  type_into 895 291 "$2"
  click 895 455
  # The demo desktop's dark background fills the session's picture.
  wait_for_grey 600 300 "<" 60 30 || fail "no live session"
}

fail() {
  import -window root "$logs/failure.png"
  echo "The live demo stopped: $1. The screen is in $logs/failure.png, the app's output in $logs/app.log." >&2
  exit 1
}

run_live_demo() {
  local code=$2 password=$3 display
  logs=$1
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$logs/display" >"$logs/xvfb.log" 2>&1 &
  started+=($!)
  for _ in $(seq 50); do
    [[ -s $logs/display ]] && break
    sleep 0.1
  done
  display=:$(head -n 1 "$logs/display")
  export DISPLAY=$display
  echo "Started Xvfb on $display."

  # The app keeps its state in the run's own folders, so that it starts as on a fresh computer and
  # does not hand over to an app that is already open.
  mkdir -p "$logs/home/config" "$logs/home/data" "$logs/home/cache" "$logs/home/runtime"
  chmod 700 "$logs/home/runtime"
  XDG_CONFIG_HOME=$logs/home/config XDG_DATA_HOME=$logs/home/data XDG_CACHE_HOME=$logs/home/cache \
    XDG_RUNTIME_DIR=$logs/home/runtime LIBGL_ALWAYS_SOFTWARE=1 build/bin/Quorvane >"$logs/app.log" 2>&1 &
  started+=($!)
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n 1) ||
    fail "the app's window did not open"
  echo "The app is open; accepting the terms and registering an account."
  register_account
  connect_to_desktop "$code" "$password"
  sleep 3
  # From the whole screen, so that the corner cards over the window show too.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$logs/live-session.png"
  echo "A live session with the demo desktop: the screenshot is $logs/live-session.png."
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  logs=$2
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n 1) ||
    fail "the app's window did not open"
  case $1 in
    register) register_account ;;
    connect) connect_to_desktop "$3" "$4" ;;
    *) fail "there is no step $1" ;;
  esac
fi
