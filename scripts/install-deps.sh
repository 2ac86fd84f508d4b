#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. Safe to run again.
# With package names as arguments, installs those instead (when missing).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libdeflate-dev libcairo2-dev
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  libjpeg-turbo-progs python3 python3-pil
  libwebp-dev libheif-dev libjxl-dev liblcms2-dev libbrotli-dev libraw-dev
  webp libheif-examples libjxl-tools libimage-exiftool-perl libraw-bin libtiff-tools giflib-tools
  icoutils gifsicle
  file desktop-file-utils appstream lintian man-db bsdextrautils bash-completion
  dosfstools exfatprogs fusefat exfat-fuse
  liblcms2-utils icc-profiles-free colord-data libgs-common
)

[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
