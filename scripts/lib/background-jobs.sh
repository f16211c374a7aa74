# shellcheck shell=bash
# Sourced by the scripts that start programs of their own (tests/support/x11-session.sh,
# scripts/screenshots.sh, scripts/readme-pictures.sh). Whatever such a script started in the
# background is stopped when it ends, however it ends: normally, on an error, or by a signal; and
# since each such program is tied to the script's life, also when the script is killed outright
# (SIGKILL), where no trap runs.

# start_daemon PROGRAM [ARGUMENTS...]: runs PROGRAM in the background for the rest of the script.
start_daemon() {
    setpriv --pdeathsig KILL -- "$@" &
}

# run_job SECONDS PROGRAM [ARGUMENTS...]: runs PROGRAM for at most SECONDS (0: no bound of its own)
# and returns its status, 124 when time ran out (PROGRAM is then ended, killed ten seconds later if
# need be). It runs as a background job that the script waits for, so that a signal reaches the
# script's traps at once, not only once PROGRAM has ended, and the traps stop PROGRAM too.
run_job() {
    local seconds=$1 pid status=0
    shift
    setpriv --pdeathsig KILL -- timeout --kill-after=10 "$seconds" setpriv --pdeathsig KILL -- "$@" <&0 &
    pid=$!
    wait "$pid" || status=$?
    return "$status"
}

# Stops every background job still running: asked first, killed after five seconds.
stop_background_jobs() {
    trap - EXIT INT TERM HUP
    local running
    running=$(jobs -pr)
    [[ -n $running ]] || return 0
    # shellcheck disable=SC2086 # one process id per word
    kill -TERM $running 2>/dev/null || true
    for _ in $(seq 50); do
        [[ -n $(jobs -pr) ]] || break
        sleep 0.1
    done
    running=$(jobs -pr)
    # shellcheck disable=SC2086
    [[ -z $running ]] || kill -KILL $running 2>/dev/null || true
    wait 2>/dev/null || true
}

# A signal ends the script through its EXIT trap, with the status a shell gives for that signal.
trap stop_background_jobs EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
