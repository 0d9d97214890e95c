#!/usr/bin/env bash
# Builds Lumvar (installing what is missing) and opens it on the folders or
# files given, else on examples/.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Lumvar needs a display; without one, run it under a virtual one: xvfb-run -a ./run.sh [PATH...]" >&2
  exit 1
fi
scripts/setup.sh
if [ "$#" -eq 0 ]; then set -- "$PWD/examples"; fi
exec build/lumvar "$@"
