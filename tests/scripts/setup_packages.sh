#!/usr/bin/env bash
# What scripts/setup.sh would install on a machine that has nothing: the run command (no
# argument) gets what running needs, the print client among it, and nothing only the tests or
# the benchmarks need; "test" and "bench" add theirs. apt-get, dpkg-query and sudo are
# stand-ins that record the packages asked for.
set -euo pipefail
root=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT

printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
cat >"$stubs/apt-get" <<EOF
#!/bin/sh
[ "\$1" = install ] || exit 0
shift
for a in "\$@"; do
    case "\$a" in -*) ;; *) echo "\$a" >>"$stubs/asked" ;; esac
done
EOF
chmod +x "$stubs"/*

asked() {
    rm -f "$stubs/asked"
    PATH="$stubs:$PATH" bash "$root/scripts/setup.sh" "$@" >/dev/null
    cat "$stubs/asked"
}

failed=0
check() { # what, wanted (yes/no), list, packages...
    local what=$1 wanted=$2 list=$3
    shift 3
    for p in "$@"; do
        if grep -qx -- "$p" <<<"$list"; then
            [[ $wanted == yes ]] || { echo "FAIL: $what installs $p"; failed=1; }
        else
            [[ $wanted == no ]] || { echo "FAIL: $what does not install $p"; failed=1; }
        fi
    done
}

test_only=(cups cups-bsd printer-driver-cups-pdf poppler-utils zbar-tools xvfb xauth desktop-file-utils
           appstream ccache clang libclang-rt-14-dev llvm-14)
bench_only=(libbenchmark-dev sqlite3 python3 postgresql)
running=(cups-client libqt6sql6-sqlite libqt6sql6-psql libsqlite3-0 libmdb3 libqt6svg6 qt6-qpa-plugins
         fonts-liberation2 libzint2.11 libqt6charts6)
building=(qt6-base-dev libsqlite3-dev mdbtools-dev libzint-dev qt6-charts-dev)
packaging=(dpkg-dev lintian)

run=$(asked)
check "the run command" yes "$run" "${running[@]}" "${building[@]}"
check "the run command" no "$run" "${test_only[@]}" "${bench_only[@]}" "${packaging[@]}"
tests=$(asked test)
check "the test set-up" yes "$tests" "${running[@]}" "${building[@]}" "${test_only[@]}" \
    "${packaging[@]}"
package=$(asked package)
check "the package set-up" yes "$package" "${building[@]}" "${packaging[@]}"
check "the package set-up" no "$package" "${test_only[@]}" "${bench_only[@]}"
# The shared-database tests start a PostgreSQL server of their own.
check "the test set-up" yes "$tests" postgresql
bench=$(asked bench)
check "the benchmark set-up" yes "$bench" "${running[@]}" "${bench_only[@]}"
check "the benchmark set-up" no "$bench" "${test_only[@]}"

[[ $failed -eq 0 ]] && echo "PASS: the set-up installs each list where it belongs"
exit $failed
