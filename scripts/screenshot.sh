#!/usr/bin/env bash
# Draws docs/main-window.png (the main window after a run of the example lists), the same in
# German and Japanese (docs/main-window-de.png, docs/main-window-ja.png; Japanese needs a CJK font,
# Debian's fonts-noto-cjk) and docs/resize-setup.png (the Resize Setup dialog), under Xvfb.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (the window tests must be built there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The example lists use paths relative to the project root; their output lands in $work/out.
ln -s "$root/examples" "$work/examples"
mkdir -p "$root/docs"
cd "$work"
PIXTREL_SCREENSHOT="$root/docs/main-window.png" PIXTREL_SCREENSHOT_LISTS=examples \
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/test_shell_resize_run_test" Screenshot
for language in de ja; do
  rm -rf "$work/out"
  PIXTREL_SCREENSHOT="$root/docs/main-window-$language.png" PIXTREL_SCREENSHOT_LISTS=examples \
    PIXTREL_SCREENSHOT_LANGUAGE=$language QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/test_shell_resize_run_test" Screenshot
done
PIXTREL_DIALOG_SCREENSHOT="$root/docs/resize-setup.png" \
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/test_shell_resize_list_test" DialogScreenshot
