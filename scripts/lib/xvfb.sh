# shellcheck shell=bash
# xvfb_start DIR NETNS [Xvfb options...]: a private Xvfb on a display it
# picks itself, reachable from inside the network namespace NETNS (empty:
# this one). Sets xvfb (its pid) and display (":N"); returns 1 when none
# could be started.
#
# A client in another network namespace cannot reach the server's abstract
# socket, only its socket file under /tmp/.X11-unix. A server is therefore
# only taken once a client in NETNS has connected to it; one that cannot be
# reached is stopped and another started (the socket file of one display
# went missing once while other tests started and stopped their servers).
xvfb_start() {
  local dir=$1 ns=$2 try
  shift 2
  for try in 1 2 3; do
    : >"$dir/display"
    exec 3>"$dir/display"
    # -noreset: the reachability check below is the server's first client,
    # and when it left the server reset, compiling its keymap again
    # (xkbcomp) while the test went on; a walk on a loaded machine found
    # the display gone just after the check ("cannot open the display").
    Xvfb -displayfd 3 "$@" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
    if [ -s "$dir/display" ]; then
      display=":$(head -n1 "$dir/display")"
      local inside=()
      [ -z "$ns" ] || inside=(ip netns exec "$ns")
      if "${inside[@]}" env DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then return 0; fi
      echo "xvfb: display $display is not reachable from $ns (try $try): $(ls -l /tmp/.X11-unix 2>&1 | tr '\n' ' ')" >&2
    else
      echo "xvfb: Xvfb did not start (try $try): $(cat "$dir/xvfb.log")" >&2
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
  done
  return 1
}

# xvfb_window NAME SECONDS: the id of the first window on $DISPLAY whose
# name matches NAME (a regular expression), once there is one within
# SECONDS; returns 1 otherwise.
xvfb_window() {
  local id="" _
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# xvfb_window_size ID "W H" SECONDS: waits until window ID has that size;
# prints the size it has at the end and returns 1 if that is another.
xvfb_window_size() {
  local size="" _
  for _ in $(seq $(($3 * 10))); do
    size=$(xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    [ "$size" = "$2" ] && break
    sleep 0.1
  done
  echo "$size"
  [ "$size" = "$2" ]
}
