# Sourced by the scripts that build: ccache as the compiler launcher when it is there, which
# keeps rebuilds of an unchanged tree short, on a developer's machine and in CI alike.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths relative to the checkout, so that a fresh clone elsewhere finds the same entries.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
