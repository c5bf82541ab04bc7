#!/usr/bin/env bash
# tools/check_layers.sh on copies of the source tree: each case changes one thing in a fresh
# copy and expects the check to pass, or to fail naming the problem.
# Usage: tests/tools/check_layers_test.sh <source root>
set -euo pipefail
root=$(cd "${1:?usage: $0 <source root>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

append() {  # file, line
    printf '%s\n' "$2" >> "$1"
}

# name | change (a shell command run in the copy) | expected exit code | expected message
cases=(
    "the tree as it is|true|0|the include arrows point down"
    "a screen includes the kit, a dialog and the state|append game/scripts/ui/store_view.cpp '#include \"game/scripts/ui/modal/error.hpp\"'; append game/scripts/ui/store_view.cpp '#include \"game/scripts/velmora2/inbox.hpp\"'|0|the include arrows point down"
    "a dialog includes a widget|append game/scripts/ui/heat_modal.cpp '#include \"game/scripts/ui/widgets/item_widget.hpp\"'|0|the include arrows point down"
    "the kit includes a screen|append game/scripts/ui/format.cpp '#include \"game/scripts/ui/status_panel.hpp\"'|1|game/scripts/ui/format.cpp:"
    "the kit includes a screen, spaced and bracketed|append game/scripts/ui/titled_view.hpp '#  include <game/scripts/ui/main_view.hpp>'|1|kit may not include game/scripts/ui/main_view.hpp (screens)"
    "the state includes a widget|append game/scripts/velmora2/inbox.cpp '#include \"game/scripts/ui/widgets/item_widget.hpp\"'|1|state may not include game/scripts/ui/widgets/item_widget.hpp (widgets)"
    "a widget includes a dialog|append game/scripts/ui/widgets/stat_boost.cpp '#include \"game/scripts/ui/modal/error.hpp\"'|1|widgets may not include game/scripts/ui/modal/error.hpp (dialogs)"
    "a dialog at the top of ui/ includes a screen|append game/scripts/ui/rent_modal.cpp '#include \"game/scripts/ui/vault.hpp\"'|1|dialogs may not include game/scripts/ui/vault.hpp (screens)"
    "a module of ui/widgets/ held by the kit includes a widget|append game/scripts/ui/widgets/picture_with_backlight.cpp '#include \"game/scripts/ui/widgets/item_widget.hpp\"'|1|kit may not include game/scripts/ui/widgets/item_widget.hpp (widgets)"
    "the view framework includes the kit|append game/scripts/ui/core/view.cpp '#include \"game/scripts/ui/config.hpp\"'|1|core may not include game/scripts/ui/config.hpp (kit)"
    "the screens reach the boot steps|append game/scripts/game.cpp '#include \"game/boot/boot.hpp\"'|1|screens may not include game/boot/boot.hpp (boot)"
    "a new source in no library|append game/scripts/ui/new_screen.cpp 'int x;'|1|game/scripts/ui/new_screen.cpp (layer library game_screens) is built by no library"
    "a kit source built by the screens|sed -i -e '/^    ui\\/format.cpp\$/d' -e 's#^    ui/store_view.cpp\$#&\\n    ui/format.cpp#' game/scripts/CMakeLists.txt|1|game/scripts/ui/format.cpp belongs to game_kit"
    "a game library that names no files|append game/scripts/util/CMakeLists.txt 'velmora_library(NAME game_extra DEPS game_scripts_lib)'|1|game_extra names no SOURCES"
    "an exception that nothing needs|append game/scripts/LAYERS 'allow game/scripts/ui/format.cpp game/scripts/ui/main_view.hpp'|1|the exception game/scripts/ui/format.cpp game/scripts/ui/main_view.hpp is no longer needed"
    "an exception lets one include up|append game/scripts/LAYERS 'allow game/scripts/ui/format.cpp game/scripts/ui/main_view.hpp'; append game/scripts/ui/format.cpp '#include \"game/scripts/ui/main_view.hpp\"'|0|the include arrows point down"
    "the engine includes the game|append engine/core/log.cpp '#include \"game/scripts/lib/records.hpp\"'|1|engine/ may not include native game app"
    "the game includes the app|append game/scripts/game.cpp '#include \"app/console/console.hpp\"'|1|game/ may not include app"
)

# What the check reads: the sources, the CMake lists, the rules file and the check itself.
base="$work/base"
mkdir -p "$base"
(cd "$root" && find engine native game app tools -type f \
    \( -name '*.hpp' -o -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name CMakeLists.txt \
       -o -name LAYERS -o -name check_layers.sh \) -exec cp --parents -t "$base" {} +)

failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r name change expected_rc expected_text <<< "$c"
    copy="$work/tree"
    rm -rf "$copy"
    cp -r "$base" "$copy"
    (cd "$copy" && eval "$change")
    rc=0
    out=$("$copy/tools/check_layers.sh" "$copy" 2>&1) || rc=$?
    if [ "$rc" != "$expected_rc" ] || ! grep -qF -- "$expected_text" <<< "$out"; then
        echo "FAIL: $name: exit $rc (expected $expected_rc), output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
done
[ "$failures" -eq 0 ]
