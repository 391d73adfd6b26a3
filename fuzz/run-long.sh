#!/usr/bin/env bash
# The same targets as ./test runs, for longer: fuzz/run-long.sh [SECONDS-PER-TARGET] (default 600).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/run.sh" "$here/../build/fuzz" "${1:-600}"
