#!/usr/bin/env bash
# The Debian package as a user gets it: the files it holds, lintian, apt's view of its
# dependencies, and the program unpacked into a scratch root, started with nothing of the user's
# yet: it makes its data folder under XDG_DATA_HOME, writes nothing beside itself, and saves the
# labels of a consignment typed into it as a PDF. $1: the folder above generic/ that holds the
# plugin driving the program. The package is named by TAVROLET_DEB (scripts/test.sh builds it).
set -euo pipefail
plugins=$1
deb=${TAVROLET_DEB:-}
if [[ -z $deb || ! -f $deb ]]; then
    if [[ ${CI:-} == true ]]; then
        echo "FAIL: no package to check (TAVROLET_DEB='$deb')"
        exit 1
    fi
    echo "SKIP: no package to check: scripts/package.sh builds one, TAVROLET_DEB names it"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The files, and nothing else: no build folder, no test program, no headers.
want="./usr/bin/tavrolet -> ../lib/tavrolet/Tavrolet
./usr/lib/tavrolet/Tavrolet
./usr/lib/tavrolet/libtavrolet_charts.so
./usr/share/applications/example.tavrolet.Tavrolet.desktop
./usr/share/doc/tavrolet/changelog.gz
./usr/share/doc/tavrolet/copyright
./usr/share/icons/hicolor/scalable/apps/tavrolet.svg
./usr/share/man/man1/tavrolet.1.gz
./usr/share/metainfo/example.tavrolet.Tavrolet.metainfo.xml"
have=$(dpkg-deb -c "$deb" | grep -v '^d' | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' | sort)
[[ $have == "$want" ]] || fail "the package holds
$have
instead of
$want"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1 } END { exit bad }' ||
    fail "files not owned by root"

control=$(dpkg-deb -f "$deb")
for d in qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-psql fonts-liberation2 libqt6widgets6 \
         libqt6charts6 libzint; do
    grep -q "^Depends:.*$d" <<<"$control" || fail "Depends lacks $d"
done
grep -q '^Recommends: cups-client' <<<"$control" || fail "cups-client is not recommended"

if ! lintian --fail-on error "$deb" >"$work/lintian" 2>&1; then
    cat "$work/lintian"
    fail "lintian reports errors"
fi
grep '^[EW]:' "$work/lintian" || true

apt-get install --simulate -q "$deb" >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt cannot install it"; }

# Unpacked as dpkg would, and started through the command on the PATH.
root=$work/root
dpkg-deb -x "$deb" "$root"
touch "$work/unpacked"
mkdir -p "$work/run" && chmod 700 "$work/run"
pdf=$work/labels.pdf
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" \
    QT_QPA_GENERIC_PLUGINS="tavroletdriver:$pdf" \
    timeout 120 "$root/usr/bin/tavrolet" 2>"$work/stderr" || status=$?
[[ $status -eq 0 ]] || { cat "$work/stderr"; fail "the program ended with $status"; }
folder=$work/data/Tavrolet
[[ -d $folder ]] || fail "no data folder $folder"
[[ -f $folder/history.txt ]] && grep -q 'CN1001' "$folder/history.txt" ||
    fail "the consignment is not in $folder/history.txt"
[[ -f $folder/printlabels.txt ]] || fail "no printlabels.txt in the data folder"
written=$(find "$root" -newer "$work/unpacked" ! -type d)
[[ -z $written ]] || fail "written beside the program: $written"
[[ ! -e $work/home/.local/share/Tavrolet ]] || fail "a data folder in the home folder as well"
if [[ -s $pdf ]]; then
    pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
    text=$(pdftotext "$pdf" -)
    grep -q 'Harbour View Bakery' <<<"$text" || fail "the labels do not name the consignee"
    [[ $pages -ge 1 ]] || fail "the PDF has no page"
else
    fail "no labels saved at $pdf"
fi

[[ $failed -eq 0 ]] && echo "PASS: the package installs, starts and saves labels as a PDF"
exit $failed
