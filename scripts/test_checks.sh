# shellcheck shell=bash
# Sourced by the CI scripts that run tests the normal run skips.
# expect_passed FILTER COMMAND...: runs the gtest binary COMMAND with --gtest_filter=FILTER
# (names joined by ':') and fails unless every named test ran and passed; a skip is a failure,
# since these scripts exist to make those tests run.
expect_passed() {
  local filter=$1 out rc=0 name missing=0
  shift
  out=$("$@" --gtest_filter="$filter" --gtest_color=no 2>&1) || rc=$?
  printf '%s\n' "$out"
  if ((rc != 0)); then
    echo "FAILED: $* exited with $rc" >&2
    return 1
  fi
  if grep -q '^\[  SKIPPED \]' <<<"$out"; then
    echo "FAILED: tests were skipped: $filter" >&2
    return 1
  fi
  for name in ${filter//:/ }; do
    if ! grep -qF "[       OK ] $name (" <<<"$out"; then
      echo "FAILED: $name did not run" >&2
      missing=1
    fi
  done
  return "$missing"
}
