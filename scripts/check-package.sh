#!/usr/bin/env bash
# The checks a Debian packager runs, on the package CPack builds from a release build with the
# window: its control fields, desktop-file-validate, appstreamcli validate, lintian, and the
# package unpacked into a temporary root, from where both programs give the version, the example
# lists run, the manual pages list the options of --help, and the shell completion completes.
#
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail

build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== the package"
if ! (cd "$build" && cpack -G DEB -B "$work/cpack") > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/cpack/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { cat "$work/cpack.log"; exit 1; }
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"
dpkg-deb -f "$deb" Package Version Maintainer Section Depends

[ "$(dpkg-deb -f "$deb" Package)" = pixtrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
# Libraries only dpkg-shlibdeps names: the Depends line was not written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6widgets6 libjpeg62-turbo libpng16-16 libtiff6 libgif7 libcairo2 \
  libwebp7 libwebpdemux2 libheif1 libjxl0.7 libraw20 \
  qt6-qpa-plugins; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package"
done

echo "== lintian"
# lintian unpacks and reads the package; as root it would do so with every privilege, so it runs
# as nobody on a copy of the package that nobody can read.
lint=(lintian --display-info --display-experimental --fail-on error)
cp "$deb" "$work/lint.deb"
chmod 644 "$work/lint.deb"
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$work/lint-home"
  chown nobody "$work/lint-home"
  lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env
        env HOME="$work/lint-home" TMPDIR="$work/lint-home" "${lint[@]}")
fi
if ! (cd "$work" && "${lint[@]}" "$work/lint.deb"); then
  fail "lintian found errors"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$root/usr/share/applications/pixtrel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli"

echo "== Resize with Pixtrel in the file managers"
# The runner, its presets and the menus of each file manager (tests/tools/file_manager_actions.sh
# runs them); the service menu is of KDE's type Service, for which the specification knows no
# MimeType and no Actions: everything else of it must pass.
for file in usr/libexec/pixtrel/resize-selection usr/share/kio/servicemenus/pixtrel-resize.desktop \
  usr/share/pixtrel/thunar/uca.xml usr/share/doc/pixtrel/README.file-managers; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/libexec/pixtrel/resize-selection" ] || fail "the runner is not executable"
while IFS=$'\t' read -r preset caption; do
  [[ $preset == \#* || -z $preset ]] && continue
  [ -f "$root/usr/share/pixtrel/presets/$preset.ini" ] || fail "the package lacks preset $preset"
  [ -x "$root/usr/share/pixtrel/nautilus-scripts/Resize with Pixtrel/$caption" ] ||
    fail "the package lacks the Nautilus script '$caption'"
  grep -q "^Exec=/usr/libexec/pixtrel/resize-selection $preset %F$" \
    "$root/usr/share/kio/servicemenus/pixtrel-resize.desktop" || fail "no Dolphin action $preset"
  grep -q "<command>/usr/libexec/pixtrel/resize-selection $preset %F</command>" \
    "$root/usr/share/pixtrel/thunar/uca.xml" || fail "no Thunar action $preset"
done < "$(dirname "$0")/../packaging/presets/captions"
desktop-file-validate "$root/usr/share/kio/servicemenus/pixtrel-resize.desktop" \
  > "$work/service-menu.log" 2>&1 || :
if grep -v -E 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"' \
  "$work/service-menu.log" | grep .; then
  fail "desktop-file-validate of the service menu"
fi

echo "== the watched folder's user unit"
unit=usr/lib/systemd/user/pixtrel-watch@.service
[ -f "$root/$unit" ] || fail "the package lacks /$unit"
grep -q "' /usr/bin/pixtrel-batch %E/pixtrel/%i.ini$" "$root/$unit" || fail "the unit runs another program"
if command -v systemd-analyze > /dev/null; then
  mkdir "$work/units"
  cp "$root/$unit" "$work/units/pixtrel-watch@320x240.service"
  # Its warnings come on standard error with status 0: any output fails.
  systemd-analyze verify --man=no "$work/units/pixtrel-watch@320x240.service" > "$work/unit.log" 2>&1 ||
    fail "systemd-analyze verify of the unit"
  if grep . "$work/unit.log"; then fail "systemd-analyze verify of the unit"; fi
else
  echo "systemd-analyze is not installed: the unit is not verified"
fi
echo "== one version everywhere"
expect_line() {  # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: '$3', expected '$2'"
}
expect_line "pixtrel-batch --version" "pixtrel-batch (Pixtrel) $version" \
  "$("$root/usr/bin/pixtrel-batch" --version)"
# Without a display: the window's --version and --help need none.
expect_line "pixtrel --version" "pixtrel (Pixtrel) $version" \
  "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$root/usr/bin/pixtrel" --version)"
expect_line "AppStream release" "1" \
  "$(grep -c "<release version=\"$version\"" "$root"/usr/share/metainfo/*.metainfo.xml)"
expect_line "changelog" "pixtrel ($version) unstable; urgency=medium" \
  "$(zcat "$root/usr/share/doc/pixtrel/changelog.gz" | head -n 1)"
for page in pixtrel pixtrel-batch; do
  [[ "$(zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1)" == *"\"Pixtrel $version\""* ]] ||
    fail "manual page $page(1) does not name version $version"
done

echo "== the example lists, run from the package"
mkdir "$work/run"
cp -r "$root/usr/share/doc/pixtrel/examples" "$work/run/"
status=0
(cd "$work/run" && "$root/usr/bin/pixtrel-batch" --color=never examples/PhotoList.ini \
  examples/ResizeList.ini) > "$work/run.log" 2>&1 || status=$?
expected=$(($(grep -c '^\[PhotoSection' "$work/run/examples/PhotoList.ini") *
  $(grep -c '^\[ResizeSection' "$work/run/examples/ResizeList.ini")))
written=$(find "$work/run/out/examples" -type f | wc -l)
if [ "$status" -ne 0 ] || [ "$written" -ne "$expected" ] || [ "$expected" -eq 0 ]; then
  cat "$work/run.log"
  fail "example run: status $status, $written files written of $expected"
else
  echo "$written files written"
fi

echo "== manual pages and --help"
# The heads of the option paragraphs ("-r, --resize-list=FILE", "--help"): in --help indented by
# two or more spaces, in the rendered manual page by seven.
help_options() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$1" --help |
    sed -n 's/^  \+\(-[^ ]*\(, --[^ ]*\)\?\).*/\1/p' | sort
}
manual_options() {
  MANWIDTH=200 man --warnings -l "$1" 2> "$work/man-warnings" | col -b |
    sed -n '/^OPTIONS/,/^[A-Z]/p' | sed -n 's/^       \(-[^ ]*\(, --[^ ]*\)\?\).*/\1/p' | sort
}
for program in pixtrel pixtrel-batch; do
  page="$root/usr/share/man/man1/$program.1.gz"
  help=$(help_options "$root/usr/bin/$program")
  manual=$(manual_options "$page")
  if [ -s "$work/man-warnings" ]; then
    cat "$work/man-warnings"
    fail "$program(1) has roff warnings"
  fi
  if [ -z "$help" ] || [ "$help" != "$manual" ]; then
    diff <(echo "$help") <(echo "$manual") | sed 's/^</  --help:/; s/^>/  manual:/' || true
    fail "$program(1) and $program --help list different options"
  fi
done

echo "== the default number of jobs"
# The processors this script may use, worked out apart from the program: the affinity mask (nproc,
# without the OpenMP variables it also obeys), capped by the CPU quota of every control group the
# process is in, cgroup v2 ("cpu.max") and v1 ("cpu.cfs_quota_us"), up to the top of each mount.
usable_cpus() {
  local cpus version group top mount dir quota period limit
  cpus=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
  for version in 2 1; do
    group= top= mount=
    if [ "$version" = 2 ]; then
      group=$(sed -n 's/^0:://p' /proc/self/cgroup)
      read -r top mount < <(awk '/ - cgroup2 / { print $4, $5; exit }' /proc/self/mountinfo) || :
    else
      group=$(awk -F: '$2 ~ /(^|,)cpu(,|$)/ { print $3; exit }' /proc/self/cgroup)
      read -r top mount < <(awk '/ - cgroup / && $NF ~ /(^|,)cpu(,|$)/ { print $4, $5; exit }' \
        /proc/self/mountinfo) || :
    fi
    [ -n "$group" ] && [ -n "$mount" ] || continue
    # The mount shows the hierarchy from its root down (a container's own part of it).
    [ "$top" = / ] || { [[ $group == "$top" || $group == "$top"/* ]] && group=${group#"$top"}; } ||
      continue
    dir=$mount${group%/}
    while :; do
      limit=
      if [ -r "$dir/cpu.max" ]; then
        read -r quota period < "$dir/cpu.max"
        [ "$quota" != max ] && limit=$(((quota + period - 1) / period))
      elif [ -r "$dir/cpu.cfs_quota_us" ] && [ -r "$dir/cpu.cfs_period_us" ]; then
        quota=$(cat "$dir/cpu.cfs_quota_us")
        period=$(cat "$dir/cpu.cfs_period_us")
        [ "$quota" -gt 0 ] && limit=$(((quota + period - 1) / period))
      fi
      [ -n "$limit" ] && [ "$limit" -lt "$cpus" ] && cpus=$((limit > 0 ? limit : 1))
      [ "$dir" = "$mount" ] && break
      dir=${dir%/*}
    done
  done
  echo "$cpus"
}
jobs=$(usable_cpus)
expect_line "the default jobs in pixtrel-batch --help" "$jobs" \
  "$("$root/usr/bin/pixtrel-batch" --help | sed -n 's/.*CPU quota), here \([0-9][0-9]*\)$/\1/p')"
echo "$jobs processors"

echo "== bash completion"
mkdir "$work/files" "$work/files/sub"
touch "$work/files/"{a.jpg,B.PNG,c.txt,d.ini,E.INI,F.TIF}
# Each case: what follows "pixtrel-batch " on the command line when Tab is pressed, "|", and the
# candidates offered.
completion_cases=(
  "--c|--color --color="
  "--color=|always auto never"
  "--color=a|always auto"
  # Sorted as the candidates are: 1 10 11 2 3 ... on a machine of 11 or more.
  "--jobs=|$(seq 1 "$jobs" | LC_ALL=C sort | paste -s -d ' ')"
  "--memory=|1G 256M 2G 4G 512M"
  "|E.INI d.ini sub"
  "d.ini |E.INI d.ini sub"
  "d.ini E.INI |"
  "--color d.ini |E.INI d.ini sub"
  "-r d.ini |B.PNG F.TIF a.jpg sub"
  "--resize-list=d.ini a.jpg |B.PNG F.TIF a.jpg sub"
  "--resize-list=|E.INI d.ini sub"
  "-j 2 -- --help |E.INI d.ini sub"
  "--re|--recursive --resize-list= --resume"
  "--k|--keep-aspect --keep-dates --keep-tree"
  "--d|--dry-run"
  "--log-format=|json text"
  "--shard=|"
  "--shard 1/4 |E.INI d.ini sub"
  "-R --shard=0/2 -r d.ini |B.PNG F.TIF a.jpg sub"
  "--size=8x6 --fit |B.PNG F.TIF a.jpg sub"
  "-s 8x6 --format=|$("$build/pixtrel_format_table" PIXTREL_EXTENSION_WORDS_WRITTEN | tr ' ' '\n' |
    LC_ALL=C sort | paste -s -d ' ')"
  "--sm|--smooth"
  "-s 8x6 --metadata=|keep keepwithoutlocation none"
  "-s 8x6 -q |"
  "-s 8x6 -q 80 |B.PNG F.TIF a.jpg sub"
)
# Every case under the locale given (as VAR=value words for env), else the one the checks run in.
check_completion() {
  local case line actual
  for case in "${completion_cases[@]}"; do
    line="pixtrel-batch ${case%%|*}"
    # The completion asks the program for its default number of jobs.
    actual=$(cd "$work/files" && env "$@" PATH="$root/usr/bin:$PATH" bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      compopt() { :; }
      # The words as bash makes them: split at blanks, "=" a word of its own.
      COMP_LINE=$2
      COMP_POINT=${#COMP_LINE}
      read -ra COMP_WORDS <<< "${COMP_LINE//=/ = }"
      [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _pixtrel_batch pixtrel-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -s -d " "
    ' completion "$root/usr/share/bash-completion/completions/pixtrel-batch" "$line")
    expect_line "completion of '$line'${1:+ with $*}" "${case#*|}" "$actual"
  done
}
check_completion
# Upper case by Turkish rules makes "ini" "İNİ" and "tif" "TİF", which would hide E.INI and F.TIF.
# The locale is made here when the system has its sources, as few machines have it installed.
mkdir "$work/locales"
# localedef exits 1 for warnings about the locale's sources while still making it.
localedef -i tr_TR -f UTF-8 "$work/locales/tr_TR.UTF-8" > /dev/null 2>&1 || :
if [ -e "$work/locales/tr_TR.UTF-8/LC_CTYPE" ]; then
  echo "in a Turkish locale"
  check_completion LOCPATH="$work/locales" LC_ALL=tr_TR.UTF-8
else
  echo "skipped: the completion in a Turkish locale (localedef cannot make tr_TR.UTF-8 here)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed"
  exit 1
fi
echo "every package check passed"
