#!/usr/bin/env bash
# "Resize with Pixtrel" as each file manager runs it: the build installed into a temporary root
# with the prefix /usr, as the package has it; the service menu validated; then every preset's
# Dolphin action, Thunar action and Nautilus script run with the placeholders expanded as the file
# manager expands them (Dolphin and Thunar: %F as one argument per selected path; Nautilus: the
# names relative to the folder it shows and $NAUTILUS_SCRIPT_SELECTED_FILE_PATHS), each writing
# the preset's files for one photo and one folder. Also: the notification with notify-send and
# silence without it, a preset that is not there, and the Thunar commands of the installed README.
#
# Usage: file_manager_actions.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
service_menu=$root/usr/share/kio/servicemenus/pixtrel-resize.desktop
thunar=$root/usr/share/pixtrel/thunar/uca.xml
scripts="$root/usr/share/pixtrel/nautilus-scripts/Resize with Pixtrel"
for file in "$service_menu" "$thunar" "$scripts" "$root/usr/libexec/pixtrel/resize-selection"; do
  [ -e "$file" ] || { echo "FAIL: not installed: $file"; exit 1; }
done

echo "== the service menu"
if command -v desktop-file-validate > /dev/null; then
  # A service menu is of KDE's type Service, for which the specification knows no MimeType and no
  # Actions; everything else must pass.
  desktop-file-validate "$service_menu" > "$work/validate.log" 2>&1 || :
  if grep -v -E 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"' \
    "$work/validate.log" | grep .; then
    fail "desktop-file-validate"
  fi
else
  echo "desktop-file-validate is not installed: not validated"
fi
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$thunar" ||
  fail "the Thunar actions are not well-formed XML"

# The photos a user selects: one photo, and a folder with a photo and a sub-folder.
selection=$work/selection
mkdir -p "$selection/trip/day1"
cp "$source/examples/photos/meadow.jpg" "$selection/"
cp "$source/examples/photos/tiles.bmp" "$selection/trip/"
cp "$source/examples/photos/lighthouse.png" "$selection/trip/day1/"

declare -A expected=(
  [320x240]="day1/lighthouse__320X240_KeepAspectRatio.png meadow__320X240_KeepAspectRatio.jpg tiles__320X240_KeepAspectRatio.bmp"
  [64x64-icon]="day1/lighthouse__64X64.ico meadow__64X64.ico tiles__64X64.ico"
  [same-size-png]="day1/lighthouse__-1X-1.png meadow__-1X-1.png tiles__-1X-1.png"
)

# The files below resized/, sorted, and whether each is an image of its extension.
written() {
  (cd "$selection/resized" 2> /dev/null && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' |
    sed 's/ $//')
}

# Runs a command line in CWD as the file manager would, the installed paths moved to the root.
check_run() {  # WHAT PRESET CWD COMMAND...
  local what=$1 preset=$2 cwd=$3
  shift 3
  rm -rf "$selection/resized"
  local status=0
  (cd "$cwd" && env -u NAUTILUS_SCRIPT_SELECTED_FILE_PATHS PATH="$work/no-notify:/usr/bin:/bin" \
    "$@") > "$work/out" 2>&1 || status=$?
  local got
  got=$(written)
  if [ "$status" -ne 0 ] || [ "$got" != "${expected[$preset]}" ]; then
    cat "$work/out"
    fail "$what, $preset: status $status, wrote '$got', expected '${expected[$preset]}'"
  elif [ -s "$work/out" ]; then
    cat "$work/out"
    fail "$what, $preset: printed something without notify-send"
  else
    echo "$what, $preset: $got"
  fi
}

# A command line of a menu: the placeholder %F expanded, the installed runner's path in the root.
expand() {  # LINE -> words, one per line
  local word
  for word in $1; do
    case $word in
      %F) printf '%s\n' "$selection/meadow.jpg" "$selection/trip" ;;
      /usr/*) printf '%s\n' "$root$word" ;;
      *) printf '%s\n' "$word" ;;
    esac
  done
}

mkdir -p "$work/no-notify"
presets=$(sed -n 's/^\([^#][^\t]*\)\t.*/\1/p' "$source/packaging/presets/captions")
[ -n "$presets" ] || { echo "FAIL: no presets"; exit 1; }
for preset in $presets; do
  caption=$(sed -n "s/^$preset\t//p" "$source/packaging/presets/captions")

  exec_line=$(sed -n "/^\[Desktop Action pixtrel${preset//[^A-Za-z0-9]/}\]/,/^\[/s/^Exec=//p" \
    "$service_menu")
  [ -n "$exec_line" ] || fail "Dolphin: no action for $preset"
  mapfile -t words < <(expand "$exec_line")
  check_run Dolphin "$preset" / "${words[@]}"

  command_line=$(python3 - "$thunar" "pixtrel-$preset" << 'EOF'
import sys, xml.dom.minidom
for action in xml.dom.minidom.parse(sys.argv[1]).getElementsByTagName("action"):
    text = lambda tag: action.getElementsByTagName(tag)[0].firstChild.data
    if text("unique-id") == sys.argv[2]:
        print(text("command"))
EOF
  )
  [ -n "$command_line" ] || fail "Thunar: no action for $preset"
  mapfile -t words < <(expand "$command_line")
  check_run Thunar "$preset" "$HOME" "${words[@]}"

  script="$scripts/$caption"
  if [ ! -x "$script" ]; then
    fail "Nautilus: no script '$caption'"
    continue
  fi
  sed "s|'/usr/|'$root/usr/|" "$script" > "$work/nautilus-script"
  chmod +x "$work/nautilus-script"
  check_run "Nautilus (arguments)" "$preset" "$selection" "$work/nautilus-script" meadow.jpg trip
  check_run "Nautilus (variable)" "$preset" "$selection" \
    env NAUTILUS_SCRIPT_SELECTED_FILE_PATHS="$selection/meadow.jpg"$'\n'"$selection/trip"$'\n' \
    "$work/nautilus-script"
done

echo "== the notification"
mkdir -p "$work/notify"
cat > "$work/notify/notify-send" << EOF
#!/bin/sh
for arg in "\$@"; do printf '[%s]' "\$arg"; done >> "$work/notifications"
echo >> "$work/notifications"
echo 7
EOF
chmod +x "$work/notify/notify-send"
rm -rf "$selection/resized"
(cd / && PATH="$work/notify:/usr/bin:/bin" "$root/usr/libexec/pixtrel/resize-selection" 320x240 \
  "$selection/meadow.jpg" "$selection/trip") || fail "the run with notify-send"
first=$(head -n 1 "$work/notifications")
last=$(tail -n 1 "$work/notifications")
[[ $first == *"[Resize with Pixtrel][Resizing 2 selected item(s)…]" ]] ||
  fail "first notification: $first"
[[ $last == *"[--replace-id=7]"*"[Resize with Pixtrel: done][3 file(s) written in $selection]" ]] ||
  fail "last notification: $last"

echo "== a preset that is not there"
status=0
"$root/usr/libexec/pixtrel/resize-selection" no-such-preset "$selection/meadow.jpg" \
  2> "$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q "no preset 'no-such-preset'" "$work/err" ||
  fail "a missing preset: status $status, $(cat "$work/err")"

echo "== the Thunar commands of the README"
readme=$root/usr/share/doc/pixtrel/README.file-managers
sed -n '/^Thunar/,/^or add them/p' "$readme" | sed -n 's/^    //p' |
  sed "s|/usr/share/|$root/usr/share/|g; s|/tmp/pixtrel-uca.xml|$work/pixtrel-uca.xml|g" \
    > "$work/thunar-steps.sh"
for start in fresh existing; do
  home=$work/home-$start
  mkdir -p "$home/.config/Thunar"
  if [ $start = existing ]; then
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<actions>\n<action><name>Mine</name><unique-id>1</unique-id><command>true</command></action>\n</actions>\n' \
      > "$home/.config/Thunar/uca.xml"
  fi
  HOME=$home bash -e "$work/thunar-steps.sh" || fail "Thunar steps ($start)"
  ids=$(python3 -c 'import sys, xml.dom.minidom
d = xml.dom.minidom.parse(sys.argv[1])
print(" ".join(a.getElementsByTagName("unique-id")[0].firstChild.data for a in d.getElementsByTagName("action")))' \
    "$home/.config/Thunar/uca.xml") || fail "Thunar steps ($start): not XML"
  want=$(for p in $presets; do printf 'pixtrel-%s ' "$p"; done | sed 's/ $//')
  [ $start = existing ] && want="1 $want"
  [ "$ids" = "$want" ] || fail "Thunar steps ($start): actions '$ids', expected '$want'"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all file-manager actions write their files"
