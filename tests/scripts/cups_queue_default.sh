#!/usr/bin/env bash
# Setting up a test queue leaves the system's default printer as it was. Needs a running CUPS
# scheduler and root to add a queue, as the test command has; skipped (77) elsewhere, failed
# under CI.
set -euo pipefail
root=$1

skip() {
    echo "SKIP: $*"
    [[ "${CI:-}" == true ]] && exit 1
    exit 77
}
command -v lpstat >/dev/null 2>&1 || skip "no lpstat"
lpstat -r 2>/dev/null | grep -q "is running" || skip "no CUPS scheduler running"
[[ $(id -u) -eq 0 ]] || skip "adding a queue needs root"

probe="Tavrolet_Probe_$$"
trap 'lpadmin -x "$probe" >/dev/null 2>&1 || true' EXIT
before=$(lpstat -d 2>&1 || true)
TAVROLET_QUEUE=$probe bash "$root/scripts/cups_queue.sh" >/dev/null
lpstat -p "$probe" >/dev/null 2>&1 || { echo "FAIL: the queue $probe was not made"; exit 1; }
after=$(lpstat -d 2>&1 || true)
if [[ "$before" != "$after" ]]; then
    echo "FAIL: the default printer changed from \"$before\" to \"$after\""
    exit 1
fi
echo "PASS: the default printer is still \"$after\""
