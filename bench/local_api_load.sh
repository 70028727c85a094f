#!/usr/bin/env bash
# Load on the local API beside nginx, in one run: GET "/v1/scans/{id}" of a seeded job, the
# OpenAPI document and "/status" (open without a token) on our server, and nginx serving static
# files with the same JSON bytes behind the same bearer check ("/status" open there too).
# wrk for HTTP/1.1, h2load for HTTP/2 (prior knowledge), 256 connections each. Prints requests
# per second, p99 latency and peak RSS of both. Everything listens on 127.0.0.1 only.
#   bench/local_api_load.sh [build folder] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
threads=2
connections=256

for tool in wrk h2load nginx curl; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup installs wrk, nghttp2-client and nginx)"
    exit 0
  fi
done
server_bin="$build/bench/api_load_server"
[ -x "$server_bin" ] || { echo "skipped: $server_bin is not built (cmake --build $build --target bench)"; exit 0; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
peak_rss_kb() {  # the high-water mark of resident memory of the given processes, summed
  local total=0
  for pid in "$@"; do
    total=$((total + $(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

token="bench-token-0123456789abcdef0123"
mkfifo "$work/in"
"$server_bin" "$work" "$token" "$threads" <"$work/in" >"$work/server.out" &
ours=$!
pids+=("$ours")
exec 3>"$work/in"  # held open: the server serves until it closes
for _ in $(seq 100); do [ -s "$work/server.out" ] && break; sleep 0.05; done
read -r port job <"$work/server.out"
path="/v1/scans/$job"
auth="Authorization: Bearer $token"

# nginx: the same bytes as a static file, the same header checked; one HTTP/1.1 and one
# HTTP/2 listener (nginx speaks only one of them per plain port), as many workers as our threads.
paths=("$path" /v1/openapi.json /status)
mkdir -p "$work/www/v1/scans" "$work/nginx"
for p in "${paths[@]}"; do curl -sf -H "$auth" "http://127.0.0.1:$port$p" >"$work/www$p"; done
chmod -R a+rX "$work"  # nginx workers may run as another user
h1_port=$(free_port)
h2_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 2048; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  default_type application/json;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$h1_port;
    listen 127.0.0.1:$h2_port http2;
    root $work/www;
    location / {
      if (\$http_authorization != "Bearer $token") { return 401; }
    }
    location = /status { }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work/nginx" -g "daemon off;" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/nginx/nginx.pid" ] && break; sleep 0.05; done
sleep 0.3
for p in "${paths[@]}"; do
  curl -s -H "$auth" "http://127.0.0.1:$h1_port$p" >"$work/nginx.check" || true
  cmp -s "$work/nginx.check" "$work/www$p" || {
    cat "$work/nginx/error.log" "$work/nginx.check" | tail -5
    echo "nginx does not serve the same bytes for $p"; exit 1; }
done
nginx_pids() { pgrep -f "nginx.*$work/nginx.conf" | tr '\n' ' '; pgrep -P "$(cat "$work/nginx/nginx.pid")" | tr '\n' ' '; }

wrk_run() {  # url -> "requests/s p99"
  wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -H "$auth" "$1" >"$work/wrk.out"
  local rps p99
  rps=$(awk '/Requests\/sec/ {print $2}' "$work/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
  echo "$rps $p99"
}
h2load_run() {  # url -> "requests/s p99"
  # h2load's own figures are per request; its p99 comes from the per-request log.
  h2load -t"$threads" -c"$connections" -m1 -D"$seconds" --warm-up-time=1 -H "$auth" \
    --log-file="$work/h2.log" "$1" >"$work/h2.out"
  local rps p99
  rps=$(awk '/^finished in/ {print $4}' "$work/h2.out" | tr -d ',')
  p99=$(awk '{print $3}' "$work/h2.log" | sort -n | awk '{a[NR]=$1} END {i=int(NR*0.99); if (i<1) i=1; printf "%.2fms", a[i]/1000}')
  echo "$rps $p99"
}

printf '%-18s %-10s %-6s %14s %10s %14s\n' path server proto "requests/s" p99 "peak RSS"
for p in "${paths[@]}"; do
  label=$p
  [ "$p" = "$path" ] && label="/v1/scans/{id}"
  ours_h1=$(wrk_run "http://127.0.0.1:$port$p")
  nginx_h1=$(wrk_run "http://127.0.0.1:$h1_port$p")
  ours_h2=$(h2load_run "http://127.0.0.1:$port$p")
  nginx_h2=$(h2load_run "http://127.0.0.1:$h2_port$p")
  # shellcheck disable=SC2046,SC2086
  {
    printf '%-18s %-10s %-6s %14s %10s %11s kB\n' "$label" ours h1 $ours_h1 "$(peak_rss_kb "$ours")"
    printf '%-18s %-10s %-6s %14s %10s %11s kB\n' "$label" nginx h1 $nginx_h1 "$(peak_rss_kb $(nginx_pids))"
    printf '%-18s %-10s %-6s %14s %10s %11s kB\n' "$label" ours h2 $ours_h2 "$(peak_rss_kb "$ours")"
    printf '%-18s %-10s %-6s %14s %10s %11s kB\n' "$label" nginx h2 $nginx_h2 "$(peak_rss_kb $(nginx_pids))"
  }
done
echo "($connections connections, $threads threads each, ${seconds}s per run, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
