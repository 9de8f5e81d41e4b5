#!/usr/bin/env bash
# Printing on a real CUPS server: starts a cupsd of its own (configuration,
# spool and logs in a temporary directory, listening on a loopback port
# only), adds a cups-pdf queue, prints a hardcopy and a PDF report through
# velmor-headless on A4 and on Letter, and checks that each job arrived as a
# PDF of that paper, both as the server took it and as cups-pdf wrote it; then
# a missing queue and a server that does not answer are the printer off line
# (run-time error 160). Stops the server it started.
#   cups_test.sh VELMOR_HEADLESS SOURCE_DIR [SILENT_SERVER]
set -euo pipefail
headless=$1
source_dir=$2
silent=${3:-}
fail() { echo "cups_test: FAILED: $*" >&2; exit 1; }

# cups-pdf writes its PDFs only when the server runs it as root, so the
# server must start as root (it runs its filters as lp).
if [ "$(id -u)" -ne 0 ]; then
  echo "cups_test: SKIPPED: needs root, as cupsd runs the cups-pdf backend only as root" >&2
  exit 77
fi
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for need in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/bin/pdfinfo /usr/lib/cups/backend/cups-pdf "$ppd"; do
  [ -e "$need" ] || fail "$need is missing: bash scripts/setup.sh installs cups, printer-driver-cups-pdf and poppler-utils"
done
id lp >/dev/null 2>&1 || fail "there is no user lp for cupsd to run its filters as"

# Where AppArmor enforces Debian's profile for cups-pdf, the backend reads
# no configuration but /etc/cups/cups-pdf.conf, so it cannot be sent into
# the test's directory: the jobs are then checked as the server took them.
confined=""
if grep -qs '^/usr/lib/cups/backend/cups-pdf (enforce)' /sys/kernel/security/apparmor/profiles; then
  confined=yes
fi

work=$(mktemp -d /tmp/velmor-cups-XXXXXX)
chmod 755 "$work"
queue="velmor$$"
# cups-pdf reads the configuration named for its device URI from /etc/cups:
# one for this queue alone, sending its PDFs into the temporary directory.
queue_conf="/etc/cups/cups-pdf-$queue.conf"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$queue_conf"
  rm -rf "$work"
}
trap cleanup EXIT

# A free loopback port.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=$((20000 + RANDOM % 30000))
while port_in_use "$port"; do port=$((20000 + RANDOM % 30000)); done

mkdir -p "$work/snaps" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" "$work/out" "$work/cups-pdf-spool"
cat >"$work/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel info
WebInterface No
Browsing Off
DefaultAuthType None
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $work
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
Printcap $work/printcap
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
FileDevice No
CONF
mkdir -p /etc/cups
cat >"$queue_conf" <<CONF
Out $work/out
AnonDirName $work/out
Spool $work/cups-pdf-spool
Label 0
Grp root
CONF

cupsd -t -c "$work/cupsd.conf" -s "$work/cups-files.conf" >/dev/null 2>&1 ||
  fail "cupsd refuses the test's configuration: $(cupsd -t -c "$work/cupsd.conf" -s "$work/cups-files.conf" 2>&1)"
cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
server_pid=$!
server="127.0.0.1:$port"
for _ in $(seq 100); do
  lpstat -h "$server" -r 2>/dev/null | grep -q "is running" && break
  kill -0 "$server_pid" 2>/dev/null || fail "cupsd ended at start: $(cat "$work/log/error_log" 2>/dev/null)"
  sleep 0.1
done
lpstat -h "$server" -r 2>/dev/null | grep -q "is running" || fail "cupsd does not answer on $server"
lpadmin -h "$server" -p "$queue" -v "cups-pdf:/$queue" -P "$ppd" -E 2>/dev/null || fail "lpadmin could not add the queue"
export CUPS_SERVER=$server

# One whole analysis of NORM75.CAR, with F10 on the results screen before
# the report.
drive="$work/drive"
mkdir "$drive"
cp "$source_dir/samples/NORM75.CAR" "$drive/"
keys=$(bash "$source_dir/scripts/analysis_keys.sh")
keys=${keys%\{Enter\}\{Esc\}\{Esc\}}"{F10}{Enter}{Esc}{Esc}"
run() {
  "$headless" --drive "C=$drive" --home "$drive" --cwd "$drive" --clock "1998-03-05 09:58:00" \
    --results "$drive/results.json" --snap-dir "$work/snaps" --keys "$keys" "$@" >"$work/stdout" 2>"$work/stderr"
}
page_size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'; }
# Waits for the queue's jobs up to `count` to be completed.
wait_jobs() {
  for _ in $(seq 300); do
    [ "$(lpstat -h "$server" -W completed -o "$queue" 2>/dev/null | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the jobs did not complete: $(lpstat -h "$server" -o "$queue" 2>&1); $(tail -5 "$work/log/error_log")"
}

jobs=0
for paper in a4 letter; do
  case $paper in
    a4) sent="595.276 x 841.89" written="595 x 842" ;;
    letter) sent="612 x 792" written="612 x 792" ;;
  esac
  rm -f "$work"/out/*
  run --printer "cups:$queue" --print-reports --paper "$paper" || fail "$paper: velmor-headless ended with $?: $(cat "$work/stderr")"
  [ -s "$drive/1234_98.pdf" ] || fail "$paper: no PDF report beside the report"
  grep -q '"printed": true' "$drive/results.json" || fail "$paper: the results file does not say the report was printed"
  jobs=$((jobs + 2))
  wait_jobs "$jobs"
  # As the server took them: the printout first, then the report, each a PDF.
  for n in $((jobs - 1)) $jobs; do
    doc=$(printf '%s/spool/d%05d-001' "$work" "$n")
    [ "$(head -c 5 "$doc")" = "%PDF-" ] || fail "$paper: job $n did not arrive as a PDF"
    [ "$(page_size "$doc")" = "$sent" ] || fail "$paper: job $n arrived on $(page_size "$doc") pt, not $sent"
  done
  # The printout's dots at the dot-matrix printer's size: 80 by 72 an inch.
  ppi=$(pdfimages -list "$(printf '%s/spool/d%05d-001' "$work" $((jobs - 1)))" | awk 'NR == 3 { print $4 "x" $5 " at " $13 "x" $14 }')
  [ "$ppi" = "640x480 at 80x72" ] || fail "$paper: the printout's picture is $ppi dpi, not 640x480 at 80x72"
  pdftotext "$(printf '%s/spool/d%05d-001' "$work" "$jobs")" - | grep -q "Иванов Иван Иванович" ||
    fail "$paper: the report's job is not the PDF report"
  cmp -s "$(printf '%s/spool/d%05d-001' "$work" "$jobs")" "$drive/1234_98.pdf" ||
    fail "$paper: the report's job differs from the PDF report beside the report"
  # As cups-pdf wrote them, through the queue's filters.
  if [ -n "$confined" ]; then
    echo "cups_test: $paper: NOT CHECKED: the PDFs as cups-pdf wrote them, since AppArmor confines cups-pdf to /etc/cups/cups-pdf.conf (it wrote them where that file says)" >&2
    continue
  fi
  for _ in $(seq 100); do [ "$(ls "$work/out" | wc -l)" -ge 2 ] && break; sleep 0.1; done
  [ "$(ls "$work/out" | wc -l)" -eq 2 ] || fail "$paper: cups-pdf wrote $(ls "$work/out" | wc -l) PDFs, not 2"
  for pdf in "$work"/out/*; do
    [ "$(page_size "$pdf")" = "$written" ] || fail "$paper: cups-pdf's $pdf is $(page_size "$pdf") pt, not $written"
  done
  echo "cups_test: $paper: a hardcopy and a report printed, as PDFs of $sent pt"
done

# Off line: a queue the server does not have, and a server that does not
# answer. F10 stops with run-time error 160; a report that cannot be printed
# is said, and the analysis goes on.
expect_offline() {
  local what=$1
  shift
  set +e
  run "$@"
  local code=$?
  set -e
  [ "$code" -eq 160 ] || fail "$what: exit code $code, not 160: $(cat "$work/stderr")"
  grep -q "Runtime error 160" "$work/stdout" || fail "$what: no run-time error 160 on the console"
  echo "cups_test: $what: printer off line, run-time error 160"
}
expect_offline "a missing queue" --printer "cups:no-such-queue"
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""
expect_offline "a server that does not answer" --printer "cups:$queue"
keys=${keys%\{F10\}\{Enter\}\{Esc\}\{Esc\}}"{Enter}{Esc}{Esc}"
run --printer "cups:$queue" --print-reports || fail "an unprinted report ended the run: $(cat "$work/stderr")"
grep -q "was not printed" "$work/stderr" || fail "an unprinted report was not said on stderr"
grep -q '"printed": false' "$drive/results.json" || fail "the results file does not say the report was not printed"
echo "cups_test: a report that cannot be printed is said, and the run goes on"

# A server that takes the connection and never answers: the printout and
# the report each give up within 10 s, saying so.
if [ -n "$silent" ]; then
  "$silent" >"$work/silent.port" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/silent.port" ] && break; sleep 0.1; done
  export CUPS_SERVER="127.0.0.1:$(cat "$work/silent.port")"
  keys=${keys%\{Enter\}\{Esc\}\{Esc\}}"{F10}{Enter}{Esc}{Esc}"
  expect_offline "a server that never answers" --printer "cups:$queue"
  grep -q "did not answer within 10 s" "$work/stderr" || fail "a silent server: the message does not say so: $(cat "$work/stderr")"
  keys=${keys%\{F10\}\{Enter\}\{Esc\}\{Esc\}}"{Enter}{Esc}{Esc}"
  run --printer "cups:$queue" --print-reports || fail "a silent server ended the run: $(cat "$work/stderr")"
  grep -q "was not printed: .*did not answer within 10 s" "$work/stderr" ||
    fail "a silent server: the unprinted report does not say the server did not answer: $(cat "$work/stderr")"
  echo "cups_test: a server that never answers: the printout and the report give up, saying so"
fi
echo "cups_test: passed"
