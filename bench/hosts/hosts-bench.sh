#!/usr/bin/env bash
# The toolkit hosts' idle figures: examples/qt-host and examples/gtk-host, each with its stop window
# shown and nothing changing, against the same host without the component (--without-component),
# on X11 (Xvfb, openbox) and on headless Weston; and the bench's bare window with its 500 ms timer
# on a plain poll() loop, the floor. All in one run, interleaved: each round runs every program on
# a platform once, in turn. Per run: the voluntary context switches of all its threads a second
# (its wake-ups) and their CPU time per idle minute, over OSTREL_HOSTS_IDLE_SECONDS (default 10)
# after 2 s of settling; OSTREL_HOSTS_ROUNDS rounds (default 3), the median shown with min-max.
# Bounds: wake-ups at most the toolkit alone + 2.2 a second; CPU at most the toolkit alone + 1.5x
# the floor's CPU. Prints "figure | value | min-max | bound | holds"; exits 1 when one does not hold.
# Usage: bench/hosts/hosts-bench.sh [BUILD]   (default build/bench, the preset "bench")
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

seconds=${OSTREL_HOSTS_IDLE_SECONDS:-10}
rounds=${OSTREL_HOSTS_ROUNDS:-3}

# One run of a program inside the session: NAME, then the command. Appends "NAME WAKEUPS CPU_MS" to
# $results: wake-ups a second, CPU ms per minute.
measure() {
  local name=$1 dir pid before_switches before_ns after_switches after_ns
  shift
  dir=$(mktemp -d "${TMPDIR:-/tmp}/hosts-bench.XXXXXX")
  mkfifo "$dir/in"
  "$@" <"$dir/in" >"$dir/out" 2>"$dir/err" &
  pid=$!
  exec 3>"$dir/in"
  for _ in $(seq 200); do
    grep -qE "stop window is shown; .* after|hosts_bare_floor: shown" "$dir/out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -qE "stop window is shown; .* after|hosts_bare_floor: shown" "$dir/out"; then
    echo "hosts-bench: $name did not show its window:" >&2
    cat "$dir/out" "$dir/err" >&2
    exec 3>&-
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    rm -rf "$dir"
    return 1
  fi
  sleep 2
  read -r before_switches before_ns < <(usage "$pid")
  sleep "$seconds"
  read -r after_switches after_ns < <(usage "$pid")
  exec 3>&-
  wait "$pid" 2>/dev/null
  awk -v n="$name" -v s="$seconds" -v w=$((after_switches - before_switches)) -v c=$((after_ns - before_ns)) \
    'BEGIN { printf "%s %.2f %.1f\n", n, w / s, c / 1e6 * 60 / s }' >>"$results"
  rm -rf "$dir"
}

# The process's threads together: voluntary context switches, and nanoseconds on a CPU (schedstat,
# finer than the clock ticks of /proc/PID/stat).
usage() {
  local switches=0 ns=0 task value
  for task in /proc/"$1"/task/*; do
    value=$(sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "$task/status" 2>/dev/null) && [ -n "$value" ] &&
      switches=$((switches + value))
    value=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) && [ -n "$value" ] && ns=$((ns + value))
  done
  echo "$switches $ns"
}

# Inside a session: every round, every program once.
if [ "${1:-}" = --in-session ]; then
  build=$2 scene=$3 results=$4 platform=$5
  if [ "$platform" = x11 ]; then
    export QT_QPA_PLATFORM=xcb GDK_BACKEND=x11
  else
    export QT_QPA_PLATFORM=wayland GDK_BACKEND=wayland
  fi
  export GSK_RENDERER=cairo
  status=0
  for _ in $(seq "$rounds"); do
    for toolkit in qt gtk; do
      host=$build/examples/$toolkit-host/$toolkit-host
      measure "$platform-$toolkit-with" "$host" --until-input || status=1
      measure "$platform-$toolkit-without" "$host" --until-input --without-component || status=1
    done
    measure "$platform-floor" "$build/bench/hosts/hosts_bare_floor" "$scene" $((seconds + 4)) || status=1
  done
  exit $status
fi

build=${1:-build/bench}
for program in examples/qt-host/qt-host examples/gtk-host/gtk-host bench/hosts/hosts_bare_floor; do
  if ! [ -x "$build/$program" ]; then
    echo "hosts-bench: $build/$program is not built (cmake --preset bench; needs Qt 6 and GTK 4)" >&2
    exit 1
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/hosts-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
results=$work/results
: >"$results"
status=0
scripts/with-x11.sh "$build/bench/hosts/hosts_bare_floor" --write-scene "$work/scene" || exit 1
scripts/with-x11.sh "$0" --in-session "$build" "$work/scene" "$results" x11 || status=1
scripts/with-wayland.sh --weston "$0" --in-session "$build" "$work/scene" "$results" weston || status=1

# The median and range of one program's runs: NAME COLUMN (2 wake-ups, 3 CPU).
stats() {
  awk -v n="$1" -v c="$2" '$1 == n { v[++k] = $c } END {
    if (k == 0) { print "nan nan nan"; exit }
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    m = (k % 2) ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
    printf "%g %g %g\n", m, v[1], v[k] }' "$results"
}

printf '\n%-64s | %10s | %13s | %8s | %s\n' figure value min-max bound holds
for platform in x11 weston; do
  read -r floor _ _ < <(stats "$platform-floor" 3)
  for toolkit in qt gtk; do
    read -r with_w with_w_low with_w_high < <(stats "$platform-$toolkit-with" 2)
    read -r alone_w _ _ < <(stats "$platform-$toolkit-without" 2)
    read -r with_c with_c_low with_c_high < <(stats "$platform-$toolkit-with" 3)
    read -r alone_c _ _ < <(stats "$platform-$toolkit-without" 3)
    line=$(awk -v p="$platform" -v t="$toolkit" -v w="$with_w" -v wl="$with_w_low" -v wh="$with_w_high" -v a="$alone_w" \
      -v c="$with_c" -v cl="$with_c_low" -v ch="$with_c_high" -v ac="$alone_c" -v f="$floor" 'BEGIN {
      if (w == "nan" || a == "nan" || c == "nan" || ac == "nan" || f == "nan") { print "missing"; exit }
      wb = a + 2.2; cb = ac + 1.5 * f
      printf "%-64s | %10.3g | %13s | %8.3g | %s\n", sprintf("%s-host on %s: wake-ups a second, window shown (alone %.3g)", t, p, a),
        w, sprintf("%.3g-%.3g", wl, wh), wb, (w <= wb ? "yes" : "NO")
      printf "%-64s | %10.3g | %13s | %8.3g | %s\n", sprintf("%s-host on %s: CPU ms per idle minute (alone %.3g, floor %.3g)", t, p, ac, f),
        c, sprintf("%.3g-%.3g", cl, ch), cb, (c <= cb ? "yes" : "NO") }')
    if [ "$line" = missing ]; then
      echo "$toolkit-host on $platform: no figures (see the messages above)"
      status=1
      continue
    fi
    echo "$line"
    grep -q '| NO$' <<<"$line" && status=1
  done
done
exit $status
