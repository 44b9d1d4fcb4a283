#!/usr/bin/env bash
# Installs the Debian packages Garvel needs to build, test and run.
# Idempotent: prints nothing and touches nothing when everything is present;
# runs `apt-get update` only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libxml2-dev libzip-dev libjpeg-dev libcurl4-openssl-dev libicu-dev libcsv-dev libqrencode-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3
  libpq-dev postgresql
  wkhtmltopdf xdg-utils poppler-utils zip unzip zbar-tools
  desktop-file-utils shared-mime-info
  fonts-dejavu-core
  python3
  locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Our users run cs_CZ.UTF-8 and the tests run in it (scripts/test.sh). The
# locale is enabled in /etc/locale.gen, so that a later locale-gen (an update
# of the locales package) keeps it, and compiled into the system's archive.
if ! locale -a 2>/dev/null | grep -qix 'cs_CZ\.utf-\?8'; then
  echo "Generating the locale cs_CZ.UTF-8"
  if grep -q '^# *cs_CZ\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i 's/^# *\(cs_CZ\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^cs_CZ\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'cs_CZ.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen >/dev/null
fi
