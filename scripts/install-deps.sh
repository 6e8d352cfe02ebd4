#!/usr/bin/env bash
# Installs every Debian package the program needs to build, run and test.
# Idempotent: installs nothing when all is present and runs `apt-get update`
# only when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  # Qt 6 (Core, Gui, Widgets, Network) and its platform plugins
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # Qt's own Japanese texts for the standard dialogs and context menus
  qt6-translations-l10n
  # Qt 6 SVG (the program's art) and WebEngine (the server notice page)
  qt6-svg-dev qt6-webengine-dev
  # opening files and addresses with the desktop's handler
  xdg-utils
  # libraries
  libcurl4-openssl-dev nlohmann-json3-dev rapidjson-dev libxml2-dev libzip-dev nettle-dev
  libhpdf-dev libpng-dev libgphoto2-dev
  # releasing the desktop's automount of a tablet (GIO)
  libglib2.0-dev
  # raw DEFLATE of zip entries compressed on worker threads
  zlib1g-dev libdeflate-dev
  # fonts used by the UI, the PDF output and the blackboards
  fonts-ipaexfont-gothic fonts-motoya-l-maruberi
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth zip unzip openssl curl
  # reading the PDF files back in the tests (pdfinfo, pdftotext, pdftoppm)
  poppler-utils
  # the reference resizer the image resampling benchmark compares against
  imagemagick
  # the reference EXIF reader the EXIF benchmark compares against
  libexiv2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
