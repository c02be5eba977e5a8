#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-qpa-plugins
  libx11-dev libxrandr-dev libxext-dev libxtst-dev libxfixes-dev libxi-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libavdevice-dev
  libavfilter-dev libpostproc-dev
  libswresample-dev ffmpeg
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  libsdl2-dev espeak-ng
  iproute2 util-linux
  fonts-dejavu-core fonts-noto-cjk
  libssl-dev libcurl4-openssl-dev libcpp-httplib-dev
  qt6-webengine-dev libpoppler-qt6-dev poppler-utils
  libreoffice-impress libreoffice-writer libreoffice-calc
  libxres-dev libxcomposite-dev x11-apps trayer
  libpugixml-dev zlib1g-dev
  clang-14 libclang-rt-14-dev
  onboard ffmpegthumbnailer
  openbox
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
