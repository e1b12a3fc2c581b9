#!/usr/bin/env bash
# A whole web-ATM visit on one machine: the bank's side (kova-bank), the
# page (scripts/visit/page.js) on the component, the card, and the user of
# the dialogs and of the second-generation reader, played by this script.
#
#   visit.sh --host KOVA-HOST --bank KOVA-BANK [--card-layer pcsc|memory] [--work DIR] [--user FILE] [--page FILE.js]
#   visit.sh --wine --bank KOVA-BANK [--work DIR] [--user FILE] [--page FILE.js]
#
# The bank issues the visit (nono, SessionKey, the session key it keeps);
# this script hands the page its inputs as NAME=VALUE arguments, plays the
# user through kova-host's scripted dialog user (--dialog-user) and the
# simulated reader's user, and has the bank check every output the page
# read. It prints each step, the bank's checks, and one summary line; the
# exit code is 1 when a call failed or a bank check did not match, 2 when
# the visit could not run. --user FILE: another user (the form of the
# user.txt this script writes into the work folder); --page FILE.js:
# another page that takes the same arguments and prints the same lines
# (scripts/visit/page.js says how).
#
# Card layer pcsc (default): behind the PC/SC bench (tools/bench/pcsc-bench),
# whose bench.env is in the environment or in $KOVA_BENCH_DIR/bench.env; the
# card goes out and back through the emulator's control channel. Card layer
# memory: the in-memory reader with the same two cards; the card goes out
# and back by the keys p and i of kova-host's in-memory reader. --wine: the
# page under Wine's cscript with the module KOVA_RUV.DLL, behind the same
# PC/SC bench, the Wine bench (tools/wine/bench.sh visit, its session set up
# and the module registered: KOVA_SOURCE_DIR, KOVA_WINE_DIR) clicking the
# dialogs on its virtual display, a picture of each dialog in the work
# folder's pictures/.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
PAGE="$here/page.js"
HOST="" BANK="" LAYER=pcsc WORK="" USER_FILE="" WINE=""

usage() {
    sed -n '6,7p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
while (($#)); do
    case "$1" in
        --host) HOST="${2:-}"; shift 2 || usage ;;
        --bank) BANK="${2:-}"; shift 2 || usage ;;
        --card-layer) LAYER="${2:-}"; shift 2 || usage ;;
        --work) WORK="${2:-}"; shift 2 || usage ;;
        --user) USER_FILE="${2:-}"; shift 2 || usage ;;
        --page) PAGE="${2:-}"; shift 2 || usage ;;
        --wine) WINE=yes; shift ;;
        *) usage ;;
    esac
done
[[ -x "$BANK" && ( -x "$HOST" || -n "$WINE" ) && -f "$PAGE" ]] || usage
[[ "$LAYER" == pcsc || ( "$LAYER" == memory && -z "$WINE" ) ]] || usage
die() {
    echo "visit: $*" >&2
    exit 2
}
command -v jq >/dev/null || die "jq is not installed"
PAGE="$(realpath "$PAGE")"
WORK="${WORK:-$(mktemp -d /tmp/kova-visit.XXXXXX)}"
mkdir -p "$WORK"

# ---- what the bank knows and sends ----------------------------------------

PIN=1234
PLAIN_READER="Plain Reader 00 00"
SECOND_GEN_READER="Todos eCode Connectable II 00 00"
# The bench's two cards (tools/fisc-card/cards): one card number, the same
# accounts in records 3 and 5 (AccountNo0, AccountNo2), the same key.
PLAIN_CARD=normal
SECOND_GEN_CARD=second-gen
CARD_NO=4D415354455230303030303030303031
ACCOUNT_NO0=0050123456789012
ACCOUNT_NO2=0050987654321098
NOW="$(date -u +%Y%m%d%H%M%S)"
KEYPAD_DIGITS=2468

visit="$("$BANK" issue)" || die "kova-bank issue failed: $visit"
NONO="$(jq -r .nono <<<"$visit")"
TOKEN="$(jq -r .SessionKey <<<"$visit")"
SESSION_KEY="$(jq -r .sessionKey <<<"$visit")"

# The page's inputs, STEP.MEMBER=VALUE, in the order the page sets them.
INPUT_NAMES=()
declare -A INPUT
input() {
    INPUT_NAMES+=("$1")
    INPUT[$1]="$2"
}
input inquiry.PCode 2500
input inquiry.ServerDateTime "$NOW"
input inquiry.IdNo A123456789
input login.nono "$NONO"
input login.SessionKey "$TOKEN"
for step in transfer transfer2; do
    input $step.SessionKey "$TOKEN"
    input $step.PCode 2511
    input $step.ServerDateTime "$NOW"
    input $step.AccountNo "$ACCOUNT_NO0"
done
input transfer.FdId FD000101
input transfer.FdChkCode CHK00101
input transfer.Amount 1500
input transfer.InBankNo 00812345
input transfer.InAccountNo 0000111122223333
input transfer2.FdId FD000301
input transfer2.FdChkCode CHK00301
input transfer2.Amount 2000
input transfer2.InBankNo 00700000
input transfer2.InAccountNo 0000444455556666
input tax.SessionKey "$TOKEN"
input tax.PCode 2531
input tax.Amount 3200
input tax.FdId FD000201
input tax.FdChkCode CHK00201
input tax.ServerDateTime "$NOW"
input tax.FeeType TAX01
input tax.FeeName "House Tax"
input tax.AccountNo "$ACCOUNT_NO2"
input tax.InAccountNo 1234567890123456
input keypad.SessionKey "$TOKEN"
input inquiry2.PCode 2500
input inquiry2.ServerDateTime "$NOW"
input inquiry2.IdNo A123456789

# ---- the user ---------------------------------------------------------------

# For each step that opens a dialog or asks on the reader, in the order they
# come: the dialog (or "reader", the second-generation reader's keypad) and
# what the user does there: pull, insert (the card out of the plain reader
# and back), digits:N (keys clicked on the dialog's keypad), ok, cancel;
# confirm:PIN (the PIN typed on the reader and confirmed), confirm.
cat >"$WORK/user.txt" <<EOF
transfer   CTransferDlgNew  pull insert digits:${INPUT[transfer.InAccountNo]: -3} ok
tax        CTransferDlg     pull insert ok
keypad     CInputDlg        digits:$KEYPAD_DIGITS ok
inquiry2   reader           confirm:$PIN
transfer2  reader           confirm:$PIN confirm
EOF
if [[ -n "$USER_FILE" ]]; then
    cp "$USER_FILE" "$WORK/user.txt" || die "cannot read $USER_FILE"
fi

# What a person reads for an action.
said() {
    case "$1" in
        pull) echo "pulls the card out" ;;
        insert) echo "puts it back" ;;
        digits:*) echo "clicks ${1#digits:} on the keypad" ;;
        ok) echo "presses OK" ;;
        cancel) echo "presses Cancel" ;;
        confirm:*) echo "types the PIN on the reader and confirms" ;;
        confirm) echo "confirms on the reader" ;;
    esac
}

ctl() { "$KOVA_BENCH_CTL" "$@"; }
if [[ "$LAYER" == pcsc ]]; then
    if [[ -z "${KOVA_BENCH_CTL:-}" ]]; then
        [[ -f "${KOVA_BENCH_DIR:-}/bench.env" ]] || die "the PC/SC bench is not up (no bench.env; see tools/bench/pcsc-bench)"
        set -a
        # shellcheck disable=SC1091
        . "$KOVA_BENCH_DIR/bench.env"
        set +a
    fi
    PLAIN_READER="$KOVA_BENCH_PLAIN_READER"
    SECOND_GEN_READER="$KOVA_BENCH_SECOND_GEN_READER"
    TICK=1 SETTLE=2
    pull_step() { printf 'run %q %q pull >/dev/null\nwait %s\n' "$KOVA_BENCH_CTL" "$KOVA_BENCH_PLAIN_CONTROL" "$SETTLE"; }
    insert_step() { printf 'run %q %q insert >/dev/null\nwait %s\n' "$KOVA_BENCH_CTL" "$KOVA_BENCH_PLAIN_CONTROL" "$SETTLE"; }
else
    # The in-memory reader: the dialogs' timers run ten times as fast.
    TICK=0.1 SETTLE=0.3
    pull_step() { printf 'key p\nwait %s\n' "$SETTLE"; }
    insert_step() { printf 'key i\nwait %s\n' "$SETTLE"; }
fi

# kova-host's scripted dialog user, and the reader user's actions (the card
# model's steering, one per prompt on the reader).
READER_USER=()
while read -r step dialog actions; do
    [[ -z "$step" || "$step" == \#* ]] && continue
    [[ "$dialog" == reader ]] || echo "dialog $dialog"
    for action in $actions; do
        if [[ "$dialog" == reader ]]; then
            case "$action" in
                confirm:*) READER_USER+=("user confirm pin=${action#confirm:}") ;;
                confirm) READER_USER+=("user confirm") ;;
                cancel) READER_USER+=("user cancel") ;;
                *) die "user.txt: $action is no reader action" ;;
            esac
            continue
        fi
        case "$action" in
            pull) pull_step ;;
            insert) insert_step ;;
            digits:*) for ((d = 7; d < ${#action}; d++)); do echo "key ${action:d:1}"; done ;;
            # OK takes a click only once the dialog saw the card back: again
            # until the dialog closes (what is left is dropped then).
            ok) for _ in 1 2 3 4 5; do printf 'key Enter\nwait %s\n' "$SETTLE"; done ;;
            cancel) echo "key Esc" ;;
            *) die "user.txt: $action is no dialog action" ;;
        esac
    done
done <"$WORK/user.txt" >"$WORK/dialog-user.txt"

# ---- the cards ----------------------------------------------------------------

# pcsc: each emulator holds its card as the bench made it, no steering left,
# pcscd has read its ATR; then the reader user's actions are queued.
reset_card() {
    local control="$1" card="$KOVA_BENCH_CARDS/$2.card" status line
    status="$(ctl "$control" status)" || die "no emulator answers on $control"
    if [[ "$status" != *"inserted yes"* || "$status" != *"card $card"* ]]; then
        ctl "$control" swap "$card" >/dev/null || die "the emulator refused to swap in $card"
    fi
    for line in restore clear-answers "user clear" clear-log "wire clear" "fail none"; do
        # shellcheck disable=SC2086
        ctl "$control" $line >/dev/null || die "the emulator refused: $line"
    done
    for _ in $(seq 100); do
        status="$(ctl "$control" status)"
        [[ "$status" == *"inserted yes"* && "$status" == *"seen yes"* ]] && return 0
        sleep 0.1
    done
    die "the card on $control never came back: $status"
}

HOST_ARGS=()
if [[ "$LAYER" == pcsc ]]; then
    reset_card "$KOVA_BENCH_PLAIN_CONTROL" "$PLAIN_CARD"
    reset_card "$KOVA_BENCH_SECOND_GEN_CONTROL" "$SECOND_GEN_CARD"
    for line in "${READER_USER[@]}"; do
        # shellcheck disable=SC2086
        ctl "$KOVA_BENCH_SECOND_GEN_CONTROL" $line >/dev/null || die "the emulator refused: $line"
    done
    where="kova-host behind the real pcscd (PC/SC bench in $KOVA_BENCH_DIR)"
    [[ -z "$WINE" ]] || where="KOVA_RUV.DLL under Wine's cscript behind the real pcscd (PC/SC bench in $KOVA_BENCH_DIR)"
else
    # The plain reader first: the keys p and i act on the first reader with a card.
    HOST_ARGS=(--card-layer memory --reader "$PLAIN_READER" --card "$PLAIN_CARD"
        --reader "$SECOND_GEN_READER" --card "$SECOND_GEN_CARD")
    for line in "${READER_USER[@]}"; do HOST_ARGS+=(--steer "$line"); done
    where="kova-host on the in-memory reader"
fi
HOST_ARGS+=(--dialog-seconds-per-tick "$TICK" --dialog-user "$WORK/dialog-user.txt" --dialog-log "$WORK/dialogs.log")

PAGE_ARGS=("plainReader=$PLAIN_READER" "secondGenReader=$SECOND_GEN_READER" "pin=$PIN")
for name in "${INPUT_NAMES[@]}"; do PAGE_ARGS+=("$name=${INPUT[$name]}"); done

# ---- the bank's checks ------------------------------------------------------

MATCHED=0 MISMATCHED=0 FAILED_CALLS=0 STEPS=0

# bank_open OPTIONS...: kova-bank open, each of its checks on a line.
bank_open() {
    local out rc
    out="$("$BANK" open --session-key "$SESSION_KEY" "$@" 2>/dev/null)"
    rc=$?
    if ((rc == 2)); then
        echo "    bank: could not open the outputs: $(jq -r .error <<<"$out" 2>/dev/null || echo "$out")"
        MISMATCHED=$((MISMATCHED + 1))
        return
    fi
    while IFS=$'\t' read -r output result plain expected; do
        if [[ "$result" == match ]]; then
            MATCHED=$((MATCHED + 1))
            echo "    bank: $output deciphers under the session key to what the bank expects: match"
        else
            MISMATCHED=$((MISMATCHED + 1))
            echo "    bank: $output MISMATCH: deciphers to \"$plain\", the bank expects \"$expected\""
        fi
    done < <(jq -r '.checks[] | [.output, .result, .plain, .expected] | @tsv' <<<"$out")
}

# bank_tac CARD TEXT: kova-bank check-tac on the step's IccSeqNo and TAC.
bank_tac() {
    local card="$1" text="$2" out rc
    out="$("$BANK" check-tac --card "$card" --text "$text" --IccSeqNo "${GOT[IccSeqNo]:-}" --TAC "${GOT[TAC]:-}" 2>/dev/null)"
    rc=$?
    if ((rc == 0)); then
        MATCHED=$((MATCHED + 1))
        echo "    bank: TAC is the card's over IccSeqNo ${GOT[IccSeqNo]} and \"$text\": match"
    elif ((rc == 1)); then
        MISMATCHED=$((MISMATCHED + 1))
        echo "    bank: TAC MISMATCH: the card's key over IccSeqNo ${GOT[IccSeqNo]} and \"$text\" gives $(jq -r .expectedTAC <<<"$out")"
    else
        MISMATCHED=$((MISMATCHED + 1))
        echo "    bank: could not check the TAC: $(jq -r .error <<<"$out" 2>/dev/null || echo "$out")"
    fi
}

# sent STEP MEMBER: what the bank sent the page for that input, as the
# component stores it: Amount right-aligned in twelve characters filled
# with "0", then "00" (the text 1500 gives 00000000150000).
sent() {
    local v="${INPUT[$1.$2]}"
    if [[ "$2" == Amount ]]; then
        while ((${#v} < 12)); do v="0$v"; done
        v+=00
    fi
    printf '%s' "$v"
}
# The transaction texts the card signs (bank/README.md, check-tac).
inquiry_text() { echo "$(sent "$1" PCode)$(sent "$1" ServerDateTime)$(sent "$1" IdNo)"; }
transfer_text() {
    local m out=""
    for m in PCode Amount FdId FdChkCode ServerDateTime InAccountNo AccountNo; do out+="$(sent "$1" $m)"; done
    echo "$out"
}
tax_text() {
    local m out=""
    for m in PCode Amount FdId FdChkCode ServerDateTime FeeType AccountNo InAccountNo; do out+="$(sent "$1" $m)"; done
    echo "$out"
}

# What the bank checks after a step, from what the page read (GOT) and the
# code of the step's last call.
check_step() {
    local step="$1"
    case "$step" in
        inquiry | inquiry2 | transfer | transfer2 | tax | login | keypad) ;;
        *) return ;;
    esac
    if [[ "$LAST_CODE" != 0 ]]; then
        MISMATCHED=$((MISMATCHED + 1))
        echo "    bank: MISSING: the page sent nothing ($LAST_CALL answered $LAST_CODE)"
        return
    fi
    local card="$PLAIN_CARD"
    [[ "$step" == *2 ]] && card="$SECOND_GEN_CARD"
    case "$step" in
        inquiry*) bank_tac "$card" "$(inquiry_text "$step")" ;;
        login)
            bank_open --LoginSessionTAC "${GOT[SessionTAC]}" --CardNo "$CARD_NO" \
                --AccountNo0 "$ACCOUNT_NO0" --AccountNo2 "$ACCOUNT_NO2"
            ;;
        transfer* | tax)
            if [[ "$step" == tax ]]; then bank_tac "$card" "$(tax_text tax)"; else bank_tac "$card" "$(transfer_text "$step")"; fi
            bank_open --SessionTAC "${GOT[SessionTAC]}" --EncOutAccountNo "${GOT[EncOutAccountNo]}" --AccountNo "$(sent "$step" AccountNo)"
            ;;
        keypad) bank_open --ValueTAC "${GOT[ValueTAC]}" --Value "$KEYPAD_DIGITS" ;;
    esac
}

# ---- the visit ----------------------------------------------------------------

echo "A web-ATM visit: $where"
echo "  bank: issued the visit: nono $NONO"
echo "        SessionKey $TOKEN (the token of the session key $SESSION_KEY, which the bank keeps)"
echo "  the page: $PAGE; the user's part: $WORK/user.txt"

declare -A GOT USER_SAYS
while read -r step dialog actions; do
    [[ -z "$step" || "$step" == \#* ]] && continue
    says=""
    for action in $actions; do says+="${says:+, }$(said "$action")"; done
    USER_SAYS[$step]="${dialog/reader/the reader}: $says"
done <"$WORK/user.txt"

# The page on its host: its lines on standard output.
if [[ -n "$WINE" ]]; then
    HOST_NAME="wine bench"
    run_page() { bash "$here/../../tools/wine/bench.sh" visit "$WORK/user.txt" "$WORK/pictures" "$PAGE" "${PAGE_ARGS[@]}"; }
else
    HOST_NAME=kova-host
    run_page() { "$HOST" "${HOST_ARGS[@]}" "$PAGE" "${PAGE_ARGS[@]}"; }
fi

CURRENT="" LAST_CODE="" LAST_CALL="" DONE=""
end_step() {
    [[ -n "$CURRENT" ]] || return 0
    check_step "$CURRENT"
    CURRENT=""
}
while IFS=$'\t' read -r kind a b c; do
    c="${c%$'\r'}" b="${b%$'\r'}" a="${a%$'\r'}"
    case "$kind" in
        step)
            end_step
            STEPS=$((STEPS + 1))
            CURRENT="$a" LAST_CODE="" LAST_CALL="" GOT=()
            printf '\n%2d. %s\n' "$STEPS" "$b"
            ;;
        put) echo "    sets $a = $b" ;;
        call)
            # The step's dialog is open while its call runs.
            if [[ -n "${USER_SAYS[$CURRENT]:-}" ]]; then
                echo "    while $a runs, the user at ${USER_SAYS[$CURRENT]}"
                USER_SAYS[$CURRENT]=""
            fi
            LAST_CALL="$a" LAST_CODE="$b"
            echo "    calls $a -> $b  $c"
            [[ "$b" == 0 ]] || FAILED_CALLS=$((FAILED_CALLS + 1))
            ;;
        get)
            GOT[$a]="$b"
            echo "    reads $a = $b"
            ;;
        missing)
            echo "    the page has no value for $a"
            FAILED_CALLS=$((FAILED_CALLS + 1))
            ;;
        visit) end_step; DONE=yes ;;
        error) echo "    script error: $a"; FAILED_CALLS=$((FAILED_CALLS + 1)) ;;
        *) echo "    $kind $a $b $c" ;;
    esac
done < <(run_page 2>"$WORK/host.stderr")
end_step
if [[ -s "$WORK/host.stderr" ]]; then
    echo
    sed "s/^/  $HOST_NAME: /" "$WORK/host.stderr"
fi

echo
if [[ "$LAYER" == pcsc ]]; then
    state="$(ctl "$KOVA_BENCH_SECOND_GEN_CONTROL" state)"
    if [[ "$state" == *"pending-user-actions 0"* ]]; then
        echo "  the reader's user: every action taken"
    else
        echo "  the reader's user: actions left untaken ($(grep pending-user-actions <<<"$state"))"
        FAILED_CALLS=$((FAILED_CALLS + 1))
    fi
fi
if [[ -n "$WINE" ]]; then
    echo "  dialogs pictured: $(find "$WORK/pictures" -name '*.png' 2>/dev/null | wc -l) (in $WORK/pictures)"
else
    echo "  dialogs opened: $(grep -c ' opens$' "$WORK/dialogs.log") (their lines: $WORK/dialogs.log)"
fi
[[ -n "$DONE" ]] || { echo "  the page did not finish"; FAILED_CALLS=$((FAILED_CALLS + 1)); }

summary="visit: $STEPS steps, $((MATCHED + MISMATCHED)) bank checks: $MATCHED matched, $MISMATCHED failed"
((FAILED_CALLS == 1)) && summary+="; 1 call failed"
((FAILED_CALLS > 1)) && summary+="; $FAILED_CALLS calls failed"
echo "$summary"
((MISMATCHED == 0 && FAILED_CALLS == 0))
