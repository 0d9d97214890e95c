#!/usr/bin/env bash
# Installs what Lumvar needs to build, run and test on Debian 12, skipping
# whatever is already there, then builds the host and the UI.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  g++ cmake make pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev nlohmann-json3-dev libbrotli-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  webkit2gtk-driver xvfb xauth xdotool imagemagick xclip x11-utils dbus dbus-x11 openbox python3-gi gir1.2-gtk-3.0
  man-db
  fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
)

missing=()
for package in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "Lumvar's UI build needs Node.js 20.19 or newer; this machine has $(node --version)." >&2
  exit 1
fi

# npm ci only when the installed tree is older than the lock file.
for dir in ui e2e; do
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
