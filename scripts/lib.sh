# Shared by the scripts: what the project needs from Debian, and how it gets it.

# make too: CMake's generator needs it, and a minimal Debian has none (nor does g++ bring it
# without recommends).
# ccache: a build folder made anew, and the next CI run, compile only what changed.
# dpkg-dev: dpkg-buildflags, Debian's hardening flags for every Linux build but the sanitizers'.
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libfontconfig-dev
                libxcb1-dev libxcb-randr0-dev libxcb-damage0-dev libgl-dev ccache dpkg-dev)
# A virtual display with a window manager, for the program on a machine without a screen.
DISPLAY_PACKAGES=(xvfb openbox x11-utils imagemagick)
# The accessibility bus, read as a screen reader reads it; a Wayland compositor (weston,
# headless) with its XWayland, and Qt's Wayland platform, for the program on a Wayland desktop;
# locales: the GB18030 locale that the settings tool's encoding test makes with localedef.
# acl: setfacl and getfacl, for the settings tool test that an access list survives a new password.
# dosfstools, fusefat, exfatprogs, exfat-fuse: FAT and exFAT images mounted through FUSE, as a USB
# stick, for the settings tool there and on storage that stops answering; strace holds the tool
# inside a system call, to kill it there.
# A real screen reader (orca) speaking through speech-dispatcher with espeak-ng, for what a blind
# teacher hears.
# libx11-dev, libxrandr-dev: the helper that splits the virtual display into two monitors.
# Xorg with its dummy video driver and its inputtest input driver (xserver-xorg-core,
# xserver-xorg-video-dummy): a display with a real touch panel, which the helper drives through
# the driver's protocol header (xserver-xorg-dev).
# git: the test of the time the scripts stamp, in scratch repositories.
TEST_PACKAGES=(xdotool python3 python3-xlib util-linux dbus at-spi2-core python3-pyatspi weston
               xwayland qt6-wayland locales acl orca speech-dispatcher speech-dispatcher-espeak-ng
               espeak-ng dosfstools fusefat exfatprogs exfat-fuse strace libx11-dev libxrandr-dev
               xserver-xorg-core xserver-xorg-video-dummy xserver-xorg-dev git)
# rsvg-convert with the fonts of the artwork's sources, for the GUI test that measures the artwork
# at 200 % and 300 % against its drawings rendered straight.
ART_TEST_PACKAGES=(librsvg2-bin fonts-dejavu-core)
TEST_PACKAGES+=("${ART_TEST_PACKAGES[@]}")
# What scripts/package checks the .deb with: its installed program on a virtual display, lintian,
# the desktop entry and metainfo validators.
PACKAGE_CHECK_PACKAGES=(xdotool dpkg-dev file desktop-file-utils appstream lintian)
# The Windows program: mingw-w64, the sources and tools to build Qt for Windows, Wine, the
# Windows Installer tools and the signing tools.
WINDOWS_PACKAGES=(cmake ninja-build dpkg-dev xz-utils g++-mingw-w64-x86-64-posix
                  binutils-mingw-w64-x86-64 wine wine64 wixl msitools qt6-base-dev
                  qt6-base-dev-tools libzstd-dev python3 openssl osslsigncode)

# Installs the missing packages as root; as another user prints the line to run and stops.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures FOLDER from PRESET (CMakePresets.json). A folder configured before is configured
# again (under a second): a package installed since, such as the X11 headers of the two-monitor
# helper, is only found then, and a build alone would not look again.
configure_build() {
    local preset=$1 folder=$2 launcher=()
    if [ -f "$folder/CMakeCache.txt" ]; then
        cmake -B "$folder"
        return
    fi
    ! command -v ccache >/dev/null || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake --preset "$preset" -B "$folder" "${launcher[@]}"
}

# Starts a virtual display for a machine without a screen: Xvfb (1024x768, 24 bits) managed by
# openbox, and exports DISPLAY. FOLDER, the caller's scratch folder, receives the display number
# and the servers' logs. The servers' process ids are added to the caller's array `pids`, which
# the caller ends when it is done. Says why and fails when either does not start in time.
start_virtual_display() {
    local folder=$1 deadline server
    : >"$folder/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" \
        >"$folder/xvfb.log" 2>&1 &
    server=$!
    pids+=("$server")
    deadline=$((SECONDS + 30))
    until [ -s "$folder/display" ]; do
        if ! kill -0 "$server" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "Xvfb did not start:" >&2
            cat "$folder/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(cat "$folder/display")"
    # A window mapped before openbox manages the screen may never count as visible. Under load
    # openbox can give up on a display that is not ready yet: it is started again until it holds
    # the screen.
    deadline=$((SECONDS + 60))
    server=
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q WINDOW; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "openbox did not start:" >&2
            cat "$folder/openbox.log" >&2
            return 1
        fi
        if [ -z "$server" ] || ! kill -0 "$server" 2>/dev/null; then
            openbox >>"$folder/openbox.log" 2>&1 &
            server=$!
            pids+=("$server")
        fi
        sleep 0.1
    done
    # openbox sets that check before it manages windows, and a window mapped in between is never
    # managed: a probe window is shown anew until openbox gives one WM_STATE.
    local probe tries
    until [ "${tries:-0}" -gt 0 ] && [ "$tries" -lt 30 ]; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "openbox does not manage windows:" >&2
            cat "$folder/openbox.log" >&2
            return 1
        fi
        xmessage -title chengling-wm-probe -geometry +0+0 probe >/dev/null 2>&1 &
        probe=$!
        tries=1
        until xprop -name chengling-wm-probe WM_STATE 2>/dev/null | grep -q 'window state' ||
            [ "$tries" -ge 30 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill "$probe" 2>/dev/null || true
        wait "$probe" 2>/dev/null || true
    done
}

# Where Qt for Windows and the Chinese locale for Wine are kept between runs.
windows_cache() { echo "${CHENGLING_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/chengling/windows}"; }

# The time that a build stamps into what it makes (file times in packages, Qt's resources,
# PE headers): the date of the newest entry of the Debian changelog, as Debian's own tools take
# it. It travels with the sources, so a copy without .git (git archive) builds the same bytes as
# the checkout. A release commit, the one that writes that entry, carries the same time: when
# HEAD is one whose time differs, this says how to make them equal and fails.
source_date_epoch() {
    local changelog=packaging/debian/changelog entry epoch
    entry=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -1)
    # (date reads an empty date as today's midnight.)
    if [ -z "$entry" ] || ! epoch=$(date -d "$entry" +%s); then
        echo "No date in the newest entry of $changelog" >&2
        return 1
    fi
    release_commit_time_matches "$changelog" "$entry" "$epoch" || return 1
    echo "$epoch"
}

# release_commit_time_matches CHANGELOG ENTRY EPOCH: false, with the fix, when HEAD writes the
# changelog's newest entry (dated ENTRY, EPOCH) but was committed at another time. True where
# nothing tells whether HEAD is a release commit: not a checkout of its own (an export, perhaps
# inside another repository's folder), or a shallow clone without HEAD's parent.
release_commit_time_matches() {
    local changelog=$1 entry=$2 epoch=$3 written parent committed
    [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ] || return 0
    git rev-parse --verify -q HEAD >/dev/null || return 0
    git rev-parse --verify -q 'HEAD^' >/dev/null ||
        [ "$(git rev-parse --is-shallow-repository)" = false ] || return 0
    # The entry's first and signature lines in HEAD and in its parent: the commit that changed
    # them wrote it.
    written=$(git show "HEAD:$changelog" 2>/dev/null | sed -n '1p; /^ -- /{p;q}' || true)
    parent=$(git show "HEAD^:$changelog" 2>/dev/null | sed -n '1p; /^ -- /{p;q}' || true)
    committed=$(git log -1 --format=%ct HEAD)
    [ "$written" != "$parent" ] && [ "$committed" != "$epoch" ] || return 0
    echo "HEAD writes the changelog entry of $entry but was committed at" \
        "$(date -R -d "@$committed"): a release commit carries its entry's time. Commit it with" \
        "GIT_COMMITTER_DATE='$entry' git commit --amend --no-edit --date='$entry'" >&2
    return 1
}

build_jobs() { nproc 2>/dev/null || echo 2; }
