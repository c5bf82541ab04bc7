#!/usr/bin/env bash
# Layer arrows point down only. Fails (exit 1) naming every include that points up:
# - between the top folders: app -> game -> native -> engine (engine/ including native/ or
#   game/, native/ including game/, game/ including app/);
# - inside game/, between the layers that game/scripts/LAYERS names (kit, state, widgets,
#   dialogs, screens and the folders below them): a file may include its own layer and the
#   layers below that its layer names, and nothing else but the exceptions listed there.
# It also fails when a game source is in no layer, or is not built by its layer's library (the
# SOURCES of the velmora_library calls in game/'s CMake lists), or is built twice.
# Usage: tools/check_layers.sh [source root, default: the repository]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

status=0
include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'

check() {  # layer, forbidden include prefixes...
    local layer=$1; shift
    [ -d "$layer" ] || return 0
    local pattern
    pattern=$(printf '%s|' "$@")
    pattern=${pattern%|}
    # #include "x" or #include <x>, with any blanks after the hash.
    local found
    found=$(grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' --include='*.cc' \
        "${include_pattern}(${pattern})/" "$layer" || true)
    if [ -n "$found" ]; then
        echo "layer check: $layer/ may not include $*:" >&2
        echo "$found" >&2
        status=1
    fi
}

check engine native game app
check native game app
check game app

# The sources of game/'s libraries, one "S <library> <path>" line each, and "G <library> <list>"
# for a call that names no sources. A library without NAME is named after its folder.
cmake_sources() {
    local list dir
    find game -name CMakeLists.txt | sort | while read -r list; do
        dir=$(dirname "$list")
        sed 's/#.*//' "$list" | tr '\n' ' ' | awk -v dir="$dir" -v list="$list" '
        {
            text = $0
            while ((start = index(text, "velmora_library(")) > 0) {
                text = substr(text, start + length("velmora_library("))
                stop = index(text, ")")
                call = substr(text, 1, stop - 1)
                text = substr(text, stop + 1)
                n = split(call, tok, /[[:space:]]+/)
                name = dir; gsub("/", "_", name)
                key = ""; count = 0
                for (i = 1; i <= n; i++) {
                    t = tok[i]
                    if (t == "") continue
                    if (t == "NAME" || t == "SOURCES" || t == "DEPS" || t == "PRIVATE_DEPS") { key = t; continue }
                    if (key == "NAME") name = t
                    else if (key == "SOURCES") { source[++count] = t }
                }
                if (count == 0) print "G", name, list
                for (i = 1; i <= count; i++) {
                    path = dir "/" source[i]
                    while (path ~ /[^\/]+\/\.\.\//) sub(/[^\/]+\/\.\.\//, "", path)
                    print "S", name, path
                }
                delete source
            }
        }'
    done
}

rules=game/scripts/LAYERS
if [ -f "$rules" ]; then
    game_check=$(
        {
            find game -type f \( -name '*.hpp' -o -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) | sort | sed 's/^/F /'
            { grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' --include='*.cc' \
                "${include_pattern}game/" game || true; } |
                sed -E 's/^([^:]+):([0-9]+):.*include[[:space:]]*["<]([^">]+)[">].*/I \1 \2 \3/'
            cmake_sources
        } | awk -v rules="$rules" '
        function fail(msg) { print "layer check: " msg; bad = 1 }
        # The layer of a path: its longest folder or module entry; "" when none names it.
        function layer_of(path,    stem, best, best_len, e) {
            stem = path; sub(/\.(hpp|cpp|h|cc)$/, "", stem)
            best = ""; best_len = 0
            for (e in entry) {
                if (e ~ /\/$/) { if (index(path, e) != 1) continue }
                else if (stem != e) continue
                if (length(e) > best_len) { best = entry[e]; best_len = length(e) }
            }
            return best
        }
        function may_include(from, to,    i, n, below) {
            if (from == to) return 1
            n = split(lower[from], below, " ")
            for (i = 1; i <= n; i++) if (below[i] != "" && may_include(below[i], to)) return 1
            return 0
        }
        BEGIN {
            while ((getline line < rules) > 0) {
                sub(/#.*/, "", line)
                n = split(line, f, /[[:space:]]+/)
                first = (f[1] == "") ? 2 : 1
                if (n < first) continue
                word = f[first]
                if (word == "layer") {
                    current = f[first + 1]; library[current] = f[first + 2]; lower[current] = ""
                    if (current in seen) fail(rules ": layer " current " is declared twice")
                    seen[current] = 1
                    if (n >= first + 3 && f[first + 3] != ":") fail(rules ": \"" line "\": the layers below follow a spaced colon")
                    if (f[first + 3] == ":") for (i = first + 4; i <= n; i++) lower[current] = lower[current] " " f[i]
                } else if (word == "allow") {
                    allowed[f[first + 1] " " f[first + 2]] = 1
                } else if (current == "") {
                    fail(rules ": a path before the first layer: " word)
                } else {
                    if (word in entry) fail(rules ": " word " is named twice")
                    entry[word] = current
                }
            }
            for (l in lower) {
                n = split(lower[l], below, " ")
                for (i = 1; i <= n; i++) if (!(below[i] in library)) fail(rules ": layer " l " names an unknown layer " below[i])
            }
        }
        $1 == "F" {
            layer = layer_of($2)
            if (layer == "") fail($2 " is in no layer of " rules)
            else if ($2 ~ /\.(cpp|cc)$/) expected[$2] = library[layer]
            next
        }
        $1 == "I" {
            from = layer_of($2); to = layer_of($4)
            if (from == "" || to == "" || may_include(from, to)) next
            if (($2 " " $4) in allowed) { used[$2 " " $4] = 1; next }
            fail($2 ":" $3 ": " from " may not include " $4 " (" to ")")
            next
        }
        $1 == "S" {
            if ($3 in built) fail($3 " is built by both " built[$3] " and " $2)
            built[$3] = $2
            next
        }
        $1 == "G" { fail($3 ": " $2 " names no SOURCES (game/ libraries name their files)"); next }
        END {
            for (s in expected) {
                if (!(s in built)) fail(s " (layer library " expected[s] ") is built by no library")
                else if (built[s] != expected[s]) fail(s " belongs to " expected[s] " (" rules ") but " built[s] " builds it")
            }
            for (s in built) if (!(s in expected)) fail("a CMake list builds " s ", which is no game source")
            for (a in allowed) if (!(a in used)) fail(rules ": the exception " a " is no longer needed")
            exit bad
        }') || status=1
    if [ -n "$game_check" ]; then
        echo "$game_check" | sort >&2
    fi
fi

[ $status -eq 0 ] && echo "layer check: the include arrows point down"
exit $status
