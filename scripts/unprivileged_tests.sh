#!/usr/bin/env bash
# Runs as an ordinary user the tests that skip (or leave out a check) under root, because
# permission bits do not stop root. CI runs as root, so without this they never run there.
# As root it creates the system user UCHIKO_TEST_USER (default uchiko-test) when missing;
# as any other user it runs them as that user. A skip or a failure fails the script.
# Usage: scripts/unprivileged_tests.sh   (after a build; build folder UCHIKO_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test_checks.sh
build=${UCHIKO_BUILD_DIR:-build}
user=${UCHIKO_TEST_USER:-uchiko-test}

# BINARY:FILTER for every test with a root-only branch.
tests=(
  "support_tests:IniFileTest.FailedWriteIntoAReadOnlyFolder:IniFileTest.AnUnreadableFileIsNotOverwritten"
  "platform_tests:FileSystem.FailedAtomicWriteKeepsTheOldFile"
)

# A root-only branch added later must be listed here, or it would silently never run in CI.
# Markers: a skip that names root, or a check of the effective user id against root.
found=$(find src -name '*_test.cpp' -exec awk '
  FNR == 1 { name = "" }
  /^TEST(_F|_P)?\(/ { t = $0; sub(/^TEST(_F|_P)?\(/, "", t); sub(/\).*/, "", t); gsub(/ /, "", t)
                      sub(/,/, ".", t); name = t }
  /GTEST_SKIP\(\).*root|geteuid\(\) *!= *0/ && name != "" {
    n = split(FILENAME, p, "/"); print p[n - 1] "_tests " name }
' {} + | sort -u)
unlisted=0
while read -r binary name; do
  [[ -z $binary ]] && continue
  listed=0
  for entry in "${tests[@]}"; do
    [[ ${entry%%:*} == "$binary" && ":${entry#*:}:" == *":$name:"* ]] && listed=1
  done
  if ((!listed)); then
    echo "FAILED: $binary $name has a root-only branch; add it to scripts/unprivileged_tests.sh" >&2
    unlisted=1
  fi
done <<<"$found"
((unlisted == 0)) || exit 1

# The binaries go to a scratch folder the user owns, so they run whatever the permissions on
# the way to the build folder; the user's temporary files go there too.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/tmp"
for entry in "${tests[@]}"; do
  cp "$build/${entry%%:*}" "$scratch/bin/"
done

run=()
if [[ $(id -u) -eq 0 ]]; then
  if ! id -u "$user" >/dev/null 2>&1; then
    echo "Creating the system user $user"
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  fi
  chown -R "$user:" "$scratch"
  chmod 700 "$scratch"
  run=(runuser -u "$user" --)
fi
[[ $("${run[@]}" id -u) -ne 0 ]] || { echo "FAILED: still root" >&2; exit 1; }

status=0
for entry in "${tests[@]}"; do
  expect_passed "${entry#*:}" "${run[@]}" env HOME="$scratch" TMPDIR="$scratch/tmp" \
    "$scratch/bin/${entry%%:*}" || status=1
done
exit "$status"
