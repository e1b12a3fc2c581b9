#!/usr/bin/env bash
# A page script of the Wine bench's card tests under kova-host, as
# tools/wine/bench.sh runs it under cscript, on one of two card layers:
#
#   card-page-script.sh pcsc BENCH_DIR HOST FILE.js OUT_DIR
#       behind the PC/SC bench's pcscd: the plain reader's card and the
#       second-generation reader's as the bench made them, that reader's user
#       steered by the script's "// reader-user: LINE" lines
#   card-page-script.sh memory HOST FILE.js OUT_DIR
#       on the in-memory reader with the bench's four readers and its two
#       cards (no reader user: a script with such lines is for pcsc only)
#
# The dialogs' user comes from the script's "// dialog-user: ACTIONS" lines
# (one per confirmation: pull, insert, other, digits DIGITS, ok, cancel, as
# tools/wine/bench.sh pay reads them; other on pcsc only) through kova-host
# --dialog-user. The script must print
# "N passed, 0 failed" and exit with 0. KOVA_HOST_LAUNCHER (words, such as a
# valgrind command line) goes before kova-host.
set -uo pipefail

fail() {
    echo "card-page-script: $*" >&2
    exit 1
}

usage="usage: card-page-script.sh pcsc BENCH_DIR HOST FILE.js OUT_DIR | memory HOST FILE.js OUT_DIR"
layer="${1:?$usage}"
shift
case "$layer" in
    pcsc) bench_dir="${1:?$usage}" && shift ;;
    memory) ;;
    *) fail "$usage" ;;
esac
host="${1:?$usage}" js="${2:?$usage}" out_dir="${3:?$usage}"
js="$(realpath "$js")"
read -ra launcher <<<"${KOVA_HOST_LAUNCHER:-}"
name="$(basename "$js" .js)"
mkdir -p "$out_dir"
steps="$out_dir/$name.$layer.host-steps" log="$out_dir/$name.$layer.host-dialogs.log"

# write_steps PULL INSERT OTHER: the dialog user's steps from the script's
# actions (tools/bench/host-steps), PULL, INSERT and OTHER the lines that pull
# the card out, put it back and put the other card in (empty: not on this
# layer).
write_steps() {
    "$(dirname "$0")/../../../tools/bench/host-steps" "$js" "$@" >"$steps" || fail "no dialog-user steps for $js"
}

if [[ "$layer" == memory ]]; then
    # The terminal view on the in-memory reader takes p (pull the card out)
    # and i (put it back) beside an open dialog.
    write_steps "key p" "key i" ""
    options=(--card-layer memory --reader "Plain Reader 00 00" --card normal --reader "Plain Reader 00 01"
             --reader "Todos eCode Connectable II 00 00" --card second-gen --reader "Todos eCode Connectable II 00 01")
else
    [[ -f "$bench_dir/bench.env" ]] || fail "the PC/SC bench is not up (no $bench_dir/bench.env)"
    set -a
    # shellcheck disable=SC1091
    source "$bench_dir/bench.env"
    set +a

    # The bench's cards as they come, with no steering left (also after the
    # script, for the next test).
    reset_cards() { "$(dirname "$0")/../../../tools/bench/reset-cards" "$bench_dir" || fail "the bench's cards could not be reset"; }
    reset_cards
    trap reset_cards EXIT

    while IFS= read -r line; do
        # shellcheck disable=SC2086
        "$KOVA_BENCH_CTL" "$KOVA_BENCH_SECOND_GEN_CONTROL" $line >/dev/null || fail "the emulator refused: $line"
    done < <(sed -n 's|^// reader-user: ||p' "$js" | tr -d '\r')

    ctl="'$KOVA_BENCH_CTL' '$KOVA_BENCH_PLAIN_CONTROL'"
    write_steps "run $ctl pull >/dev/null" "run $ctl insert >/dev/null" \
        "run $ctl swap '$KOVA_BENCH_CARDS/other.card' >/dev/null"
    options=()
fi

got="$(cd "$(dirname "$js")" && timeout 300 "${launcher[@]}" "$host" "${options[@]}" \
    --dialog-user "$steps" --dialog-log "$log" "$js")"
rc=$?
printf '%s\n' "$got"
grep -qE '^[0-9]+ passed, 0 failed$' <<<"$got" || fail "no line \"N passed, 0 failed\" (the dialogs: $log)"
[[ "$rc" == 0 ]] || fail "exit code $rc (the dialogs: $log)"
echo "kova-host passed ($(grep -c ' opens$' "$log") dialogs in $log)"
