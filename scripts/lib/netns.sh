# Two private network namespaces joined by a veth pair: the PC (10.1.1.2/24)
# and the modem (10.1.1.1/24). Neither has a default route, so any address
# outside 10.1.1.0/24 fails at once as unreachable and nothing leaves them.
# Source this file; names carry a suffix so parallel runs do not collide.

netns_up() {  # netns_up SUFFIX
  local s=$1
  NETNS_PC="uw-pc-$s"
  NETNS_MODEM="uw-modem-$s"
  ip netns add "$NETNS_PC"
  ip netns add "$NETNS_MODEM"
  ip link add "uwp$s" type veth peer name "uwm$s"
  ip link set "uwp$s" netns "$NETNS_PC"
  ip link set "uwm$s" netns "$NETNS_MODEM"
  ip -n "$NETNS_PC" addr add 10.1.1.2/24 dev "uwp$s"
  ip -n "$NETNS_MODEM" addr add 10.1.1.1/24 dev "uwm$s"
  ip -n "$NETNS_PC" link set lo up
  ip -n "$NETNS_MODEM" link set lo up
  ip -n "$NETNS_PC" link set "uwp$s" up
  ip -n "$NETNS_MODEM" link set "uwm$s" up
  export NETNS_PC NETNS_MODEM
}

netns_down() {
  [ -n "${NETNS_PC:-}" ] && ip netns del "$NETNS_PC" 2>/dev/null || true
  [ -n "${NETNS_MODEM:-}" ] && ip netns del "$NETNS_MODEM" 2>/dev/null || true
}
