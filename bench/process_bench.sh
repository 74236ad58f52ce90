#!/usr/bin/env bash
# Whole-process figures of KURVO beside its floor (an empty Qt main window
# with the same menu bar and a 50 ms timer), both built here in Release and
# started in the same run under a virtual display:
#   start-up until the window is shown, resident memory after SETTLE_SECONDS
#   idle, CPU while idle over IDLE_SECONDS and while a sweep runs over
#   SWEEP_SECONDS (KURVO only; the floor keeps idling), each ROUNDS times;
#   and resident memory of KURVO with a store of a million samples, filled
#   by recovering a journal of a million samples, SETTLE_SECONDS after that.
# Prints one line per figure: name, then median, lowest and highest of the
# floor and of KURVO (tab separated). Shorter durations for a quick look:
#   ROUNDS=2 SETTLE_SECONDS=3 IDLE_SECONDS=10 SWEEP_SECONDS=10 bench/process_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${ROUNDS:-5}
settle=${SETTLE_SECONDS:-10}
idle=${IDLE_SECONDS:-60}
sweep=${SWEEP_SECONDS:-60}
build=${BUILD_DIR:-build/bench}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKURVO_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target kurvo kurvo_floor >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=$((300 + RANDOM % 300))
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

now_ns() { date +%s%N; }
# utime + stime of a process in clock ticks, from its own accounting.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Starts a program and prints its pid and the milliseconds until its first
# window is shown. The first tick follows within one 50 ms period.
start_timed() {
    local config=$1 program=$2 started pid
    started=$(now_ns)
    KURVO_CONFIG_DIR=$config "$program" >"$config/out.txt" 2>&1 &
    pid=$!
    pids+=("$pid")
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1
    echo "$pid $(( ($(now_ns) - started) / 1000000 ))"
}

# A journal of a million samples of four channels, as a crashed step
# recording at 2.44 V/s leaves it: some 600 cycles between -1 V and +1 V.
write_million_journal() {
    python3 - "$1" <<'PY'
import math, struct, sys, zlib

def record(kind, payload):
    head = kind + struct.pack('<H', len(payload)) + payload
    return head + struct.pack('<I', zlib.crc32(head))

out = [b'KURVOJNL' + struct.pack('<HH', 1, 0)]
out.append(record(b'R', b'start=2026-12-20 09:30:05\nStepRecording=-1\nStepDelta=0.001\n'
                        b'WithExtChannel=1\n'))
samples = []
for i in range(1000000):
    phase = i % 1640
    x = 2048 + (phase if phase < 410 else 820 - phase if phase < 1230 else phase - 1640)
    rising = phase < 410 or phase >= 1230
    wave = 400 * math.tanh((x - 2138) / 20.0) + (300 if rising else -300) * math.exp(-((x - 2150) / 40.0) ** 2)
    y = int(2048 + wave) + i % 3 - 1
    if phase == 0:
        out.append(record(b'C', struct.pack('<i', i)))
    out.append(record(b'S', struct.pack('<hhhh', x, y, 2048 + (i % 200), 2048 - (i % 200))))
out.append(record(b'T', b'stop=2026-12-20 10:40:05\n'))
open(sys.argv[1], 'wb').write(b''.join(out))
PY
}
million_journal="$work/million.journal"
write_million_journal "$million_journal"

results="$work/results"
: >"$results"
for round in $(seq "$rounds"); do
    floor_config="$work/floor$round" kurvo_config="$work/kurvo$round"
    mkdir -p "$floor_config" "$kurvo_config"
    # Alternate which starts first, so neither always finds a warm cache.
    if (( round % 2 )); then
        read -r floor_pid floor_start < <(start_timed "$floor_config" "$build/bench/kurvo_floor")
        read -r kurvo_pid kurvo_start < <(start_timed "$kurvo_config" "$build/kurvo")
    else
        read -r kurvo_pid kurvo_start < <(start_timed "$kurvo_config" "$build/kurvo")
        read -r floor_pid floor_start < <(start_timed "$floor_config" "$build/bench/kurvo_floor")
    fi
    pids+=("$floor_pid" "$kurvo_pid")
    sleep "$settle"
    floor_rss=$(rss_kib "$floor_pid") kurvo_rss=$(rss_kib "$kurvo_pid")

    floor_cpu=$(cpu_ticks "$floor_pid") kurvo_cpu=$(cpu_ticks "$kurvo_pid")
    sleep "$idle"
    floor_idle=$(( $(cpu_ticks "$floor_pid") - floor_cpu ))
    kurvo_idle=$(( $(cpu_ticks "$kurvo_pid") - kurvo_cpu ))

    # Ctrl+Q starts the sweep; Return confirms the switch-on message.
    window=$(xdotool search --onlyvisible --pid "$kurvo_pid" | head -n 1)
    xdotool windowfocus "$window" 2>/dev/null || true
    sleep 0.2
    xdotool key --window "$window" ctrl+q
    # The message may take a moment on a loaded machine; without it no
    # sweep runs, which the round reports instead of stopping the script.
    message=
    for _ in $(seq 50); do
        sleep 0.1
        message=$(xdotool search --onlyvisible --pid "$kurvo_pid" | grep -vx "$window" | tail -n 1 || true)
        [ -n "$message" ] && break
    done
    [ -n "$message" ] && xdotool windowfocus "$message" 2>/dev/null || true
    sleep 0.2
    xdotool key Return
    floor_cpu=$(cpu_ticks "$floor_pid") kurvo_cpu=$(cpu_ticks "$kurvo_pid")
    sleep "$sweep"
    floor_sweep=$(( $(cpu_ticks "$floor_pid") - floor_cpu ))
    kurvo_sweep=$(( $(cpu_ticks "$kurvo_pid") - kurvo_cpu ))
    [ -n "$message" ] || echo "round $round: no switch-on message appeared; no sweep ran" >&2
    kill "$floor_pid" "$kurvo_pid"
    wait "$floor_pid" "$kurvo_pid" 2>/dev/null || true

    # A store of a million samples, filled by the recovery of the journal:
    # Alt+Y answers its question.
    million_config="$work/million$round"
    mkdir -p "$million_config"
    printf '[kurvo]\nSampleCapacity=1000000\n' >"$million_config/kurvo.INI"
    cp "$million_journal" "$million_config/run-bench$round.journal"
    read -r million_pid _ < <(start_timed "$million_config" "$build/kurvo")
    pids+=("$million_pid")
    question=
    for _ in $(seq 100); do
        sleep 0.1
        question=$(xdotool search --onlyvisible --pid "$million_pid" | tail -n 1 || true)
        [ "$(xdotool search --onlyvisible --pid "$million_pid" | wc -l)" -ge 2 ] && break
    done
    xdotool windowfocus "$question" 2>/dev/null || true
    sleep 0.2
    xdotool key alt+y
    sleep "$settle"
    million_rss=$(rss_kib "$million_pid")
    grep -q "run-bench$round" <(ls "$million_config") &&
        echo "round $round: the journal was not recovered" >&2
    kill "$million_pid"
    wait "$million_pid" 2>/dev/null || true

    hz=$(getconf CLK_TCK)
    {
        echo "startup_ms $floor_start $kurvo_start"
        echo "rss_kib $floor_rss $kurvo_rss"
        echo "million_rss_kib $floor_rss $million_rss"
        awk -v f="$floor_idle" -v k="$kurvo_idle" -v s="$idle" -v hz="$hz" \
            'BEGIN { printf "cpu_idle_percent %.3f %.3f\n", 100 * f / hz / s, 100 * k / hz / s }'
        awk -v f="$floor_sweep" -v k="$kurvo_sweep" -v s="$sweep" -v hz="$hz" \
            'BEGIN { printf "cpu_sweep_percent %.3f %.3f\n", 100 * f / hz / s, 100 * k / hz / s }'
    } >>"$results"
    echo "round $round of $rounds done" >&2
done

# Median, lowest and highest of each column per figure.
for figure in startup_ms rss_kib million_rss_kib cpu_idle_percent cpu_sweep_percent; do
    line=$figure
    for column in 2 3; do
        values=$(awk -v f="$figure" -v c="$column" '$1 == f { print $c }' "$results" | sort -g)
        count=$(wc -l <<<"$values")
        median=$(awk -v n="$count" '{ v[NR] = $1 } END { print (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }' <<<"$values")
        line+=$'\t'"$median"$'\t'"$(head -n 1 <<<"$values")"$'\t'"$(tail -n 1 <<<"$values")"
    done
    echo "$line"
done
