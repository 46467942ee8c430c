#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # engine: window, input, GL loader, fonts, images, audio, models
  libsdl2-dev libepoxy-dev libfreetype-dev fonts-dejavu-core libstb-dev
  libopenal-dev libtinygltf-dev
  # build-time content: the speech synthesiser that reads the radio clips
  espeak-ng
  # software GL for headless runs
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgl-dev libgles-dev xvfb xauth
  # data, text, web, crypto, storage
  nlohmann-json3-dev libfmt-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev
  libcpp-httplib-dev libpq-dev libpqxx-dev libsodium-dev libcli11-dev
  # the cloud server's tests on PostgreSQL (tools/pg-test.sh)
  postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # layout and static checks
  clang-format clang-tidy
  # fuzzing: clang, libFuzzer and the sanitizer runtimes, llvm-symbolizer for readable stacks
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the package manager's lock (a boot-time update, a second shell):
# wait for it rather than fail.
APT=(apt-get -o DPkg::Lock::Timeout=900)
$SUDO "${APT[@]}" update -q
$SUDO "${APT[@]}" install -y -q --no-install-recommends "${missing[@]}"
