#!/usr/bin/env bash
# Installs the game for the current desktop user: a launcher (.desktop file) with the game's
# icon, and a systemd user timer that shows due reminder notifications every 15 minutes.
#   bash scripts/install-desktop.sh [PATH_TO_QUILLORA]    (default: build/release/src/quillora)
# Undo: systemctl --user disable --now quillora-notifications.timer, then remove the files
# it lists.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/release/src/quillora}")"
[ -x "$bin" ] || { echo "install-desktop: no game at $bin (build it first)" >&2; exit 1; }

data="${XDG_DATA_HOME:-$HOME/.local/share}"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
icon="$data/icons/hicolor/scalable/apps/quillora.svg"
desktop="$data/applications/quillora.desktop"
units="$config/systemd/user"
mkdir -p "$(dirname "$icon")" "$(dirname "$desktop")" "$units"

install -m 644 content/art/app/quillora.svg "$icon"
cat >"$desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quillora
Comment=Trace the hidden shape in one stroke
Exec="$bin"
Icon=quillora
Categories=Game;LogicGame;
Terminal=false
DESKTOP

cat >"$units/quillora-notifications.service" <<UNIT
[Unit]
Description=Quillora reminder notifications

[Service]
Type=oneshot
ExecStart="$bin" --deliver-notifications
UNIT

cat >"$units/quillora-notifications.timer" <<UNIT
[Unit]
Description=Show Quillora's due reminders every 15 minutes

[Timer]
OnCalendar=*:0/15
Persistent=true

[Install]
WantedBy=timers.target
UNIT

echo "install-desktop: wrote $desktop, $icon and $units/quillora-notifications.{service,timer}"
if command -v systemctl >/dev/null && systemctl --user show-environment >/dev/null 2>&1; then
  systemctl --user daemon-reload
  systemctl --user enable --now quillora-notifications.timer
  echo "install-desktop: the reminder timer is on"
else
  echo "install-desktop: no systemd user session here; enable the timer later with" \
       "'systemctl --user enable --now quillora-notifications.timer'"
fi
