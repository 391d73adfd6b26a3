# Shared by ./run and ./test: the Debian packages the project needs, and the build step.

# What building and running the program need (./run installs these).
ZAV_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libboost-stacktrace-dev libxcb1-dev libcanberra-dev
    qt6-wayland systemd fonts-dejavu-core
    # Qt's German translation: Qt's own texts (context menus, calendar) in German.
    qt6-translations-l10n
    # libical writes and reads the calendar files (.ics) of the export and the import
    libical-dev
)

# What only the tests need (./test adds these): private X and Wayland servers and the input sent
# to them, a clock to set, ACLs, the launchers and validators of the login entry and the units,
# the package tools and checkers, clang's libFuzzer, the German locale and the accessibility bus.
# Last, fonts that Debian desktops commonly have beside DejaVu (GNOME's, and those that come with
# imagemagick and other common packages): the tests measure their windows under a font
# configuration of their own, and with these installed the suite proves that it does.
ZAV_TEST_PACKAGES=(
    xvfb xauth xdotool x11-utils weston
    libfaketime faketime acl
    desktop-file-utils dex libglib2.0-bin
    dpkg-dev tidy lintian appstream man-db
    clang-14 libclang-rt-14-dev
    locales
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
    # Orca, the screen reader, with a window manager and a speech server for its test tier
    orca openbox speech-dispatcher
    fonts-noto-core fonts-droid-fallback fonts-cantarell
    # programs whose vCards and calendar files the import and export are tested against
    abook python3-vobject khal python3-icalendar
    # the package test: dpkg-buildpackage's debhelper, and hardening-check from devscripts
    debhelper devscripts
)

zav_install_packages() {
    local missing=()
    for p in "${ZAV_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Tests pin the German locale, as the program's users have it.
zav_install_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    "${sudo[@]}" locale-gen >/dev/null
}

# zav_build DIR CMAKE-ARGS...
zav_build() {
    local dir=$1
    shift
    local launcher=()
    # CI builds from scratch: a cache shared with other work trees could only make it less certain.
    if [ -z "${CI:-}" ] && command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
