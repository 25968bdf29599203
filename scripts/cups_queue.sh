#!/usr/bin/env bash
# Makes sure the CUPS scheduler runs and the cups-pdf queue the end-to-end printing tests
# print to exists, is enabled and accepts jobs, leaving the system's default printer as it
# was. Installs nothing: the packages are cups, cups-client, cups-bsd and
# printer-driver-cups-pdf. Safe to run again; quick when all is set.
set -euo pipefail

queue="${TAVROLET_QUEUE:-Tavrolet_PDF}"

say() { echo "cups_queue: $*"; }
fail() {
    echo "cups_queue: $*" >&2
    exit 1
}

for tool in cupsd lpstat lpadmin lpinfo cupsenable cupsaccept; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "$tool not found; install cups, cups-client, cups-bsd and printer-driver-cups-pdf"
done

if lpstat -r 2>/dev/null | grep -q "is running"; then
    say "scheduler already running"
else
    say "starting cupsd"
    cupsd || fail "cupsd did not start"
    for _ in $(seq 1 50); do
        lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.2
    done
    lpstat -r 2>/dev/null | grep -q "is running" || fail "the scheduler does not answer"
fi

if lpstat -p "$queue" >/dev/null 2>&1; then
    say "queue $queue already there"
else
    model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ { print $1; exit }')
    [ -n "$model" ] || model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ { print $1; exit }')
    [ -n "$model" ] || fail "no cups-pdf driver found (printer-driver-cups-pdf)"
    lpinfo -v 2>/dev/null | grep -q "cups-pdf:/" || fail "no cups-pdf backend found"
    say "adding queue $queue with $model"
    # lpadmin warns that drivers are deprecated; the queue works all the same.
    lpadmin -p "$queue" -E -v cups-pdf:/ -m "$model" 2>/dev/null ||
        fail "lpadmin could not add $queue"
fi

if ! lpstat -p "$queue" 2>/dev/null | grep -q "enabled"; then
    say "enabling $queue"
    cupsenable "$queue" || fail "cannot enable $queue"
fi
if ! lpstat -a "$queue" 2>/dev/null | grep -q "accepting requests"; then
    say "letting $queue accept jobs"
    cupsaccept "$queue" || fail "cannot make $queue accept jobs"
fi

# The default printer stays as it was: the tests name this queue wherever they print.
out=$(awk '$1 == "Out" { print $2 }' /etc/cups/cups-pdf.conf 2>/dev/null || true)
say "queue $queue ready; cups-pdf writes to ${out:-\${HOME\}/PDF} (HOME of the job's user)"
