# Shared by the scripts: what the project needs from Debian, and how it gets it.

# make too: CMake's generator needs it, and a minimal Debian has none (nor does g++ bring it
# without recommends).
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libfontconfig-dev
                libxcb1-dev libxcb-damage0-dev libgl-dev)
# A virtual display with a window manager, for the program on a machine without a screen.
DISPLAY_PACKAGES=(xvfb openbox x11-utils imagemagick)
# The accessibility bus, read as a screen reader reads it; a Wayland compositor (weston,
# headless) with its XWayland, and Qt's Wayland platform, for the program on a Wayland desktop;
# locales: the GB18030 locale that the settings tool's encoding test makes with localedef.
# acl: setfacl and getfacl, for the settings tool test that an access list survives a new password.
# A real screen reader (orca) speaking through speech-dispatcher with espeak-ng, for what a blind
# teacher hears.
TEST_PACKAGES=(xdotool python3 python3-xlib util-linux dbus at-spi2-core python3-pyatspi weston
               xwayland qt6-wayland locales acl orca speech-dispatcher speech-dispatcher-espeak-ng
               espeak-ng)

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

# Configures build/ once; later calls only build.
configure_build() {
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
    fi
}

build_jobs() { nproc 2>/dev/null || echo 2; }
