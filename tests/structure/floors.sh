#!/usr/bin/env bash
# The folders' floors, read from the sources: nothing below the shell
# includes app/, the ground floor includes nothing of ours, the Lua core no
# shell or manager, and each subsystem's static library links exactly the
# folders of ours that its files include.
#   floors.sh <source folder>
set -u
src="$1"
status=0
complain() { echo "FAIL: $*"; status=1; }

# The folders of ours that the files of a folder include, one a line.
included_folders() {
    local folder="$1"
    {
        grep -rhoE '#include "[a-z_]+/' --include='*.h' --include='*.cpp' "$src/$folder" \
            | sed -E 's/#include "([a-z_]+)\//\1/'
        # The compiled-in resources come through the framework's generated header.
        grep -rlqE '#include [<"]BuiltInResources.h[>"]' --include='*.h' --include='*.cpp' "$src/$folder" && echo resources
    } | sort -u | grep -vx "$folder"
}

# The libraries of ours named on the link lines of tresk_<folder>, as folders.
linked_folders() {
    local folder="$1"
    awk -v target="tresk_$folder" '
        /target_link_libraries\(/ { inside = ($0 ~ "target_link_libraries\\(" target "[ )]") }
        inside { print; if ($0 ~ /\)/) inside = 0 }
    ' "$src/$folder/CMakeLists.txt" \
        | grep -oE 'tresk_[a-z0-9_]+' | sed 's/^tresk_//' | grep -vx "$folder" | sort -u
}

# The shell stands above every subsystem: only app/ and the plug-in include it.
for folder in foundation resources lua lua_api lua_usb lua_editor midi_devices modulators panel panel_editor \
              widgets properties manager; do
    hits="$(grep -rn '#include "app/' --include='*.h' --include='*.cpp' "$src/$folder" 2>/dev/null)"
    [ -z "$hits" ] || complain "$folder/ includes the shell:"$'\n'"$hits"
done

others="$(included_folders foundation | grep -vx resources)"
[ -z "$others" ] || complain "foundation/ includes $(echo $others)"

lua_up="$(included_folders lua | grep -xE 'app|manager|panel_editor|lua_editor|properties|widgets')"
[ -z "$lua_up" ] || complain "lua/ includes $(echo $lua_up)"

# Framework and outside libraries are not folders of ours.
not_ours='options|juce|lua_bindings|luabind|lua51'
checked=0
for cmake in "$src"/*/CMakeLists.txt; do
    folder="$(basename "$(dirname "$cmake")")"
    grep -q "add_library(tresk_$folder STATIC" "$cmake" || continue
    checked=$((checked + 1))
    includes="$(included_folders "$folder")"
    links="$(linked_folders "$folder" | grep -vxE "$not_ours")"
    missing="$(comm -23 <(echo "$includes" | sed '/^$/d') <(echo "$links" | sed '/^$/d'))"
    extra="$(comm -13 <(echo "$includes" | sed '/^$/d') <(echo "$links" | sed '/^$/d'))"
    [ -z "$missing" ] || complain "tresk_$folder includes but does not link: $(echo $missing)"
    [ -z "$extra" ] || complain "tresk_$folder links but includes nothing of: $(echo $extra)"
done
[ "$checked" -ge 12 ] || complain "only $checked libraries were found to check"

[ "$status" = 0 ] && echo "floors hold in $checked libraries"
exit "$status"
