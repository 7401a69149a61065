#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that the installed programs need nothing from the
# build folder: every library resolves, none from the build, the app's own from the installed tree;
# that the desktop entry names the installed icon and opens our links; and that the installed app,
# started on an X server of its own, draws its first screen with no file of the build folder mapped.
set -euo pipefail
build=$1
prefix=$(readlink -f "$(mktemp -d)")
started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$prefix"
}
trap stop_started EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=()
for program in Quorvane quorvane-host-mac quorvane-service; do
  libraries=$(ldd "$prefix/bin/$program")
  ! grep -q "not found" <<<"$libraries" || failures+=("$program misses: $(grep "not found" <<<"$libraries")")
  ! grep -qF "$build" <<<"$libraries" || failures+=("$program loads from the build folder")
done
library=$(ldd "$prefix/bin/Quorvane" | sed -n 's/^\s*libApp\.so => \(.*\) (0x.*/\1/p')
[[ -n $library && $(readlink -f "$library") == "$prefix/lib/quorvane/libApp.so" ]] ||
  failures+=("the app loads libApp.so from '$library', not from the installed tree")

entry=$prefix/share/applications/quorvane.desktop
grep -qx "MimeType=x-scheme-handler/quorvane;" "$entry" || failures+=("the desktop entry opens no quorvane:// links")
grep -qx "Exec=Quorvane %u" "$entry" || failures+=("the desktop entry does not hand the link to the app")
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -n $icon && -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
  failures+=("the desktop entry's icon '$icon' is not installed")

# The first screen: a fresh home, so that the app is new to this computer and no other copy of it
# takes the launch over.
home=$prefix/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
Xvfb -displayfd 3 -screen 0 1180x760x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
started+=($!)
# The server writes its display's number, and a new line, once it takes connections; a busy machine
# may take a while.
for _ in $(seq 300); do grep -q '^[0-9][0-9]*$' "$home/display" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9][0-9]*$' "$home/display" || { echo "the X server gave no display within 30 s" >&2; exit 1; }
display=:$(<"$home/display")
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
  QUORVANE_SERVICE_URL=http://127.0.0.1:9 "$prefix/bin/Quorvane" >"$home/app.log" 2>&1 &
app=$!
started=("$app" "${started[@]}")
colours=0
for _ in $(seq 60); do
  colours=$(import -display "$display" -window root png:- 2>/dev/null | convert - -format %k info: 2>/dev/null || echo 0)
  ((colours > 50)) && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.25
done
if ! kill -0 "$app" 2>/dev/null; then
  failures+=("the installed app ended at once: $(tail -n 5 "$home/app.log")")
elif ((colours <= 50)); then
  failures+=("the installed app drew no screen within 15 s ($colours colours)")
elif grep -qF "$build" "/proc/$app/maps"; then
  failures+=("the installed app maps files of the build folder: $(grep -F "$build" "/proc/$app/maps" | head -n 3)")
fi

((${#failures[@]} == 0)) || { printf '%s\n' "${failures[@]}" >&2; exit 1; }
