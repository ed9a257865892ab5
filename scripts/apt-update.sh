# Sourced by the setup scripts: apt_update runs `apt-get update` as $sudo_cmd, waiting for
# another update that holds the package lists (apt's lock timeout covers dpkg, not the lists;
# two checkouts setting up at once met it), up to 15 minutes.
apt_update() {
  local tries=0
  until $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update; do
    tries=$((tries + 1))
    [ "$tries" -ge 90 ] && return 1
    echo "$(basename "$0"): apt-get update failed (the package lists busy?); again in 10 s" >&2
    sleep 10
  done
}
