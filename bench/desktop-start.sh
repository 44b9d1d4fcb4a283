#!/usr/bin/env bash
# Times the desktop start on a data folder: from launch until the planned
# service window is visible (wall time and the program's processor time),
# with the peak memory of the whole run.
#   bench/desktop-start.sh DATA_FOLDER [RUNS] [DISPLAY]
# DATA_FOLDER is used as the per-user data folder and written to (caches,
# settings, trace log): give it a copy, never the generated original.
# The display must already run (e.g. Xvfb :24 -screen 0 1280x800x24).
# GARVEL (default build/release/bin/garvel) names the program;
# SHOT=file.png takes a screenshot of the screen once the window shows.
set -euo pipefail
data=${1:?data folder}
runs=${2:-3}
export DISPLAY=${3:-${DISPLAY:-:24}}
here=$(cd "$(dirname "$0")/.." && pwd)
garvel=${GARVEL:-$here/build/release/bin/garvel}
export GARVEL_USER_DATA=$data LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((run = 1; run <= runs; ++run)); do
  export XDG_RUNTIME_DIR=$work/run$run
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  start=$(date +%s.%N)
  /usr/bin/time -v -o "$work/time$run" env LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 "$garvel" >"$work/out$run" 2>&1 &
  timer=$!
  shown=""
  pid=""
  for ((i = 0; i < 3000; ++i)); do
    if xdotool search --onlyvisible --name "Plánovaný servis" >/dev/null 2>&1; then
      shown=$(date +%s.%N)
      break
    fi
    [[ -z $pid ]] && pid=$(pgrep -P "$timer" || true)
    sleep 0.005
  done
  [[ -z $pid ]] && pid=$(pgrep -P "$timer" || true)
  # The program's own processor time until then (user + system, all its
  # threads): unlike the wall time it does not grow with the machine's load.
  ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
  tick=$(getconf CLK_TCK)
  [[ -n ${SHOT:-} && -n $shown ]] && { sleep 0.5; import -window root "${SHOT%.png}-$run.png"; }
  sleep 1
  # The program is the time process's only child (env execs it).
  [[ -z $pid ]] && pid=$(pgrep -P "$timer" || true)
  [[ -n $pid ]] && kill "$pid"
  wait "$timer" || true
  peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time$run")
  cpu=$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {print u + s}' "$work/time$run")
  if [[ -n $shown ]]; then
    printf 'run %d: window after %.3f s (processor %.2f s), peak %d MB, processor %.2f s (whole run)\n' "$run" \
      "$(echo "$shown - $start" | bc)" "$(echo "scale=3; $ticks / $tick" | bc)" $((peak / 1024)) "$cpu"
  else
    echo "run $run: the window did not show within 15 s" >&2
    cat "$work/out$run" >&2
  fi
done
