#!/usr/bin/env bash
# Layer arrows point down only: app -> game -> native -> engine. Fails (exit 1) naming every
# include that points up: engine/ including native/ or game/, native/ including game/.
# Usage: tools/check_layers.sh [source root, default: the repository]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

status=0
check() {  # layer, forbidden include prefixes...
    local layer=$1; shift
    [ -d "$layer" ] || return 0
    local pattern
    pattern=$(printf '%s|' "$@")
    pattern=${pattern%|}
    # #include "x" or #include <x>, with any blanks after the hash.
    local found
    found=$(grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' --include='*.cc' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](${pattern})/" "$layer" || true)
    if [ -n "$found" ]; then
        echo "layer check: $layer/ may not include $*:" >&2
        echo "$found" >&2
        status=1
    fi
}

check engine native game app
check native game app
check game app
[ $status -eq 0 ] && echo "layer check: the include arrows point down"
exit $status
