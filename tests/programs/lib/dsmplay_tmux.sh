# dsmplay in tmux servers of the test's own, one at a time, each with the pane "play": what it
# shows (screen, shows, await) and keys typed into it (keys). The test's start names each new
# server "$tmux_prefix-$$-$runs"; the last one is ended on exit. Sourced after common.sh with
# the prefix: source "$(dirname "$0")/lib/dsmplay_tmux.sh" dsmplay-test
tmux_prefix=$1
runs=0
socket="$tmux_prefix-$$-0"
exit_steps+=('tmux -L "$socket" kill-server > /dev/null 2>&1')
fail_shows=screen

screen() { tmux -L "$socket" capture-pane -p -t play; }
keys() { tmux -L "$socket" send-keys -t play "$@"; }
shows() { screen | grep -qF -- "$1"; }
# Waits up to 20 s for the screen to show the text.
await() { wait_until 20 shows "$1" || fail "the screen never showed \"$1\""; }
