# Sourced by the whole-process figures (bench/*.sh): an X server of their
# own, the programs' windows, CPU time and memory read from /proc, and the
# statistics they print.

# bench_build_dir [DIR]: the build folder (default build), its programs
# built. Sets BUILD.
bench_build_dir() {
  BUILD=${1:-build}
  source tools/deps.sh
  ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}" "${VELTRIN_BENCH_PACKAGES[@]}"
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$BUILD" --target veltrin_bench_programs >/dev/null
}

# start_x WIDTH HEIGHT: an Xvfb of that size on a free display, 24-bit.
# Sets DISPLAY and X_PID; stop_x ends it.
start_x() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp \
    3>"$number_file" >/dev/null 2>&1 &
  X_PID=$!
  local tries=0
  while [ ! -s "$number_file" ]; do
    sleep 0.05
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      echo "Xvfb did not start" >&2
      exit 1
    fi
  done
  export DISPLAY=":$(head -n 1 "$number_file")"
  rm -f "$number_file"
  # SDL must use the X server, never a driver that shows nothing.
  export SDL_VIDEODRIVER=x11
  # The window's kept settings are the user's, not the figures'.
  BENCH_CONFIG=$(mktemp -d)
  export XDG_CONFIG_HOME=$BENCH_CONFIG
}

stop_x() {
  if [ -n "${BENCH_CONFIG:-}" ]; then rm -rf "$BENCH_CONFIG"; fi
  if [ -n "${X_PID:-}" ]; then
    kill "$X_PID" 2>/dev/null || true
    wait "$X_PID" 2>/dev/null || true
    X_PID=
  fi
}

# clock_beside I STDERR PROGRAM [ARG...]: runs the program with its window
# the I-th from the left in a row (BENCH_SCALE times 640 pixels and 10 more
# apart; scale 1 unless set) and its Clock open and ticking. Its process
# joins PIDS; stop_beside ends them all and then the X server.
# beside I STDERR PROGRAM [ARG...]: the same without the click.
PIDS=()
beside() {
  local i=$1 err=$2 pid
  shift 2
  "$@" >/dev/null 2>"$err" &
  pid=$!
  PIDS+=("$pid")
  BESIDE_WINDOW=$(window_of "$pid")
  xdotool windowmove "$BESIDE_WINDOW" $((i * (640 * ${BENCH_SCALE:-1} + 10))) 0
  sleep 0.3
}
clock_beside() {
  local scale=${BENCH_SCALE:-1}
  beside "$@"
  # The Clock's icon: x 520..559 of the bar, y 8..43 up (device row 480 - y).
  click_device "$BESIDE_WINDOW" $((540 * scale)) $((455 * scale)) 1
}
stop_beside() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_x
}

# window_of PID: the id of the Veltrin window the process opened.
window_of() {
  local wid
  wid=$(timeout 20 xdotool search --sync --all --pid "$1" --name '^Veltrin( \(.*\))?$' |
    head -n 1)
  if [ -z "$wid" ]; then
    echo "no Veltrin window for process $1" >&2
    exit 1
  fi
  echo "$wid"
}

# click_device WID COLUMN ROW [BUTTON]: a click at a device pixel (column,
# row from the top) of a window shown at scale 1.
click_device() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.1
  xdotool click "${4:-1}"
  sleep 0.2
}

# cpu_ns PID: CPU time of every thread of the process so far, nanoseconds.
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null |
    awk '{ total += $1 } END { printf "%.0f\n", total }'
}

# now_us: the wall clock in microseconds.
now_us() {
  local t=$EPOCHREALTIME
  echo "${t/./}"
}

# median and pct99 of numbers on stdin, one a line.
median() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
pct99() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    i = int(NR * 0.99); if (i < NR * 0.99) i++; if (i < 1) i = 1; print v[i] }'
}

# The machine the figures ran on, in one line.
machine_line() {
  local cpu cores kernel
  cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  cores=$(nproc)
  kernel=$(uname -r)
  echo "$cpu, $cores cores, Linux $kernel, SDL $(sdl2-config --version 2>/dev/null || echo '?'), Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null || echo '?')"
}
