#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that the installed programs need nothing from the
# build folder: every library resolves, none from the build, the app's own from the installed tree; and
# that the desktop entry names the installed icon and opens our links.
set -euo pipefail
build=$1
prefix=$(readlink -f "$(mktemp -d)")
trap 'rm -rf "$prefix"' EXIT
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

((${#failures[@]} == 0)) || { printf '%s\n' "${failures[@]}" >&2; exit 1; }
