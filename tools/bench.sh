#!/usr/bin/env bash
# Runs every benchmark and ends with one summary table against the goals.
set -u
build=${1:-build-release}
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/$build/bench"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

echo "== engine: start-up and an empty frame"
"$here/$build/bench_engine" | tee "$out/engine.txt"
echo "== screens: frame update and draw, peak memory"
"$here/$build/bench_screens" 400 2>/dev/null | grep -v '^ \|missing' | tee "$out/screens.txt"
if [ -x "$here/$build/bench_particles" ]; then
  echo "== particles"
  "$here/$build/bench_particles" --benchmark_min_time=0.2 | tee "$out/particles_raw.txt"
fi
particles_line="particles: not measured"
if [ -f "$here/bench/particles/love_compare.sh" ]; then
  echo "== particles versus LOVE"
  env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER bash "$here/bench/particles/love_compare.sh" "$here/$build" | tee "$out/particles.txt"
  particles_line=$(grep '^particles:' "$out/particles.txt" | tail -1)
fi
if [ -f "$here/bench/window/run.sh" ]; then
  echo "== screens in a window under Xvfb: software and GL renderers, LOVE's menu, a hidden window"
  env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER bash "$here/bench/window/run.sh" "$here/$build" | tee "$out/window.txt"
fi
rankd_line="rankd: not measured"
if [ -f "$here/bench/rankd/run.sh" ]; then
  echo "== ranking service versus Redis and nginx"
  bash "$here/bench/rankd/run.sh" "$here/$build" | tee "$out/rankd.txt"
  rankd_line=$(grep '^rankd:' "$out/rankd.txt" | tail -1)
fi
connections_line="rankd-connections: not measured"
if [ -f "$here/bench/rankd/connections.sh" ]; then
  echo "== ranking service beside idle, slow and hostile connections, versus nginx"
  bash "$here/bench/rankd/connections.sh" "$here/$build" | tee "$out/rankd_connections.txt"
  connections_line=$(grep '^rankd-connections:' "$out/rankd_connections.txt" | tail -1)
fi
files_line="rankd-files: not measured"
if [ -f "$here/bench/rankd/files.sh" ]; then
  echo "== ranking service: static files under --web at 5,000 and 10,000 connections, versus nginx"
  bash "$here/bench/rankd/files.sh" "$here/$build" | tee "$out/rankd_files.txt"
  files_line=$(grep '^rankd-files:' "$out/rankd_files.txt" | tail -1)
fi
stop_line="rankd-stop: not measured"
if [ -f "$here/bench/rankd/stop.py" ]; then
  echo "== ranking service: SIGTERM with unread large answers"
  python3 "$here/bench/rankd/stop.py" "$here/$build/wordlark-rankd" | tee "$out/rankd_stop.txt" || true
  stop_line="rankd-stop: $(tail -1 "$out/rankd_stop.txt")"
fi
scale_line="rankd-scale: not measured"
if [ -f "$here/bench/rankd/scale_out.sh" ]; then
  echo "== ranking service: three instances over PostgreSQL and Redis against one"
  bash "$here/bench/rankd/scale_out.sh" "$here/$build" | tee "$out/rankd_scale.txt"
  scale_line=$(grep '^rankd-scale:' "$out/rankd_scale.txt" | tail -1)
fi

learning_file="$out/learning.txt"
: >"$learning_file"
if [ -x "$here/$build/bench_learning" ]; then
  echo "== learning record: simulated children with and without the review round; the cost of recording"
  "$here/$build/bench_learning" "$out" | tee "$learning_file"
fi

web_file="$out/web.txt"
: >"$web_file"
if [ -f "$here/bench/web/run.sh" ]; then
  echo "== web build in Chromium (phone profile)"
  bash "$here/bench/web/run.sh" "$here/$build" | tee "$web_file"
fi

startup=$(awk '/BM_StartupToFirstMenuFrame/ {print $2; exit}' "$out/engine.txt")
assets_mb=$(du -sb "$here/assets" | awk '{printf "%.1f", $1 / 1048576}')
echo
echo "================ summary ================"
printf "%-34s %-22s %s\n" "measure" "value" "goal"
printf "%-34s %-22s %s\n" "start-up to first menu frame" "${startup:-?} ms" "< 150 ms"
awk 'NR > 1 && NF == 7 {
  ok1 = ($4 < 0.5) ? "ok" : "OVER";
  if ($2 == "1x") { total = $4 + $6; ok2 = (total < 4) ? "ok" : "OVER" } else { total = 0; ok2 = "-" }
  printf "%-34s upd p99 %.3f ms %-4s draw p50/p99 %.2f/%.2f ms%s  peak %s MB\n", $1 " " $2, $4, ok1, $5, $6,
         ($2 == "1x") ? sprintf(" (upd+draw p99 %.2f ms %s)", total, ok2) : "", $7 }' "$out/screens.txt"
peak=$(awk 'NR > 1 && NF == 7 && $7 > m {m = $7} END {print m}' "$out/screens.txt")
printf "%-34s %-22s %s\n" "peak memory (any screen)" "${peak:-?} MB" "< 150 MB"
printf "%-34s %-22s %s\n" "particles" "${particles_line#particles: }" ">= 4 x LOVE"
printf "%-34s %s\n" "ranking service" "${rankd_line#rankd: }"
printf "%-34s %s\n" "" "goals: rank >= 2 x redis, list >= 1.0 x nginx, rank p99 < 1 ms @1M"
printf "%-34s %s\n" "ranking service connections" "${connections_line#rankd-connections: }"
printf "%-34s %s\n" "" "goals: p99 < 5 ms beside 2,000 idle or 500 slow; header bomb < 100 MB and released"
printf "%-34s %s\n" "ranking service files" "${files_line#rankd-files: }"
printf "%-34s %s\n" "" "goal: p99 <= 2 x nginx's at 10,000 connections"
printf "%-34s %s\n" "ranking service stop" "${stop_line#rankd-stop: }"
printf "%-34s %s\n" "" "goal: SIGTERM to exit < 0.5 s with unread answers"
printf "%-34s %s\n" "ranking service scale-out" "${scale_line#rankd-scale: }"
printf "%-34s %s\n" "" "goal: 3 instances >= 2.5 x one, on rank and on scores"
printf "%-34s %-22s %s\n" "size of assets/" "$assets_mb MB" "< 40 MB"
if grep -q '^learning:' "$learning_file"; then
  awk '/^learning: retained/ {printf "%-34s %-22s %s\n", "learning: words kept on day 21", sprintf("%.2f x %s", $12, ($12 >= 1.5) ? "ok" : "UNDER"), sprintf(">= 1.5 x (review %s, category rounds %s)", $4, $9)}
       /^learning-cost:/ {printf "%-34s %-22s %s\n", "learning: recording an event", sprintf("%s us %s", $2, ($2 < 50) ? "ok" : "OVER"), sprintf("< 50 us (longest save %s ms)", $(NF-1))}' "$learning_file"
else
  printf "%-34s %s\n" "learning record" "not measured"
fi
if [ -f "$out/window.txt" ]; then
  love_ms=$(awk '$1 == "window:" && $3 == "love" {print $6}' "$out/window.txt")
  awk -v love="${love_ms:-0}" '
    $1 == "window:" && $3 != "love" {
      goal = ($3 == "software") ? ">= 58 fps" : "-"
      ok = ($3 == "software") ? (($4 >= 58) ? " ok" : " UNDER") : ""
      if ($3 == "opengl" && $2 == "menu" && love > 0) {
        goal = sprintf("<= %.2f ms/frame (LOVE / 2)", love / 2); ok = ($6 <= love / 2) ? " ok" : " OVER" }
      # The renderer the app picks by itself on this machine: beside LOVE, for reading, not a goal.
      if ($3 ~ /^default/ && $2 == "menu" && love > 0) goal = sprintf("- (%.2f x LOVE)", $6 / love)
      printf "%-34s %-22s %s%s\n", "window " $2 " " $3, $4 " fps " $6 " ms", goal, ok }
    $1 == "window:" && $3 == "love" { printf "%-34s %-22s %s\n", "window menu LOVE 11.4", $4 " fps " $6 " ms", "anchor" }
    $1 == "window-hidden:" { printf "%-34s %-22s %s%s\n", "hidden window", $2 " % of a core", "< 1 %", ($2 < 1) ? " ok" : " OVER" }' "$out/window.txt"
fi
if grep -q '^web: code_gzip_bytes' "$web_file"; then
  awk '/^web: code_gzip_bytes/ {mb = $3 / 1048576; printf "%-34s %-22s %s\n", "web: wasm+JS gzip", sprintf("%.2f MB %s", mb, (mb < 2) ? "ok" : "OVER"), "< 2 MB"}
       /^web: first_menu_bytes/ {mb = $3 / 1048576; printf "%-34s %-22s %s\n", "web: download to first menu frame", sprintf("%.2f MB %s", mb, (mb < 6) ? "ok" : "OVER"), "< 6 MB"}' "$web_file"
  # Each screen's browser frame beside the native software renderer's at 2x (the phone is at 2.6).
  awk 'FNR == NR { if (NF == 7 && $2 == "2x") native[$1] = $4 + $6; next }
       /^web: frame/ { t = $13; printf "%-34s upd+draw p99 %.2f ms %-4s (upd %.2f, draw %.2f; native 2x %s ms)\n", "web " $3, t,
                        (t < 8) ? "ok" : "OVER", $7, $11, ($3 in native) ? sprintf("%.2f", native[$3]) : "?" }' "$out/screens.txt" "$web_file"
  # The app's own frame work with the CPU slowed 6 times (a low-end phone), every screen.
  awk '/^web: frame6x/ { t = $5; printf "%-34s %-22s %s\n", "web " $3 " at 6x CPU", sprintf("p95 %.2f ms %s", t, (t <= 4) ? "ok" : "OVER"), "<= 4 ms" }' "$web_file"
else
  printf "%-34s %s\n" "web build" "not measured (no page in build-web/)"
fi
# Lighthouse's mobile audit (the median of its runs) beside the goals of a first visit.
if grep -q '^web: lighthouse median' "$web_file"; then
  awk '/^web: lighthouse median/ {
    for (i = 4; i < NF; i += 2) v[$i] = $(i + 1)
    printf "%-34s %-22s %s\n", "web: Lighthouse performance", sprintf("%.2f %s", v["performance"], (v["performance"] >= 0.95) ? "ok" : "UNDER"), ">= 0.95"
    printf "%-34s %-22s %s\n", "web: Lighthouse LCP", sprintf("%d ms %s", v["lcp_ms"], (v["lcp_ms"] <= 2500) ? "ok" : "OVER"), "<= 2500 ms"
    printf "%-34s %-22s %s\n", "web: Lighthouse TBT", sprintf("%d ms %s", v["tbt_ms"], (v["tbt_ms"] <= 150) ? "ok" : "OVER"), "<= 150 ms"
    printf "%-34s %-22s %s\n", "web: Lighthouse accessibility", sprintf("%.2f %s", v["accessibility"], (v["accessibility"] >= 0.9) ? "ok" : "UNDER"), ">= 0.90"
    printf "%-34s %-22s %s\n", "web: Lighthouse best practices", sprintf("%.2f %s", v["best_practices"], (v["best_practices"] >= 1) ? "ok" : "UNDER"), "1.00" }' "$web_file"
fi
# First menu frame on a mobile network (9 Mbit/s, 170 ms), and the build stored for offline play.
if grep -q '^web: offline' "$web_file"; then
  awk '/^web: offline first_visit_ms/ {printf "%-34s %-22s %s\n", "web: first visit to menu (mobile)", sprintf("%d ms %s", $4, ($4 < 3000) ? "ok" : "OVER"), "< 3000 ms"}
       /^web: offline repeat_visit_ms/ {printf "%-34s %-22s %s\n", "web: repeat visit to menu (mobile)", sprintf("%d ms %s", $4, ($4 < 1000) ? "ok" : "OVER"), "< 1000 ms"}
       /^web: offline stored_files/ {printf "%-34s %-22s %s\n", "web: stored for offline play", sprintf("%d/%d files %s", $4, $6, ($4 == $6) ? "ok" : "SHORT"), "whole game"}' "$web_file"
fi
echo "$particles_line"
