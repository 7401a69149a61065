# Shared by the scripts in this folder, which then run from the top of the checkout.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

install_missing_packages() {
  local package missing=() as_root=()
  for package in $(sed 's/#.*//' scripts/packages.txt); do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing with apt-get: ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"

  # The tests want coturn's STUN client only, but Debian also starts its server on the STUN port.
  if [[ " ${missing[*]} " == *" coturn "* && -d /run/systemd/system ]]; then
    "${as_root[@]}" systemctl disable --now coturn
  fi
}

# The preset to build and test: release, asan or tsan.
preset=${QUORVANE_PRESET:-release}
build_folder=build
[[ $preset == release ]] || build_folder=build/$preset
