#!/usr/bin/env bash
# Load on the local API beside nginx, in one run. Our server holds one finished job; nginx serves
# the same bytes as static files behind the same bearer check ("/status" open on both), over TLS
# with our server's certificate unless told otherwise. wrk drives HTTP/1.1, h2load HTTP/2 (ALPN
# under TLS, prior knowledge without). For each path, protocol and connection count the two
# servers run back to back, `repeats` times (which one goes first alternates), and the script
# prints for each server the median requests per second, p99 latency and CPU seconds per request
# (user + system time of all its threads and workers over the run, divided by the requests it
# answered), then the medians of the paired ratios ours/nginx. Both servers are pinned to the same
# cores and the load tools to others, so neither server competes with the tools for a core.
# Everything listens on 127.0.0.1 only.
#   bench/local_api_load.sh [build folder] [seconds]
# Settings from the environment (defaults in brackets):
#   API_LOAD_PATHS        paths to load, "{id}" for the seeded job ["/v1/scans"]; e.g.
#                         "/v1/scans /v1/scans/{id} /v1/openapi.json /status"
#   API_LOAD_CONNECTIONS  connection counts ["64 256"]
#   API_LOAD_PROTOCOLS    "h1", "h2" or both ["h1 h2"]
#   API_LOAD_STREAMS      HTTP/2 streams in flight per connection (h2load -m) [1]
#   API_LOAD_REPEATS      runs of each pair [3]
#   API_LOAD_SERVER_CPUS  cores of both servers, one thread or worker each ["6,7"]
#   API_LOAD_CLIENT_CPUS  cores of wrk and h2load, one thread each ["2-5"]
#   API_LOAD_TLS          1: HTTPS, 0: plain HTTP [1]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
read -r -a load_paths <<<"${API_LOAD_PATHS:-/v1/scans}"
read -r -a connection_counts <<<"${API_LOAD_CONNECTIONS:-64 256}"
read -r -a protocols <<<"${API_LOAD_PROTOCOLS:-h1 h2}"
repeats=${API_LOAD_REPEATS:-3}
streams=${API_LOAD_STREAMS:-1}
server_cpus=${API_LOAD_SERVER_CPUS:-6,7}
client_cpus=${API_LOAD_CLIENT_CPUS:-2-5}
if [ "${API_LOAD_TLS:-1}" = 1 ]; then scheme=https; else scheme=http; fi

for tool in wrk h2load nginx curl taskset python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup installs wrk, nghttp2-client and nginx)"
    exit 0
  fi
done
server_bin="$build/bench/api_load_server"
[ -x "$server_bin" ] || { echo "skipped: $server_bin is not built (cmake --build $build --target bench)"; exit 0; }

cpu_count() {  # "2-5" or "6,7" -> how many cores
  python3 -c 'import sys
n = 0
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    n += int(b or a) - int(a) + 1
print(n)' "$1"
}
server_threads=$(cpu_count "$server_cpus")
client_threads=$(cpu_count "$client_cpus")

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() {  # user + system ticks of the given processes (every thread of each), summed
  local total=0 pid fields
  for pid in "$@"; do
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    # shellcheck disable=SC2086
    set -- $fields
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}

token="bench-token-0123456789abcdef0123"
mkfifo "$work/in"
taskset -c "$server_cpus" "$server_bin" "$work" "$token" "$server_threads" \
  "$([ "$scheme" = https ] && echo tls || echo plain)" <"$work/in" >"$work/server.out" &
ours=$!
pids+=("$ours")
exec 3>"$work/in"  # held open: the server serves until it closes
for _ in $(seq 100); do [ -s "$work/server.out" ] && break; sleep 0.05; done
read -r port job <"$work/server.out"
auth="Authorization: Bearer $token"

# nginx: the same bytes as static files, the same header checked, the same certificate; one
# HTTP/1.1 and one HTTP/2 listener (nginx speaks only one of them per plain port), as many
# workers as our threads. Each worker has a listening socket of its own (reuseport), so the
# connections spread over all of them as over our threads, and keeps the files open between
# requests: the peer at its best.
mkdir -p "$work/www/v1/scans" "$work/nginx"
declare -A file_of
for p in "${load_paths[@]}"; do
  real=${p//\{id\}/$job}
  # A path that is also a folder's name ("/v1/scans" beside "/v1/scans/{id}") is served from a
  # file of its own, so both can exist.
  file_of[$p]="$real.json"
  curl -skf -H "$auth" "$scheme://127.0.0.1:$port$real" >"$work/www${file_of[$p]}"
done
chmod -R a+rX "$work"  # nginx workers may run as another user
h1_port=$(free_port)
h2_port=$(free_port)
tls_listen="" tls_files=""
if [ "$scheme" = https ]; then
  tls_listen=" ssl"
  # TLS 1.3 as our server speaks it (nginx offers only up to 1.2 unless told), so both sides
  # seal the same records with the same cipher.
  tls_files="ssl_certificate $work/local-api-cert.pem; ssl_certificate_key $work/local-api-key.pem;"
  tls_files+=" ssl_protocols TLSv1.2 TLSv1.3;"
fi
cat >"$work/nginx.conf" <<CONF
worker_processes $server_threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  default_type application/json;
  keepalive_requests 1000000;
  open_file_cache max=64 inactive=600s;
  open_file_cache_valid 600s;
  server {
    listen 127.0.0.1:$h1_port$tls_listen reuseport;
    listen 127.0.0.1:$h2_port$tls_listen http2 reuseport;
    $tls_files
    root $work/www;
    location / {
      if (\$http_authorization != "Bearer $token") { return 401; }
      try_files \$uri.json =404;
    }
    location = /status { try_files /status.json =404; }
  }
}
CONF
taskset -c "$server_cpus" nginx -c "$work/nginx.conf" -p "$work/nginx" -g "daemon off;" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/nginx/nginx.pid" ] && break; sleep 0.05; done
sleep 0.3
nginx_pids=("$(cat "$work/nginx/nginx.pid")")
mapfile -t -O 1 nginx_pids < <(pgrep -P "${nginx_pids[0]}")
for p in "${load_paths[@]}"; do
  real=${p//\{id\}/$job}
  curl -sk -H "$auth" "$scheme://127.0.0.1:$h1_port$real" >"$work/nginx.check" || true
  cmp -s "$work/nginx.check" "$work/www${file_of[$p]}" || {
    cat "$work/nginx/error.log" "$work/nginx.check" | tail -5
    echo "nginx does not serve the same bytes for $p"
    exit 1
  }
done

# What each side negotiates with a default client, so the figures compare the same records.
if [ "$scheme" = https ] && command -v openssl >/dev/null; then
  negotiated() { openssl s_client -connect "127.0.0.1:$1" </dev/null 2>/dev/null | awk '/^New,/ {print $2, $5}'; }
  echo "TLS: ours $(negotiated "$port"), nginx $(negotiated "$h1_port")"
fi

# One run of the load tool on one server: "requests/s p99-ms cpu-seconds-per-request".
load_run() {  # protocol connections url server-pids...
  local protocol=$1 connections=$2 url=$3
  shift 3
  local before after requests rps p99 bad
  before=$(cpu_ticks "$@")
  if [ "$protocol" = h1 ]; then
    taskset -c "$client_cpus" wrk -t"$client_threads" -c"$connections" -d"${seconds}s" --latency -H "$auth" "$url" \
      >"$work/load.out"
    after=$(cpu_ticks "$@")
    requests=$(awk '/requests in/ {print $1}' "$work/load.out")
    rps=$(awk '/Requests\/sec/ {print $2}' "$work/load.out")
    bad=$(awk '/Non-2xx|Socket errors/' "$work/load.out")
    p99=$(awk '$1 == "99%" {v = $2; u = v; sub(/[0-9.]+/, "", u); sub(/[a-z]+$/, "", v);
            printf "%.3f", v * (u == "us" ? 0.001 : u == "s" ? 1000 : u == "m" ? 60000 : 1)}' "$work/load.out")
  else
    # h2load's p99 comes from its per-request log (duration in microseconds).
    taskset -c "$client_cpus" h2load -t"$client_threads" -c"$connections" -m"$streams" -D"$seconds" -H "$auth" \
      --log-file="$work/h2.log" "$url" >"$work/load.out"
    after=$(cpu_ticks "$@")
    requests=$(awk '/^requests:/ {print $8}' "$work/load.out")
    rps=$(awk '/^finished in/ {print $4}' "$work/load.out" | tr -d ',')
    bad=$(awk '/^requests:/ && ($10 != 0 || $12 != 0 || $14 != 0)' "$work/load.out")
    p99=$(awk '{print $3}' "$work/h2.log" | sort -n |
      awk '{a[NR]=$1} END {i=int(NR*0.99); if (i<1) i=1; printf "%.3f", a[i]/1000}')
  fi
  if [ -n "$bad" ] || [ -z "$requests" ] || [ "$requests" = 0 ]; then
    echo "failed requests against $url: $bad" >&2
    cat "$work/load.out" >&2
    exit 1
  fi
  awk -v r="$rps" -v p="$p99" -v t=$((after - before)) -v hz="$ticks_per_second" -v n="$requests" \
    'BEGIN {printf "%s %s %.3e\n", r, p, t / hz / n}'
}

median() { sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

printf '%-18s %-5s %5s  %-6s %12s %10s %14s\n' path proto conns server "requests/s" "p99 ms" "CPU s/request"
for p in "${load_paths[@]}"; do
  real=${p//\{id\}/$job}
  for protocol in "${protocols[@]}"; do
    ours_url="$scheme://127.0.0.1:$port$real"
    nginx_url="$scheme://127.0.0.1:$([ "$protocol" = h1 ] && echo "$h1_port" || echo "$h2_port")$real"
    for connections in "${connection_counts[@]}"; do
      : >"$work/ours.runs"
      : >"$work/nginx.runs"
      for round in $(seq "$repeats"); do
        if ((round % 2)); then
          load_run "$protocol" "$connections" "$ours_url" "$ours" >>"$work/ours.runs"
          load_run "$protocol" "$connections" "$nginx_url" "${nginx_pids[@]}" >>"$work/nginx.runs"
        else
          load_run "$protocol" "$connections" "$nginx_url" "${nginx_pids[@]}" >>"$work/nginx.runs"
          load_run "$protocol" "$connections" "$ours_url" "$ours" >>"$work/ours.runs"
        fi
      done
      paste "$work/ours.runs" "$work/nginx.runs" >"$work/pairs"
      for column in 1 2 3; do
        ours_median[column]=$(awk -v c=$column '{print $c}' "$work/ours.runs" | median)
        nginx_median[column]=$(awk -v c=$column '{print $c}' "$work/nginx.runs" | median)
        ratio_median[column]=$(awk -v c=$column '{printf "%.4f\n", $c / $(c + 3)}' "$work/pairs" | median)
      done
      printf '%-18s %-5s %5s  %-6s %12.0f %10.2f %14.2e\n' "$p" "$protocol" "$connections" ours \
        "${ours_median[1]}" "${ours_median[2]}" "${ours_median[3]}"
      printf '%-18s %-5s %5s  %-6s %12.0f %10.2f %14.2e\n' "$p" "$protocol" "$connections" nginx \
        "${nginx_median[1]}" "${nginx_median[2]}" "${nginx_median[3]}"
      printf '%-18s %-5s %5s  %-6s %12.2f %10.2f %14.2f\n' "$p" "$protocol" "$connections" ratio \
        "${ratio_median[1]}" "${ratio_median[2]}" "${ratio_median[3]}"
    done
  done
done
echo "(medians of $repeats back-to-back runs of ${seconds}s over $scheme, HTTP/2 with $streams streams per connection; servers on cores $server_cpus with $server_threads" \
  "threads/workers each, load tools on cores $client_cpus; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
