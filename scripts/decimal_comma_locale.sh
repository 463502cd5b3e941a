#!/usr/bin/env bash
# Installs a locale with a decimal comma (de_DE.UTF-8) when it is missing, then runs the test
# that needs one: it checks that number texts in files ignore the process locale, and skips
# where no such locale exists, as on a bare Debian. Usage: scripts/decimal_comma_locale.sh
# (after a build; the build folder is UCHIKO_BUILD_DIR or build).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test_checks.sh
build=${UCHIKO_BUILD_DIR:-build}

if ! locale -a | grep -qiE '^de_DE\.utf-?8$'; then
  if [[ $(id -u) -eq 0 ]]; then SUDO=(); else SUDO=(sudo); fi
  if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends locales
  fi
  echo "Generating the de_DE.UTF-8 locale"
  if grep -qE '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${SUDO[@]}" sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  elif ! grep -qE '^de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${SUDO[@]}" locale-gen
  locale -a | grep -qiE '^de_DE\.utf-?8$' || { echo "de_DE.UTF-8 is still missing" >&2; exit 1; }
fi

expect_passed FromStr.NumbersIgnoreTheProcessLocale "$build/support_tests"
