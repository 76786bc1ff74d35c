#!/bin/bash
# Kills real stint processes with SIGKILL at random moments, KILLS times in
# all, spread over "account rename" (an account with many tasks), "task add"
# and "account add", and checks after each kill (once the next command ran)
# that no record file is empty, no task is "Untitled Task" or on an account
# that does not exist, and no change that stint confirmed (exit 0) was lost.
# Not part of the test suite: run it by hand, then read the figures it prints.
#
#   bench/kill_loop.sh [STINT_BINARY] [KILLS]
set -u
stint=${1:-build/stint}
kills=${2:-1000}
stint=$(realpath "$stint")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
export LC_ALL=C.UTF-8
data=$XDG_DATA_HOME/"Orvane Software"/Stintwise

"$stint" account add Acme --rate 40 >/dev/null || exit 1
for i in $(seq 1 30); do "$stint" task add "Task $i" --account Acme >/dev/null || exit 1; done

account=Acme
confirmed=0 lost=0 orphaned=0 halfwritten=0 empty=0 notes=0
declare -A confirmedTasks confirmedAccounts
start=$(date +%s.%N)

# Runs the command in the background, kills it after 0-25 ms, and prints
# "done" when it had finished with exit 0 before the kill.
run_and_kill() {
    "$stint" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "0.0$(printf '%02d' $((RANDOM % 26)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null && echo done
}

for ((kill = 1; kill <= kills; kill++)); do
    case $((kill % 3)) in
    0)
        next="Acme $kill"
        [ "$(run_and_kill account rename "$account" "$next")" = done ] && { confirmed=$((confirmed + 1)); confirmedAccounts[$next]=1; unset "confirmedAccounts[$account]"; }
        ;;
    1)
        [ "$(run_and_kill task add "Added $kill" --account "$account")" = done ] && { confirmed=$((confirmed + 1)); confirmedTasks["Added $kill"]=1; }
        ;;
    2)
        [ "$(run_and_kill account add "Client $kill")" = done ] && { confirmed=$((confirmed + 1)); confirmedAccounts["Client $kill"]=1; }
        ;;
    esac
    accounts=$("$stint" accounts | cut -f1)  # also completes a noted change
    tasks=$("$stint" tasks)
    if grep -qxF "Acme $kill" <<<"$accounts"; then
        unset "confirmedAccounts[$account]"
        account="Acme $kill"
    fi
    [ -e "$data/.account-change" ] && notes=$((notes + 1))
    empty=$((empty + $(find "$data/Accounts" "$data/Tasks" -name '*.dat' -empty | wc -l)))
    halfwritten=$((halfwritten + $(cut -f2 <<<"$tasks" | grep -cxF 'Untitled Task')))
    # Tasks whose account is not listed, and confirmed names no longer there: one pass each.
    orphaned=$((orphaned + $(awk -F'\t' 'NR == FNR { listed[$0] = 1; next } !($3 in listed)' \
        <(printf '%s\n' "$accounts") <(printf '%s\n' "$tasks") | wc -l)))
    for name in $(printf '%s\n' "${!confirmedAccounts[@]}" | grep -vxF -f <(printf '%s\n' "$accounts") | tr ' ' '\1'); do
        lost=$((lost + 1)); unset "confirmedAccounts[${name//$'\1'/ }]"
    done
    for name in $(printf '%s\n' "${!confirmedTasks[@]}" | grep -vxF -f <(cut -f2 <<<"$tasks") | tr ' ' '\1'); do
        lost=$((lost + 1)); unset "confirmedTasks[${name//$'\1'/ }]"
    done
    [ $((kill % 100)) = 0 ] && echo "$kill kills, $confirmed confirmed, $lost lost, $orphaned orphaned" >&2
done

seconds=$(echo "$(date +%s.%N) - $start" | bc)
echo "kills: $kills in ${seconds%.*} s"
echo "confirmed saves (finished before their kill): $confirmed"
echo "tasks now: $("$stint" tasks | wc -l), accounts now: $("$stint" accounts | wc -l)"
echo "lost confirmed saves: $lost"
echo "tasks on a missing account (summed over checks): $orphaned"
echo "half-written tasks (summed over checks): $halfwritten"
echo "empty record files (summed over checks): $empty"
echo "notes left undone after the next command: $notes"
[ "$lost$orphaned$halfwritten$empty$notes" = 00000 ]
