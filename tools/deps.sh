# Sourced by the run and test commands: installs the Debian packages given
# when any of them is missing (apt-get update first; sudo when not root).
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
        grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# What building the desktop, its tools, tests and benchmarks needs.
VELTRIN_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev
  libgif-dev libgtest-dev libgmock-dev libbenchmark-dev libcap-dev)

# What the whole-process figures (bench/*.sh) add: an X server of their own,
# input sent and pixels read back.
VELTRIN_BENCH_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick libx11-dev libxext-dev
  libxtst-dev)

# What building the site for the browser, serving it and testing it in
# headless Chromium need. npm separately: a nodejs that brings its own npm
# conflicts with Debian's npm package.
VELTRIN_WEB_PACKAGES=(cmake ninja-build emscripten binaryen terser nodejs chromium python3)
ensure_web_packages() {
  ensure_packages "${VELTRIN_WEB_PACKAGES[@]}"
  command -v npm >/dev/null 2>&1 || ensure_packages npm
}

# What building the Debian package needs (dpkg-shlibdeps finds its Depends,
# with file telling it which files are programs), and checking it.
VELTRIN_PACKAGE_PACKAGES=(dpkg-dev file)
VELTRIN_PACKAGE_CHECK_PACKAGES=(lintian desktop-file-utils appstream groff-base
  imagemagick xvfb xauth xdotool)

# What cross-building for Windows and testing it under wine needs.
VELTRIN_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine wine64
  xvfb xauth xdotool x11-utils imagemagick zip icoutils nsis)
