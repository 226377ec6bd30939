# Talking to the probe (velmora_probe) from the e2e scripts, which source this file. They set
# $probe (its path) and $work (a folder for its error output) and define fail().

# Starts the probe as a coprocess in the current folder and waits for its "ready".
start_probe() {
  coproc PROBE { exec "$probe" 2>"$work/probe.err"; }
  probe_pid=$PROBE_PID
  exec {to_probe}>&"${PROBE[1]}" {from_probe}<&"${PROBE[0]}"
  local line
  read -r -t 30 line <&"$from_probe" || fail "the probe did not start: $(cat "$work/probe.err")"
  [ "$line" = ready ] || fail "probe said: $line"
}

# One command, its one line of answer.
ask() {
  echo "$1" >&"$to_probe"
  local reply
  read -r -t 10 reply <&"$from_probe" || fail "no answer to '$1'"
  echo "$reply"
}

# The value of name=value in a state line.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
