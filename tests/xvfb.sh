# A virtual X display of the calling test's own, for the window tests (sourced, not run).
#   start_xvfb WORKDIR   starts Xvfb, waits until it accepts clients and exports DISPLAY; the
#                        server is stopped when the calling script exits
# Xvfb picks a display number that no other server holds (-displayfd: it takes the number's
# lock itself, so two tests starting at once never share a display) and writes the number only
# once it is ready for clients. It never listens on TCP. A server that cannot start makes the
# test fail with the server's own output.

xvfb_pid=""

stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
}

start_xvfb() {
  local workdir=$1
  local number="$workdir/xvfb.display" log="$workdir/xvfb.log"
  command -v Xvfb >/dev/null 2>&1 || fail "Xvfb is not installed"
  rm -f "$number"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 720x1280x24 3>"$number" >"$log" 2>&1 &
  xvfb_pid=$!
  trap stop_xvfb EXIT
  # A safety net only: the server is normally ready in well under a second.
  local tries
  for ((tries = 0; tries < 1200; ++tries)); do
    # The number comes with its newline once the server is ready.
    [[ $(wc -l <"$number" 2>/dev/null) -ge 1 ]] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "--- Xvfb's output ---"; cat "$log"
      xvfb_pid=""
      fail "Xvfb could not start"
    fi
    sleep 0.05
  done
  local display
  display=$(head -n 1 "$number" 2>/dev/null)
  if ! [[ "$display" =~ ^[0-9]+$ ]]; then
    echo "--- Xvfb's output ---"; cat "$log"
    fail "Xvfb gave no display number within 60 s"
  fi
  export DISPLAY=":$display"
}
