# Sourced by the scripts that drive a real window: start_xvfb SCREEN starts
# a virtual X display (Xvfb) of SCREEN (such as 1280x800x24) in the current
# folder, exports DISPLAY and keeps the server's process in $xvfb; status 5
# when no display starts. The caller's EXIT trap ends the server.
start_xvfb() {
  : >display.txt
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
  xvfb=$!
  i=0
  while [ ! -s display.txt ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  [ -s display.txt ] || { echo "Xvfb did not start" >&2; cat xvfb.log >&2; exit 5; }
  DISPLAY=:$(head -n 1 display.txt)
  export DISPLAY
}
