# Wine for the Windows build (build-windows/): its prefix, the launcher of the build's programs,
# the Wine server and the Chinese locale. Sourced after lib.sh by the scripts that run the
# Windows program.

readonly windows_build=build-windows
readonly wine=/usr/lib/wine/wine64
readonly wineserver=/usr/lib/wine/wineserver
# CHENGLING_WINE_PREFIX: a prefix shared by several checkouts (scripts/reproduce).
export WINEPREFIX=${CHENGLING_WINE_PREFIX:-$PWD/$windows_build/wine} WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml="

windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

# Writes build-windows/wine-run from scripts/wine-run.in for the cross Qt in PREFIX: the
# program's DLLs come from there, from mingw-w64's C++ runtime and from its own libraries.
write_wine_run() {
    local prefix=$1 cxx_runtime dll_path text
    cxx_runtime=$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)
    dll_path="$(windows_path "$prefix/bin");$(windows_path "${cxx_runtime%/*}")"
    dll_path+=";$(windows_path /usr/x86_64-w64-mingw32/lib)"
    text=$(<scripts/wine-run.in)
    text=${text//@WINEPREFIX@/"$WINEPREFIX"}
    text=${text//@WINEPATH@/"$dll_path"}
    text=${text//@WINE@/"$wine"}
    printf '%s\n' "$text" >"$windows_build/wine-run"
    chmod +x "$windows_build/wine-run"
}

# Makes the prefix once and starts its server to stay until stop_wine, before any build step or
# test starts: a server started by the first program would hold the output pipes of ninja or
# ctest open. The temporary folder is a Unix one, so that a test that changes into a C: folder
# still finds it.
start_wine() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making the Wine prefix $WINEPREFIX"
        "$wine" wineboot -i >/dev/null 2>&1
        "$wineserver" -w
        mkdir -p "$PWD/$windows_build/tmp"
        local temp
        temp=$(windows_path "$PWD/$windows_build/tmp")
        "$wine" reg add 'HKCU\Environment' /v TEMP /d "$temp" /f >/dev/null 2>&1
        "$wine" reg add 'HKCU\Environment' /v TMP /d "$temp" /f >/dev/null 2>&1
        "$wineserver" -w
    fi
    "$wineserver" -p
    "$wine" wineboot >/dev/null 2>&1
}

stop_wine() { "$wineserver" -k 2>/dev/null || true; }

# The Windows programs run as on a Chinese Windows: Wine takes its code page (936) from the Unix
# locale, made once into the Windows cache.
use_chinese_locale() {
    local locales
    locales=$(windows_cache)/locale
    if [ ! -d "$locales/zh_CN.UTF-8" ]; then
        mkdir -p "$locales"
        localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8"
    fi
    export LOCPATH=$locales
    # The shell itself cannot take the locale from LOCPATH and would say so.
    { export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8; } 2>/dev/null
}
