#!/usr/bin/env bash
# Prepares what the Windows cross build needs: Debian's MinGW-w64 compilers and Wine, and the
# libraries Debian has no Windows package of (PCRE2, GoogleTest), built from Debian's own
# sources into a prefix. Safe to run again: what is there already is kept.
# Usage: scripts/windows_deps.sh [DEPS_DIR]   (default build-win/deps; the prefix is DEPS_DIR/prefix)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS_DIR=$(realpath -m "${1:-${UCHIKO_WINDOWS_DEPS:-build-win/deps}}")
PREFIX=$DEPS_DIR/prefix
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
mkdir -p "$DEPS_DIR" "$PREFIX"

# ---------------------------------------------------------------- packages
packages=(mingw-w64 wine64 googletest cmake ninja-build pkg-config)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  SUDO=()
  [[ $(id -u) -eq 0 ]] || SUDO=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake_cross() {  # SOURCE BUILD [options...]
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" -j1 >/dev/null
  cmake --install "$build" >/dev/null
}

# ---------------------------------------------------------------- PCRE2
# Debian's source package, through a private list of source archives so the system's lists
# stay untouched: the same archive and suite that apt already uses for binary packages.
if [[ ! -f $PREFIX/lib/libpcre2-posix.a ]]; then
  apt_dir=$DEPS_DIR/apt
  mkdir -p "$apt_dir/lists/partial" "$DEPS_DIR/src"
  apt-cache policy | awk '/\/debian\/? / && / Packages$/ {split($3, s, "/"); print $2, s[1]}' | sort -u |
    while read -r uri suite; do
      echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
    done >"$apt_dir/sources.list"
  [[ -s $apt_dir/sources.list ]] || { echo "windows_deps: no Debian archive in apt's sources" >&2; exit 1; }
  apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=/nonexistent
            -o "Dir::State::Lists=$apt_dir/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -q >/dev/null
  (cd "$DEPS_DIR/src" && apt-get "${apt_opts[@]}" source --download-only pcre2 >/dev/null)
  tarball=$(ls "$DEPS_DIR"/src/pcre2_*.orig.tar.* | head -n1)
  rm -rf "$DEPS_DIR/src/pcre2"
  mkdir -p "$DEPS_DIR/src/pcre2"
  tar -xf "$tarball" -C "$DEPS_DIR/src/pcre2" --strip-components=1
  echo "PCRE2 from $(basename "$tarball")"
  cmake_cross "$DEPS_DIR/src/pcre2" "$DEPS_DIR/build-pcre2" \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
fi

# ---------------------------------------------------------------- GoogleTest
# The sources that libgtest-dev installs, for the Debian version the native tests use.
if [[ ! -f $PREFIX/lib/libgtest.a ]]; then
  echo "GoogleTest from /usr/src/googletest"
  cmake_cross /usr/src/googletest "$DEPS_DIR/build-googletest" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
fi

echo "Windows libraries in $PREFIX"
