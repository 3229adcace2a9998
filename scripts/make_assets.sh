#!/bin/sh
# Regenerates every picture and sound under assets/ from the generators in tools/,
# installing the Debian packages they need when missing, then checks the result.
set -eu

cd "$(dirname "$0")/.."
PY=/usr/bin/python3
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
FONT_COPYRIGHT=/usr/share/doc/fonts-dejavu-core/copyright

need=""
[ -x "$PY" ] || need="$need python3"
{ [ -x "$PY" ] && "$PY" -c 'import cairo' 2>/dev/null; } || need="$need python3-cairo"
{ [ -f "$FONT" ] && [ -f "$FONT_COPYRIGHT" ]; } || need="$need fonts-dejavu-core"
command -v pngquant >/dev/null 2>&1 || need="$need pngquant"
command -v oggenc >/dev/null 2>&1 || need="$need vorbis-tools"
command -v pyftsubset >/dev/null 2>&1 || need="$need fonttools"

if [ -n "$need" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    echo "installing:$need"
    $SUDO apt-get update
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $need
fi

mkdir -p assets/fonts
# The font cut to the characters the game draws: its labels are English words and numbers, so
# printable ASCII, hinting kept for small sizes in the window. About 20 KB instead of 700 KB.
pyftsubset "$FONT" --unicodes="U+0020-007E" --layout-features='*' --no-ignore-missing-unicodes \
  --output-file=assets/fonts/DejaVuSans-Bold.ttf
cp "$FONT_COPYRIGHT" assets/fonts/LICENSE-DejaVu.txt

"$PY" tools/make_assets.py
"$PY" tools/make_sounds.py
"$PY" tools/make_board_scene.py
"$PY" tools/make_app_icons.py
"$PY" tools/check_assets.py
