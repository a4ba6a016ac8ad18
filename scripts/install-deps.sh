#!/usr/bin/env bash
# Installs the Debian packages the build needs; only what is missing, and quietly when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libssl-dev nlohmann-json3-dev
  zlib1g-dev libdeflate-dev libisal-dev libexpat1-dev python3-openpyxl python3-pil python3-cryptography
  libimgui-dev libglfw3-dev libstb-dev xvfb xauth libgtk-3-dev xclip
  nodejs
  python3-scipy
  wamerican
  fonts-crosextra-carlito fonts-dejavu-core librsvg2-bin
  libfribidi-dev fonts-wqy-microhei fonts-liberation
  libfreetype-dev libharfbuzz-dev qpdf poppler-utils
  cups-client
)
# npm runs the MCP client tests; a Node.js build that carries its own npm conflicts with the
# separate package, so it is asked for only when the command is missing.
command -v npm >/dev/null 2>&1 || packages+=(npm)

# One query for all of them: a query per package costs a second or more in all.
declare -A installed=()
while read -r pkg status; do
  [[ "$status" == "install ok installed" ]] && installed[${pkg%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for pkg in "${packages[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
