#!/usr/bin/env bash
# Frames a second and processor time per frame of every screen in a real window under a virtual display
# (Xvfb: no graphics card, so the GL path is Mesa's CPU rasteriser), for SDL's software renderer and the GL
# renderer; then the processor share of a hidden window. The app reports its own counts once a second in
# its trace (frames drawn, processor ms of all its threads); each figure is taken over the last
# MEASURE_SECONDS of a screen's visit, after it has settled.
# Beside them, LOVE 11.4 draws the same main menu (love_menu/: the same pictures, sizes, places and particle
# emitters) in a window of the same size on the same display, paced at 60 Hz as Wordlark is.
# Lines:
#   window: SCREEN DRIVER FPS fps CPU ms/frame
#   window: menu default-DRIVER FPS fps CPU ms/frame   (the renderer the app picks by itself here)
#   window: menu love FPS fps CPU ms/frame
#   window-hidden: PERCENT % of a core
# Usage: run.sh [build folder, default build-release]. Needs xvfb, xdotool and love (tools/deps.sh --bench).
# While working on one case: WINDOW_SCREENS="menu" WINDOW_DRIVERS="opengl" WINDOW_HIDDEN=no run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-release}
measure=${MEASURE_SECONDS:-3}
settle=${SETTLE_SECONDS:-2}
for tool in Xvfb xdotool love awk; do
  command -v "$tool" >/dev/null || { echo "window bench: $tool is missing (tools/deps.sh --bench)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# A display number of its own: Xvfb picks a free one and writes it to the descriptor.
exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# How to reach each screen from the main menu (content units, as in the tour).
declare -A nav=(
  [menu]=""
  [grid]=$'tap 70 120\n'
  [card]=$'tap 70 120\nwait 800\ntap 40 110\n'
  [hub]=$'tap 160 326\n'
  [quiz]=$'tap 160 326\nwait 1500\ntap 140 380\nwait 2600\n'
  [profile]=$'tap 260 376\n'
)
read -r -a screens <<<"${WINDOW_SCREENS:-menu grid card hub quiz profile}"
read -r -a drivers <<<"${WINDOW_DRIVERS:-software opengl}"

# fps and ms of processor per frame over the last $measure seconds of a trace's frame reports.
figures() {
  grep '"type":"frames"' "$1" | grep "\"visible\":${2:-true}" |
    sed 's/.*"cpu_ms":\([0-9.]*\).*"drawn":\([0-9]*\).*"real_ms":\([0-9]*\).*/\1 \2 \3/' |
    tail -n $((measure + 1)) |
    awk 'NR == 1 {c0 = $1; f0 = $2; r0 = $3} {c = $1; f = $2; r = $3}
         END { s = (r - r0) / 1000; n = f - f0;
               if (n > 0) printf "%.1f fps %.2f ms/frame\n", n / s, (c - c0) / n;
               else printf "%.2f %%\n", 100 * (c - c0) / (r - r0) }'
}

run_app() {  # driver (empty: the app's own choice), script file, trace file
  env -u SDL_RENDER_DRIVER ${1:+SDL_RENDER_DRIVER=$1} "$build/wordlark" --documents "$work/docs" --resources "$root/assets" \
    --ranking-url "http://127.0.0.1:9/" --seed 7 --script "$2" --trace "$3" >/dev/null 2>&1
}

for driver in "${drivers[@]}"; do
  for screen in "${screens[@]}"; do
    rm -rf "$work/docs" && mkdir -p "$work/docs"
    printf 'wait 1500\n%swait %d\nquit\n' "${nav[$screen]}" $(((settle + measure + 1) * 1000)) >"$work/script"
    run_app "$driver" "$work/script" "$work/trace"
    echo "window: $screen $driver $(figures "$work/trace")"
  done
done

# The menu with the renderer the app chooses by itself on this machine.
rm -rf "$work/docs" && mkdir -p "$work/docs"
printf 'wait 1500\nwait %d\nquit\n' $(((settle + measure + 1) * 1000)) >"$work/script"
run_app "" "$work/script" "$work/trace"
chosen=$(sed -n 's/.*"renderer":"\([a-z0-9]*\)".*/\1/p' "$work/trace" | head -1)
echo "window: menu default-$chosen $(figures "$work/trace")"

# LOVE's menu in a window of the size Wordlark's opened at.
size=$(grep '"type":"start"' "$work/trace" | sed 's/.*"output_height":\([0-9]*\),"output_width":\([0-9]*\).*/\2 \1/')
love_line=$(timeout 60 love "$here/love_menu" "$root/assets" $size "$settle" "$measure" 2>"$work/love.err" | grep '^love-menu' || true)
[ -n "$love_line" ] || { echo "window bench: LOVE gave no result" >&2; cat "$work/love.err" >&2; }
echo "window: menu love ${love_line#love-menu }"

# The hidden window: the menu with its music, unmapped for a while, then shown again.
[ "${WINDOW_HIDDEN:-yes}" = no ] && exit 0
rm -rf "$work/docs" && mkdir -p "$work/docs"
printf 'wait %d\nquit\n' $(((settle + measure + 4) * 1000)) >"$work/script"
run_app opengl "$work/script" "$work/trace" &
app=$!
wid=$(xdotool search --sync --pid "$app" --name Wordlark | head -1)
sleep "$settle"
xdotool windowunmap "$wid"
sleep $((measure + 2))
xdotool windowmap "$wid"
wait "$app" || true
echo "window-hidden: $(figures "$work/trace" false)"
