#!/usr/bin/env bash
# Runs a command inside a private network namespace: loopback plus one veth pair
# with a default route, so multicast and broadcast reach local sockets and go
# nowhere else. Named presence (abstract Unix sockets) is per namespace too, so a
# program and all its peers must run inside the same call.
set -euo pipefail
if [ "${WALL_IN_NETNS:-}" != 1 ]; then
  exec unshare -n env WALL_IN_NETNS=1 "$0" "$@"
fi
ip link set lo up
ip link add v0 type veth peer name v1
ip addr add 10.200.0.1/24 brd + dev v0
ip link set v0 up
ip link set v1 up
ip route add default dev v0
exec "$@"
