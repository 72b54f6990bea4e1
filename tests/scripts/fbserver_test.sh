#!/bin/bash
# scripts/fbserver stop ends what start started and nothing else.
#
#   fbserver_test.sh PATH-OF-fbserver
#
# The guard is a stand-in (standin/fbguard) serving a free port, so no real
# server is started or stopped. Decoys named fbguard and firebird run beside
# it; they and a server the script did not start must survive every stop.
# Where it can, the test runs in a process namespace of its own: a script that
# ended processes by name would then only reach the decoys, never a Firebird
# server that runs on the machine.
set -uo pipefail
fbserver=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${ORBELIN_FBSERVER_TEST_INSIDE:-} ]] && command -v unshare >/dev/null; then
  export ORBELIN_FBSERVER_TEST_INSIDE=1
  for how in "--pid --fork --mount-proc" "--user --map-root-user --pid --fork --mount-proc"; do
    # shellcheck disable=SC2086
    if unshare $how true 2>/dev/null; then
      exec unshare $how bash "$0" "$@"
    fi
  done
fi

work=$(mktemp -d)
failures=0
decoys=()
cleanup() {
  for pid in "${decoys[@]}"; do kill "$pid" 2>/dev/null; done
  ORBELIN_FB_STATE_DIR=$work/state "$fbserver" stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

check() { # check TEXT COMMAND...
  local text=$1
  shift
  if "$@"; then echo "ok: $text"; else echo "FAILED: $text"; failures=$((failures + 1)); fi
}
alive() { [[ -d /proc/$1 ]] && ! grep -q '^State:.*zombie' "/proc/$1/status" 2>/dev/null; }
gone() { ! alive "$1"; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
silent() { ! answers; }
no_pidfile() { [[ ! -e $work/state/fbguard.pid ]]; }
# A listener that is not the script's: a server someone else started.
listen() {
  perl -MIO::Socket::INET -e '
    my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0],
                                  Listen => 5, ReuseAddr => 1) or die "listen: $!";
    while (my $c = $s->accept) { close $c }' "$port" &
  decoys+=($!)
  for _ in $(seq 1 50); do answers && return; sleep 0.1; done
}

port=$(perl -MIO::Socket::INET -e 'print IO::Socket::INET->new(LocalAddr => "127.0.0.1", Listen => 1)->sockport')
export ORBELIN_FB_STATE_DIR=$work/state ORBELIN_FB_GUARD=$here/standin/fbguard ORBELIN_FB_PORT=$port
mkdir -p "$work/decoy"
for name in fbguard firebird; do
  cp "$(command -v sleep)" "$work/decoy/$name"
  "$work/decoy/$name" 600 &
  decoys+=($!)
done
decoy_guard=${decoys[0]} decoy_server=${decoys[1]}

# Nothing started: stop does nothing.
check "stop without start succeeds" "$fbserver" stop
check "stop without start leaves the decoy guard" alive "$decoy_guard"

# Start, then stop: exactly the started guard and its server end.
check "start succeeds" "$fbserver" start
check "the started server answers" answers
guard=none
[[ -f $work/state/fbguard.pid ]] && read -r guard _ <"$work/state/fbguard.pid"
check "the pid file names the started guard" test "$(cat "/proc/$guard/comm" 2>/dev/null)" = fbguard
check "start again while it runs succeeds" "$fbserver" start
check "stop succeeds" "$fbserver" stop
check "the started guard is gone" gone "$guard"
check "its server no longer answers" silent
check "the pid file is gone" no_pidfile
check "the decoy guard still runs" alive "$decoy_guard"
check "the decoy server still runs" alive "$decoy_server"

# A stale pid file: the guard ended and its id went to another process.
mkdir -p "$work/state"
echo "$decoy_guard 1" >"$work/state/fbguard.pid"
check "stop with a stale pid file succeeds" "$fbserver" stop
check "the process that got the id still runs" alive "$decoy_guard"
check "the stale pid file is gone" no_pidfile
echo "not a number" >"$work/state/fbguard.pid"
check "stop with a garbled pid file succeeds" "$fbserver" stop
check "the decoys still run" alive "$decoy_guard"

# A server someone else started already answers: start leaves it be and
# records nothing, stop does not touch it.
listen
foreign=${decoys[-1]}
check "start with a server already answering succeeds" "$fbserver" start
check "it records no pid file" no_pidfile
check "stop succeeds" "$fbserver" stop
check "the other server still answers" answers
check "the other server still runs" alive "$foreign"
check "the decoys still run" alive "$decoy_guard"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
