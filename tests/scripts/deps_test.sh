#!/usr/bin/env bash
# scripts/deps on a machine that lacks every package, with a package manager
# that talks a lot: one line per step and the talk in the log; when a step
# fails the talk is shown.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
for i in $(seq 1 200); do echo "Unpacking package-$i (1.0) ..."; done
case " $* " in
  *" install "*) [ -z "${STUB_FAIL:-}" ] || { echo "E: Unable to locate package bogus" >&2; exit 100; } ;;
  *" source "*) mkdir -p benchmark-1.7.1 && touch benchmark-1.7.1/CMakeLists.txt ;;
esac
exit 0
STUB
for tool in systemctl service; do printf '#!/bin/sh\nexit 0\n' >"$work/bin/$tool"; done
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
fail=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1" >&2
    fail=1
  fi
}

mkdir "$work/sources"
export ZORP_APT_SOURCES_DIR="$work/sources" ZORP_BENCHMARK_SOURCE="$work/benchmark"
out=$(PATH="$work/bin:$PATH" ZORP_DEPS_LOG="$work/deps.log" "$root/scripts/deps" 2>&1) || {
  echo "FAILED: scripts/deps exited with $?: $out" >&2
  exit 1
}
echo "$out"
check "one line per step" '[ "$(printf "%s\n" "$out" | wc -l)" -le 4 ]'
check "no package manager output shown" '! printf "%s" "$out" | grep -q Unpacking'
check "the output is in the log" '[ "$(grep -c Unpacking "$work/deps.log")" -ge 400 ]'
check "the install step is named" 'printf "%s" "$out" | grep -q "^deps: installing [0-9]* packages: cmake "'
check "the benchmark source is fetched" '[ -f "$work/benchmark/CMakeLists.txt" ]'
check "through a source list of its own" 'grep -q "^Types: deb-src" "$work/sources/zorp-deb-src.sources"'
out=$(PATH="$work/bin:$PATH" ZORP_DEPS_LOG="$work/deps.log" "$root/scripts/deps" 2>&1)
check "the source is fetched once" '! printf "%s" "$out" | grep -q "fetching"'

if out=$(PATH="$work/bin:$PATH" ZORP_DEPS_LOG="$work/deps.log" STUB_FAIL=1 "$root/scripts/deps" 2>&1); then
  echo "FAILED: a failed install was reported as success" >&2
  fail=1
fi
check "a failure shows what the package manager said" 'printf "%s" "$out" | grep -q "E: Unable to locate package bogus"'
check "a failure names its step" 'printf "%s" "$out" | grep -q "^deps: failed: installing"'
[ "$fail" -eq 0 ] && echo "deps quiet install: passed"
exit "$fail"
