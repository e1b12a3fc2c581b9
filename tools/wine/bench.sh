#!/usr/bin/env bash
# The Wine test bench: KOVA_RUV.DLL registered in a Wine prefix of its own and
# driven by Wine's cscript and by the Windows test programs, all in the one
# session of tools/wine/session.sh (one prefix, one display, one mingw-test
# build). CTest calls one step at a time (tools/wine/CMakeLists.txt):
#
#   bench.sh build                  cross-build the mingw-test preset (DLL, test programs, bridge)
#   bench.sh prefix                 make the Wine prefix (once), start the display and the session's wineserver
#   bench.sh register               regsvr32, then the registry against tests/data
#   bench.sh unregister             regsvr32 /u, then the keys that must be gone or kept
#   bench.sh script [--card-bench] FILE.js [ARGS]
#                                   run a JScript test; it must print "N passed, 0 failed" and exit 0
#   bench.sh client                 run the C++ test client
#   bench.sh dialogs [PROGRAM [ARGS]]
#                                   a Win32 dialog view's test program (default: the reader dialogs, driven from inside)
#   bench.sh pictures DIR [PROGRAM PICTURES DIALOGS END [COLOURS]]
#                                   a picture of each dialog (default: the reader dialogs, DIR/103-type2.png ...),
#                                   red and blue in each (or the colours COLOURS, RRGGBB ...)
#   bench.sh reinsert               the re-insert procedure behind the PC/SC bench, the card pulled and put back
#   bench.sh session FILE.js        the module takes over a "FileMap" block published by another program
#   bench.sh reader FILE.js [PICTURES]
#                                   a JScript test of the second-generation reader's dialogs
#                                   (see cmd_reader), behind the PC/SC bench
#   bench.sh compare [--card-bench] [--no-summary] HOST FILE.js [HOST OPTIONS...]
#                                   the same page script under kova-host and under cscript: same lines
#   bench.sh pay FILE.js [PICTURES [HOST]]
#                                   a payment, transfer or application page script through the
#                                   re-insert confirmation, the bench its user
#   bench.sh input FILE.js [PICTURES [HOST]]
#                                   a page script's keypad input (DoInput), the bench clicking the keys
#   bench.sh visit USER PICTURES PAGE.js [ARGS...]
#                                   the web-ATM visit's page, the bench the user of its dialogs
#                                   (see cmd_visit; scripts/visit/visit.sh --wine)
#   bench.sh stop                   end the session's Wine processes, wineserver and display
#
# --card-bench: behind the PC/SC bench's pcscd (tools/bench, its bench.env in
# KOVA_PCSC_BENCH_DIR), which both hosts then reach.
#
# Environment: KOVA_SOURCE_DIR (the checkout), KOVA_WINE_DIR (where the
# prefix and the outputs go), KOVA_WINE_BRIDGE (the bridge's Linux half, built
# natively; the build step needs it).
set -uo pipefail

# shellcheck source=tools/wine/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
BIN="$KOVA_WINE_BIN"
DLL="$KOVA_WINE_DLL"

cmd_build() {
    : "${KOVA_WINE_BRIDGE:?}"
    session_build
    [[ -f "$KOVA_WINE_BRIDGE" ]] || fail "no $KOVA_WINE_BRIDGE (built by the native build)"
    cp "$KOVA_WINE_BRIDGE" "$BIN/" || fail "cannot copy the bridge"
    for f in KOVA_RUV.DLL kova_com_client.exe kova_wine_dialog_tests.exe kova_render_reader_dialogs.exe \
        kova_wine_reinsert_tests.exe kova_render_reinsert_dialog.exe kova_wine_reinsert_pcsc.exe \
        kova_wine_keypad_tests.exe kova_render_transfer_keypad.exe kova_render_input_keypad.exe \
        kova_session_publisher.exe kova_dialog_places.exe winscard.dll kova_pcsc_bridge.dll.so; do
        [[ -f "$BIN/$f" ]] || fail "the build made no $BIN/$f"
    done
    echo "built $(stat -c %s "$DLL") bytes: $DLL"
}

cmd_prefix() {
    # A session left behind by an interrupted run ends first: its processes
    # hold that run's output, and its server would never let the prefix's
    # settings take effect.
    stop_session_server
    start_shared_display
    session_prefix
    start_session_server
    # The session's own processes (services, devices, rpcss) start now, with
    # their output in a log: started by a later step they would hold that
    # step's output for the rest of the session, and CTest waits for every
    # holder of a test's output.
    kova_wine cmd /c exit </dev/null >>"$KOVA_WINE_DIR/session.log" 2>&1 || fail "the session did not start"
    echo "prefix ready: $WINEPREFIX, display $DISPLAY"
}

# `reg query KEY /s` as the canonical lines of tests/data/registry-registered.txt:
# `HKCR\path = "default"`, or `HKCR\path` for a key without one;
# `HKCR\path : name = "value"`. The module's path reads as %MODULE%.
canonical_registry() {
    local module
    module="$(winpath "$DLL")"
    # The path goes in through the environment: awk -v would read its
    # backslashes as escapes.
    MODULE="$module" awk '
        BEGIN { module = ENVIRON["MODULE"] }
        function flush() { if (key != "" && !hasDefault) print key; }
        /^HKEY_CLASSES_ROOT/ { flush(); key = $0; sub(/^HKEY_CLASSES_ROOT/, "HKCR", key); hasDefault = 0; next }
        /^    / {
            line = substr($0, 5)
            n = index(line, "    REG_SZ    ")
            if (n == 0) { if (index(line, "    REG_SZ") > 0) { name = substr(line, 1, index(line, "    REG_SZ") - 1); value = "" } else next }
            else { name = substr(line, 1, n - 1); value = substr(line, n + 14) }
            gsub(/\r/, "", value)
            while ((i = index(value, module)) > 0) value = substr(value, 1, i - 1) "%MODULE%" substr(value, i + length(module))
            if (name == "(Default)") { print key " = \"" value "\""; hasDefault = 1 }
            else print key " : " name " = \"" value "\""
        }
        END { flush() }'
}

# reg prints in English under the C locale ("(Default)").
query() { command env LC_ALL=C wine reg query "$1" /s 2>/dev/null | tr -d '\r'; }

# The keys the module's registration writes, as canonical lines.
registered_keys() {
    local clsid='{3B7D41C2-58E0-4A96-9D2F-61C8E05B7A34}' appid='{5D92E6B1-0C47-4F38-A9D5-83B2C17E4F60}'
    for key in "HKCR\\AppID\\$appid" 'HKCR\AppID\KOVA_RUV.DLL' "HKCR\\CLSID\\$clsid" \
        'HKCR\KOVA_RUV.KOVACVS' 'HKCR\KOVA_RUV.KOVACVS.1'; do
        query "$key"
    done | canonical_registry | LC_ALL=C sort
}

key_exists() { kova_wine reg query "$1" >/dev/null 2>&1; }

cmd_register() {
    [[ -f "$DLL" ]] || fail "no $DLL"
    kova_wine regsvr32 /s "$(winpath "$DLL")" || fail "regsvr32 failed with $?"
    local got="$KOVA_WINE_DIR/registry-registered.txt"
    registered_keys >"$got"
    if ! diff -u "$KOVA_SOURCE_DIR/tests/data/registry-registered.txt" "$got"; then
        fail "the registry differs from tests/data/registry-registered.txt"
    fi
    key_exists 'HKCR\TypeLib\{9E2C5A18-D473-4F0B-A6E1-2D84B3F9C065}\1.0\0\win64' || fail "the type library is not registered"
    key_exists 'HKCR\Interface\{C41F8B27-6A3D-4E95-8B02-F7D15E6A9C48}' || fail "VUVADUVI is not registered"
    echo "registered: $(wc -l <"$got") registry lines as expected"
}

cmd_unregister() {
    kova_wine regsvr32 /s /u "$(winpath "$DLL")" || fail "regsvr32 /u failed with $?"
    local left
    left="$(registered_keys)"
    [[ -z "$left" ]] || fail "keys left after unregistration:"$'\n'"$left"
    key_exists 'HKCR\TypeLib\{9E2C5A18-D473-4F0B-A6E1-2D84B3F9C065}' && fail "the type library is still registered"
    key_exists 'HKCR\CLSID' || fail "HKCR\\CLSID is gone"
    key_exists 'HKCR\AppID' || fail "HKCR\\AppID is gone"
    echo "unregistered: the module's keys are gone, HKCR\\CLSID and HKCR\\AppID kept"
}

# Runs a script under cscript: its lines (UTF-8, CRLF kept) on stdout, the
# script's exit code as ours.
cscript_run() {
    local js="$1"
    shift
    (cd "$(dirname "$js")" && kova_wine cscript //nologo "$(winpath "$js")" "$@" 2>/dev/null) | from_ansi
    return "${PIPESTATUS[0]}"
}

# Wine's script host hides script errors: only the script's own summary
# line, with no failure, and exit code 0 count as a pass.
check_summary() {
    local out="$1" rc="$2"
    local summary
    summary="$(tr -d '\r' <<<"$out" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -1)"
    [[ -n "$summary" ]] || fail "no summary line (a script error under cscript is silent)"
    [[ "$summary" == *" 0 failed" ]] || fail "$summary"
    [[ "$rc" == 0 ]] || fail "exit code $rc after: $summary"
}

# The PC/SC bench's pcscd for both hosts: its client socket
# (PCSCLITE_CSOCK_NAME) and reader names, without its KOVA_BENCH_DIR.
use_card_bench() {
    local env="${KOVA_PCSC_BENCH_DIR:?the card bench needs KOVA_PCSC_BENCH_DIR}/bench.env"
    [[ -f "$env" ]] || fail "the PC/SC bench is not up (no $env)"
    set -a
    # shellcheck disable=SC1090
    source <(grep -v '^KOVA_BENCH_DIR=' "$env")
    set +a
    reset_plain_card
}

# The bench is shared with the other real-stack tests, which change its
# cards: the plain reader gets its ordinary card back as the bench made it,
# and the test waits until pcscd has read its ATR.
reset_plain_card() { reset_card "$KOVA_BENCH_PLAIN_CONTROL" normal.card; }

# reset_card CONTROL CARD: the emulator on CONTROL holds CARD (of the bench's
# cards) as the bench made it, with no steering left, and pcscd has read its
# ATR.
reset_card() {
    local control="$1" card="$KOVA_BENCH_CARDS/$2" status line
    ctl() { "$KOVA_BENCH_CTL" "$control" "$@" >/dev/null || fail "the emulator refused: $*"; }
    status="$("$KOVA_BENCH_CTL" "$control" status)" || fail "no emulator answers on $control"
    if [[ "$status" != *"inserted yes"* || "$status" != *"card $card"* ]]; then
        ctl swap "$card"
    fi
    for line in restore clear-answers "user clear" clear-log "wire clear" "fail none"; do
        # shellcheck disable=SC2086
        ctl $line
    done
    for _ in $(seq 100); do
        status="$("$KOVA_BENCH_CTL" "$control" status)"
        [[ "$status" == *"inserted yes"* && "$status" == *"seen yes"* ]] && return 0
        sleep 0.1
    done
    fail "the card on $control never came back: $status"
}

cmd_script() {
    if [[ "${1:-}" == --card-bench ]]; then
        use_card_bench
        shift
    fi
    local js="$1"
    shift
    local out rc
    out="$(cscript_run "$js" "$@")"
    rc=$?
    printf '%s\n' "$out"
    check_summary "$out" "$rc"
}

cmd_client() {
    [[ -f "$BIN/kova_com_client.exe" ]] || fail "no test client"
    need_display
    local out rc
    out="$(cd "$BIN" && kova_wine kova_com_client.exe 2>/dev/null | from_ansi)"
    rc=$?
    printf '%s\n' "$out"
    check_summary "$out" "$rc"
}

# A test of the second-generation reader's dialogs inside the module: the
# script's "// reader-user: COMMAND" lines are the simulated reader user's
# actions (the emulator's steering commands, one per prompt, in order), queued
# on the second-generation reader's card before the run. The script runs
# under cscript on a virtual X display, where the module shows its dialogs.
# It passes on the script's summary with no failure, every queued action
# taken, and each "// reader-log: LINE" line in the card's APDU log (kept in
# KOVA_WINE_DIR/NAME.apdu.log). With PICTURES, each dialog window the module
# shows is pictured as PICTURES/NAME-N.png while it waits for the reader.
cmd_reader() {
    local js="$1" pictures="${2:-}" name line
    name="$(basename "$js" .js)"
    use_card_bench
    READER_CONTROL="$KOVA_BENCH_SECOND_GEN_CONTROL"
    local control="$READER_CONTROL"
    reset_card "$control" second-gen.card
    while IFS= read -r line; do
        # shellcheck disable=SC2086
        "$KOVA_BENCH_CTL" "$control" $line >/dev/null || fail "the emulator refused: $line"
    done < <(sed -n 's|^// reader-user: ||p' "$js" | tr -d '\r')

    need_display
    trap 'reset_card "$READER_CONTROL" second-gen.card' EXIT
    local out="$KOVA_WINE_DIR/$name.out" rc
    cscript_run "$js" >"$out" &
    local runner=$!
    [[ -z "$pictures" ]] || picture_dialogs "$runner" "$pictures/$name"
    wait "$runner"
    rc=$?
    cat "$out"
    check_summary "$(cat "$out")" "$rc"

    local state log="$KOVA_WINE_DIR/$name.apdu.log"
    state="$("$KOVA_BENCH_CTL" "$control" state)" || fail "no emulator answers on $control"
    [[ "$state" == *"pending-user-actions 0"* ]] || fail "the reader user's actions were not all taken: $state"
    "$KOVA_BENCH_CTL" "$control" log >"$log" || fail "no APDU log from $control"
    while IFS= read -r line; do
        grep -qxF -- "$line" "$log" || fail "the card never saw: $line (log: $log)"
    done < <(sed -n 's|^// reader-log: ||p' "$js" | tr -d '\r')
    echo "the reader user's actions all taken; $(grep -c '^> ' "$log") commands to the reader (log: $log)"
}

# picture_dialogs PID PREFIX: while PID runs, each new visible window on the
# display is pictured as PREFIX-N.png (N from 1) once it has drawn itself.
# The prefix's virtual desktop, in which the windows show, is no dialog.
picture_dialogs() {
    local runner="$1" prefix="$2" seen=" " n=0 id
    mkdir -p "$(dirname "$prefix")"
    rm -f "$prefix"-*.png
    while kill -0 "$runner" 2>/dev/null; do
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            [[ "$seen" == *" $id "* ]] && continue
            seen+="$id "
            [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == *" - Wine desktop" ]] && continue
            sleep 0.5  # the dialog opens, draws, then waits for its timers
            n=$((n + 1))
            /usr/bin/import -window "$id" "$prefix-$n.png" 2>/dev/null && echo "pictured $prefix-$n.png"
        done
        sleep 0.1
    done
}

# kova-host and cscript, the same page script: the same lines (line ends
# aside) and the same exit code.
cmd_compare() {
    local wantSummary=yes
    while [[ "${1:-}" == --* ]]; do
        case "$1" in
            --card-bench) use_card_bench ;;
            --no-summary) wantSummary=no ;;
            *) fail "unknown option $1" ;;
        esac
        shift
    done
    local host="$1" js="$2"
    shift 2
    local linux windows hostRc wineRc
    linux="$(cd "$(dirname "$js")" && "$host" "$@" "$js")"
    hostRc=$?
    windows="$(cscript_run "$js")"
    wineRc=$?
    windows="$(tr -d '\r' <<<"$windows")"
    printf '%s\n' "$windows"
    if [[ "$linux" != "$windows" ]]; then
        diff -u --label kova-host --label "wine cscript" <(printf '%s\n' "$linux") <(printf '%s\n' "$windows")
        fail "the two hosts differ"
    fi
    [[ "$hostRc" == "$wineRc" ]] || fail "exit codes differ: kova-host $hostRc, cscript $wineRc"
    [[ "$wantSummary" == no ]] || check_summary "$windows" "$wineRc"
    echo "kova-host and wine cscript agree ($(wc -l <<<"$linux") lines, exit code $hostRc)"
}

# The Win32 dialog view's test program: it drives the reader dialogs from
# inside (the view's opened hook) and ends with its summary line.
cmd_dialogs() {
    local program="${1:-kova_wine_dialog_tests}"
    shift $(($# > 0))
    local exe="$BIN/$program.exe" log="$KOVA_WINE_DIR/$program.log" rc
    [[ -f "$exe" ]] || fail "no $exe"
    (cd "$BIN" && kova_wine "$exe" "$@" 2>"$KOVA_WINE_DIR/$program.stderr") | tr -d '\r' | tee "$log"
    rc=${PIPESTATUS[0]}
    check_summary "$(tail -n1 "$log")" "$rc"
}

# pixels_of PNG RRGGBB: how many pixels have exactly that colour. ImageMagick
# by its own path (/usr/bin), whatever else PATH offers under these names.
pixels_of() {
    /usr/bin/convert "$1" -format %c histogram:info:- | awk -v c="#$2" '$3 == c { n += $1 } END { print n + 0 }'
}

# A picture of each second-generation reader dialog (templates 103, 105, 106,
# each for reader types 2 and 3, with sample fields), for a person to look
# at: DIR/103-type2.png ... DIR/106-type3.png. The picture program prints
# "SHOWN NAME X Y W H" when a dialog has drawn itself and waits for the
# (simulated) reader until DIR/NAME.done appears; then "ENDED NAME RESULT".
# Passes when all six were pictured, each with red and blue text (the
# colours of the reader's name and of the key words), and each ended with
# 90 00; whether the Chinese reads well is for the person. Another picture
# program (PROGRAM) comes with how many pictures it takes (PICTURES), how
# many dialogs it shows (DIALOGS), the result each of them ends with (END)
# and, for a dialog without red or blue, the colours each picture must show
# (COLOURS, RRGGBB ..., at least 50 pixels each).
cmd_pictures() {
    local out="${1:?bench.sh pictures DIR}" exe="$BIN/${2:-kova_render_reader_dialogs}.exe"
    local pictures="${3:-6}" dialogs="${4:-6}" end="${5:-36864}" colours="${6:-FF0000 0000FF}" colour seen
    [[ -f "$exe" ]] || fail "no $exe"
    mkdir -p "$out"
    rm -f "$out"/*.done "$out"/*.png
    local kind name x y w h red blue shown=0 ended=0
    while read -r kind name x y w h; do
        h=${h%$'\r'} x=${x%$'\r'}  # console lines end in CR LF
        case $kind in
            SHOWN)
                sleep 0.5  # let the X server finish the drawing
                /usr/bin/import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
                touch "$out/$name.done"
                red=$(pixels_of "$out/$name.png" FF0000)
                blue=$(pixels_of "$out/$name.png" 0000FF)
                echo "$out/$name.png (${w}x${h}, $red red and $blue blue pixels)"
                if [[ -n "${6:-}" ]]; then
                    seen=1
                    for colour in $colours; do [[ $(pixels_of "$out/$name.png" "$colour") -ge 50 ]] || seen=0; done
                else
                    # Blue may be two digits alone (the seconds of a re-insert dialog).
                    seen=0
                    [[ "$red" -ge 50 && "$blue" -ge 20 ]] && seen=1
                fi
                [[ "$seen" == 1 ]] && shown=$((shown + 1))
                ;;
            ENDED)
                [[ "$x" == "$end" ]] && ended=$((ended + 1))
                ;;
        esac
    done < <(cd "$BIN" && kova_wine "$exe" "$(winpath "$out")" 2>"$KOVA_WINE_DIR/pictures.stderr")
    rm -f "$out"/*.done
    [[ "$shown" -eq "$pictures" && "$ended" -eq "$dialogs" ]] ||
        fail "$shown of $pictures pictures in $colours, $ended of $dialogs dialogs ended with $end"
    echo "$pictures pictures in $out"
}

# publish paging|file SIZE READER CARDNO: another program of the session
# publishes "FileMap" and holds it until release_block (or 60 s).
publish_block() {
    rm -f "$KOVA_WINE_DIR/session.release" "$KOVA_WINE_DIR/session.publisher"
    (cd "$BIN" && exec env LC_ALL=zh_TW.UTF-8 wine kova_session_publisher.exe "$@" \
        "$(winpath "$KOVA_WINE_DIR/session.release")" >"$KOVA_WINE_DIR/session.publisher" 2>&1) &
    PUBLISHER=$!
    for _ in $(seq 200); do
        grep -q '^published' "$KOVA_WINE_DIR/session.publisher" 2>/dev/null && return 0
        kill -0 "$PUBLISHER" 2>/dev/null || break
        sleep 0.05
    done
    cat "$KOVA_WINE_DIR/session.publisher" >&2
    local rc=running
    kill -0 "$PUBLISHER" 2>/dev/null || { wait "$PUBLISHER"; rc=$?; }
    fail "the publisher never published its block (publisher: $rc)"
}

release_block() {
    touch "$KOVA_WINE_DIR/session.release"
    wait "$PUBLISHER" || fail "the publisher ended with $?: $(cat "$KOVA_WINE_DIR/session.publisher")"
}

# adopts CASE FILE.js ARGS...: the page script, under cscript, sees what the
# module took over at its load.
adopts() {
    local what="$1" out rc
    shift
    out="$(cscript_run "$@")"
    rc=$?
    printf '%s: %s\n' "$what" "$(tr -d '\r' <<<"$out" | tail -n1)"
    (check_summary "$out" "$rc") || fail "$what:"$'\n'"$out"
}

# The module's start-up takes over the session block "FileMap" that another
# program published, under its real name: the module loaded by cscript
# reads ReaderName and CardNo from it. A block shorter than 364 bytes is
# refused. The block stays with the module after its publisher ended: a
# process that loads the module later still takes the session over while
# the first holds it. The step runs alone (its block is the session's).
cmd_session() {
    local js="$1" reader="Todos eCode Connectable 0" cardNo="0123456789012345"
    local hold="$KOVA_WINE_DIR/session.hold"
    # Whatever fails, the publisher and the process that holds the module end.
    # shellcheck disable=SC2064  # the paths are fixed now
    trap "touch '$hold' '$KOVA_WINE_DIR/session.release'" EXIT
    adopts "no block" "$js" - -
    publish_block paging 364 "$reader" "$cardNo"
    adopts "a block of 364 bytes" "$js" "$reader" "$cardNo"
    release_block
    publish_block file 100 "$reader" "$cardNo"
    adopts "a block of 100 bytes (refused)" "$js" - -
    release_block

    # The first process holds the module until the file "session.hold"
    # appears; the publisher ends meanwhile.
    local holdOut="$KOVA_WINE_DIR/session.holder" holder
    rm -f "$hold" "$holdOut"
    publish_block paging 364 "$reader" "$cardNo"
    # Straight to the file, not through iconv's buffer: the line "holding"
    # must show while the script runs.
    (cd "$(dirname "$js")" && exec env LC_ALL=zh_TW.UTF-8 wine cscript //nologo "$(winpath "$js")" \
        "$reader" "$cardNo" "$(winpath "$hold")" >"$holdOut" 2>/dev/null) &
    holder=$!
    for _ in $(seq 200); do
        grep -q '^holding' "$holdOut" 2>/dev/null && break
        kill -0 "$holder" 2>/dev/null || break
        sleep 0.05
    done
    grep -q '^holding' "$holdOut" || { touch "$hold"; fail "the first process never held the module: $(cat "$holdOut")"; }
    release_block
    adopts "a process that loads the module after the publisher ended" "$js" "$reader" "$cardNo"
    touch "$hold"
    local rc
    wait "$holder"
    rc=$?
    check_summary "$(cat "$holdOut")" "$rc"
    adopts "no block once no process holds it" "$js" - -
}

# The re-insert procedure behind the PC/SC bench: kova_wine_reinsert_pcsc.exe
# runs it on the bench's plain reader through the bridge. When the program
# prints PULL or INSERT, the card is pulled or put back through the
# emulator's control channel and the file pull.done or insert.done tells the
# program so. Passes on the program's summary with no failure and the TAC
# command the last command the emulated card got.
cmd_reinsert() {
    local exe="$BIN/kova_wine_reinsert_pcsc.exe" steps="$KOVA_WINE_DIR/reinsert-steps" log="$KOVA_WINE_DIR/reinsert.log"
    local line rc=1 text=2511005012345678901220261218 expected last
    [[ -f "$exe" ]] || fail "no $exe"
    use_card_bench
    trap reset_plain_card EXIT
    steer() { "$KOVA_BENCH_CTL" "$KOVA_BENCH_PLAIN_CONTROL" "$1" >/dev/null || fail "the emulator refused: $1"; }
    rm -rf "$steps"
    mkdir -p "$steps"
    : >"$log"
    while IFS= read -r line; do
        line=${line%$'\r'}
        case $line in
            PULL) steer pull && touch "$steps/pull.done" ;;
            INSERT) steer insert && touch "$steps/insert.done" ;;
            "exit "*) rc=${line#exit } ;;
            *) printf '%s\n' "$line" | tee -a "$log" ;;
        esac
    done < <(cd "$BIN" && kova_wine "$exe" "$KOVA_BENCH_PLAIN_READER" "$(winpath "$steps")" \
        2>"$KOVA_WINE_DIR/reinsert.stderr"; echo "exit $?")
    check_summary "$(cat "$log")" "$rc"
    expected=00E210801C$(printf %s "$text" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)00
    last=$("$KOVA_BENCH_CTL" "$KOVA_BENCH_PLAIN_CONTROL" wire | grep '^> ' | tail -n1 | tr -d '> ' | tr a-f A-F)
    [[ "$last" == "$expected" ]] || fail "the card's last command was '$last', not the TAC command"
    echo "the card got the TAC command last"
}

# A payment page script on the plain reader under cscript, with the bench as
# the user of the re-insert confirmation the module shows (904; 104 for a
# transfer, 203 or 204 for an application): the
# script's "// dialog-user: ACTIONS" lines, one per confirmation in the
# order they open, say what the user does there: pull and insert (the card,
# through the emulator's control channel; a pull waits two of the dialog's
# ticks so that one of them sees the reader empty), other (the bench's other
# card put in), digits DIGITS (each digit clicked on the dialog's keypad
# key that stands for it, see click_digits), dismiss (the message box the
# dialog opens is closed by its OK; with PICTURES first pictured as
# PICTURES/NAME-box-K.png), cleared (the keypad's entry must be empty),
# ready (wait until OK is enabled), picture (the window as
# PICTURES/NAME-K.png, K from 1), ok (a click on OK, again
# until the dialog ends: the button takes clicks only once it saw the card
# back) and cancel (Escape). With PICTURES, the first confirmation is
# pictured as PICTURES/NAME.png once it has drawn itself. With HOST
# (kova-host), the script runs there too and must print the same lines.
cmd_pay() {
    local js="$1" pictures="${2:-}" host="${3:-}" name actions action id seen=" " n=0 shots=0 boxes=0 i
    local -a words
    name="$(basename "$js" .js)"
    use_card_bench
    trap reset_plain_card EXIT
    steer() { "$KOVA_BENCH_CTL" "$KOVA_BENCH_PLAIN_CONTROL" "$1" >/dev/null || fail "the emulator refused: $1"; }
    local out="$KOVA_WINE_DIR/$name.out" rc
    cscript_run "$js" >"$out" &
    local runner=$!
    while IFS= read -r actions; do
        n=$((n + 1))
        id="$(wait_new_window "$runner" "$seen")" || { cat "$out"; fail "confirmation $n ($actions) never opened"; }
        seen+="$id "
        sleep 0.5  # the dialog draws itself
        if [[ -n "$pictures" && "$n" == 1 ]]; then
            mkdir -p "$pictures"
            /usr/bin/import -window "$id" "$pictures/$name.png" 2>/dev/null && echo "pictured $pictures/$name.png"
        fi
        read -ra words <<<"$actions"
        for ((i = 0; i < ${#words[@]}; i++)); do
            action="${words[i]}"
            case $action in
                pull) steer pull && sleep 2 ;;
                insert) steer insert ;;
                other) steer "swap $KOVA_BENCH_CARDS/other.card" ;;
                digits)
                    i=$((i + 1))
                    click_digits "$id" "${words[i]:-}" || { cat "$out"; fail "confirmation $n: the digits ${words[i]:-} did not all reach the entry"; }
                    ;;
                dismiss)
                    boxes=$((boxes + 1))
                    dismiss_box "$runner" "$seen" "${pictures:+$pictures/$name-box-$boxes.png}" ||
                        { cat "$out"; fail "confirmation $n: no message box opened and closed"; }
                    ;;
                cleared)
                    [[ -z "$(entry_of "$(dialog_places "$id")")" ]] ||
                        { cat "$out"; fail "confirmation $n: the entry is not empty"; }
                    ;;
                ready) wait_ok_enabled "$id" || { cat "$out"; fail "confirmation $n never enabled OK"; } ;;
                picture)
                    shots=$((shots + 1))
                    if [[ -n "$pictures" ]]; then
                        mkdir -p "$pictures"
                        /usr/bin/import -window "$id" "$pictures/$name-$shots.png" 2>/dev/null &&
                            echo "pictured $pictures/$name-$shots.png"
                    fi
                    ;;
                ok) press_ok "$id" || { cat "$out"; fail "confirmation $n never took OK"; } ;;
                cancel) xdotool windowfocus --sync "$id" key Escape ;;
                *) fail "unknown dialog-user action $action" ;;
            esac
        done
    done < <(sed -n 's|^// dialog-user: ||p' "$js" | tr -d '\r')
    wait "$runner"
    rc=$?
    cat "$out"
    check_summary "$(cat "$out")" "$rc"
    echo "$n confirmations answered"
    [[ -z "$host" ]] || pay_on_host "$host" "$js" "$out" "$rc"
}

# pay_on_host HOST FILE.js CSCRIPT-OUTPUT CSCRIPT-RC: the same script under
# kova-host, behind the same pcscd with the card as the bench made it, its
# dialog user the same steps (kova-host --dialog-user): the same lines and
# exit code as under cscript. Its dialogs print to NAME.host-dialogs.log.
pay_on_host() {
    local host="$1" js="$2" wanted="$3" wantedRc="$4" name steps log got rc opened
    name="$(basename "$js" .js)"
    steps="$KOVA_WINE_DIR/$name.host-steps" log="$KOVA_WINE_DIR/$name.host-dialogs.log"
    local ctl="'$KOVA_BENCH_CTL' '$KOVA_BENCH_PLAIN_CONTROL'"
    "$KOVA_SOURCE_DIR/tools/bench/host-steps" "$js" "run $ctl pull >/dev/null" "run $ctl insert >/dev/null" \
        "run $ctl swap '$KOVA_BENCH_CARDS/other.card' >/dev/null" >"$steps" || fail "no dialog-user steps for $js"
    reset_plain_card
    got="$(cd "$(dirname "$js")" && "$host" --dialog-user "$steps" --dialog-log "$log" "$js")"
    rc=$?
    if [[ "$got" != "$(tr -d '\r' <"$wanted")" ]]; then
        diff -u --label "wine cscript" --label kova-host <(tr -d '\r' <"$wanted") <(printf '%s\n' "$got")
        fail "the two hosts differ (kova-host's dialogs: $log)"
    fi
    [[ "$rc" == "$wantedRc" ]] || fail "exit codes differ: kova-host $rc, cscript $wantedRc"
    opened="$(grep -c '^dialog .* opens$' "$log")"
    echo "kova-host agrees ($(wc -l <<<"$got") lines, exit code $rc; $opened confirmations in $log)"
}

# wait_new_window PID SEEN: the id of a visible window, not the prefix's
# desktop nor one of SEEN, that opens while PID runs (within 30 s).
wait_new_window() {
    local runner="$1" seen="$2" id
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            [[ "$seen" == *" $id "* ]] && continue
            [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == *" - Wine desktop" ]] && continue
            echo "$id"
            return 0
        done
        kill -0 "$runner" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# dialog_places WINDOW: where the dialog shown in the X window WINDOW has its
# controls and, on a keypad dialog, its keys and entry, as
# kova_dialog_places.exe prints them (tools/wine/dialogs/DialogPlaces.cpp):
# "CONTROL id x y enabled", "KEY digit id x y", "ENTRY id text", the places
# from the window's top-left corner.
dialog_places() {
    (cd "$BIN" && kova_wine kova_dialog_places.exe "$1" 2>/dev/null) | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# entry_of PLACES: the text of the keypad's entry.
entry_of() { sed -n 's/^ENTRY [0-9]* //p' <<<"$1"; }

# click_digits WINDOW DIGITS: each digit clicked on the keypad key that stands
# for it, where the dialog has that key (the dialog's key table maps each
# key's control to its digit), through X; after each click the entry must
# show one more digit, that one (within 5 s).
click_digits() {
    local id="$1" digits="$2" places entry want d i xy end
    [[ -n "$digits" ]] || return 1
    places="$(dialog_places "$id")" || return 1
    entry="$(entry_of "$places")"
    for ((i = 0; i < ${#digits}; i++)); do
        d="${digits:i:1}"
        xy="$(awk -v d="$d" '$1 == "KEY" && $2 == d { print $4, $5 }' <<<"$places")"
        [[ -n "$xy" ]] || { echo "bench: the dialog has no key $d" >&2; return 1; }
        want="$entry$d"
        # shellcheck disable=SC2086  # x and y
        xdotool mousemove --window "$id" $xy click 1 || return 1
        end=$((SECONDS + 5))
        while ((SECONDS <= end)); do
            places="$(dialog_places "$id")" || return 1
            entry="$(entry_of "$places")"
            [[ "$entry" != "${want%?}" ]] && break
            sleep 0.1
        done
        [[ "$entry" == "$want" ]] || { echo "bench: after the key $d the entry shows '$entry', not '$want'" >&2; return 1; }
        echo "clicked $d: the entry shows $entry"
    done
}

# dismiss_box PID SEEN [PICTURE]: the message box that opens while PID runs
# (a new visible window, none of SEEN, within 10 s; its caption is empty, so
# it is found by its window class) is pictured as PICTURE and closed by a
# click on its OK.
dismiss_box() {
    local runner="$1" seen="$2" box="" id end=$((SECONDS + 10))
    while [[ -z "$box" ]] && ((SECONDS <= end)); do
        for id in $(xdotool search --onlyvisible --class . 2>/dev/null); do
            [[ "$seen" == *" $id "* ]] && continue
            [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == *" - Wine desktop" ]] && continue
            box="$id"
            break
        done
        kill -0 "$runner" 2>/dev/null || return 1
        [[ -n "$box" ]] || sleep 0.1
    done
    [[ -n "$box" ]] || return 1
    sleep 0.5  # the box draws itself
    if [[ -n "${3:-}" ]]; then
        mkdir -p "$(dirname "$3")"
        /usr/bin/import -window "$box" "$3" 2>/dev/null && echo "pictured $3"
    fi
    press_ok "$box"
}

# wait_ok_enabled WINDOW: until the dialog's OK (1) is enabled (within 15 s).
wait_ok_enabled() {
    local end=$((SECONDS + 15))
    while ((SECONDS <= end)); do
        [[ "$(dialog_places "$1" | awk '$1 == "CONTROL" && $2 == 1 { print $5 }')" == 1 ]] && return 0
        sleep 0.25
    done
    return 1
}

# press_ok WINDOW: clicks the confirmation's OK button (1), where the dialog
# has it, until the window is gone (within 15 s).
press_ok() {
    local id="$1" x y
    read -r x y < <(dialog_places "$id" | awk '$1 == "CONTROL" && $2 == 1 { print $3, $4 }')
    [[ -n "$x" ]] || { xdotool getwindowname "$id" >/dev/null 2>&1 && return 1; return 0; }
    for _ in $(seq 50); do
        xdotool mousemove --window "$id" "$x" "$y" click 1 2>/dev/null || return 0
        sleep 0.3
        xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
        [[ -n "$(xdotool search --onlyvisible --name . 2>/dev/null | grep -x "$id")" ]] || return 0
    done
    return 1
}

# ---- The keypad input (DoInput) with the bench as the keypad's user ----

# Where the keypad (201, a client area of 134 x 170 dialog units) has each
# key: the centre of its place in dialog units, "X Y".
input_key_place() {
    case $1 in
        0) echo "30 46" ;; 1) echo "66 47" ;; 2) echo "103 47" ;;
        3) echo "30 74" ;; 4) echo "66 74" ;; 5) echo "103 74" ;;
        6) echo "30 101" ;; 7) echo "66 101" ;; 8) echo "103 101" ;;
        9) echo "31 129" ;; clear) echo "85 129" ;;
        ok) echo "44 154" ;; cancel) echo "91 154" ;;
        *) return 1 ;;
    esac
}

# input_point WINDOW KEY: "X Y", the key's place in the window's pixels. The
# window is the dialog with its frame (Wine draws it: a border of
# INPUT_FRAME pixels and a caption of INPUT_CAPTION above the client area).
INPUT_FRAME=3 INPUT_CAPTION=19
input_point() {
    local id="$1" place geometry w h cw ch x y
    place="$(input_key_place "$2")" || fail "unknown keypad-user key $2"
    geometry="$(xdotool getwindowgeometry --shell "$id")" || return 1
    w="$(sed -n 's/^WIDTH=//p' <<<"$geometry")" h="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
    cw=$((w - 2 * INPUT_FRAME)) ch=$((h - 2 * INPUT_FRAME - INPUT_CAPTION))
    read -r x y <<<"$place"
    echo "$((INPUT_FRAME + x * cw / 134)) $((INPUT_FRAME + INPUT_CAPTION + y * ch / 170))"
}

# input_click WINDOW KEY: one click on the key's place.
input_click() {
    local point
    point="$(input_point "$1" "$2")" || return 1
    # shellcheck disable=SC2086  # X and Y
    xdotool mousemove --window "$1" $point click 1 || return 1
    sleep 0.2
}

# window_gone WINDOW: true once the window no longer shows (within 15 s).
window_gone() {
    for _ in $(seq 150); do
        [[ -n "$(xdotool search --onlyvisible --name . 2>/dev/null | grep -x "$1")" ]] || return 0
        sleep 0.1
    done
    return 1
}

# A page script's keypad input under cscript, the bench the user of each
# keypad (201) the module shows: the script's "// keypad-user: KEYS" lines,
# one per keypad in the order they open, name the keys clicked on the real
# window at their places (0 to 9, clear, ok, cancel; ok and cancel end the
# keypad). With PICTURES, keypad N is pictured as PICTURES/NAME-N.png with
# its digits entered and the pointer on key 5, which must show its hot
# look, before its OK or Cancel.
# With HOST (kova-host), the script runs there too, its terminal keypad
# taking the same keys (c for clear, Enter, Escape), and must print the same
# lines.
cmd_input() {
    local js="$1" pictures="${2:-}" host="${3:-}" name keys key id seen=" " n=0
    name="$(basename "$js" .js)"
    local out="$KOVA_WINE_DIR/$name.out" rc
    cscript_run "$js" >"$out" &
    local runner=$!
    while IFS= read -r keys; do
        n=$((n + 1))
        id="$(wait_new_window "$runner" "$seen")" || { cat "$out"; fail "keypad $n ($keys) never opened"; }
        seen+="$id "
        sleep 0.5  # the keypad draws itself
        for key in $keys; do
            if [[ -n "$pictures" && ( "$key" == ok || "$key" == cancel ) ]]; then
                mkdir -p "$pictures"
                # The pointer rests on key 5: its hot look in the picture.
                # shellcheck disable=SC2046  # X and Y
                xdotool mousemove --window "$id" $(input_point "$id" 5) && sleep 0.3
                /usr/bin/import -window "$id" "$pictures/$name-$n.png" 2>/dev/null ||
                    fail "keypad $n: no picture"
                # The hot key face of tools/keyimages.
                [[ $(pixels_of "$pictures/$name-$n.png" FFD070) -ge 500 ]] ||
                    fail "keypad $n: key 5 not in its hot look under the pointer ($pictures/$name-$n.png)"
                echo "pictured $pictures/$name-$n.png, key 5 hot"
            fi
            input_click "$id" "$key" || { cat "$out"; fail "keypad $n: no click on $key"; }
        done
        window_gone "$id" || { cat "$out"; fail "keypad $n ($keys) did not close"; }
    done < <(sed -n 's|^// keypad-user: ||p' "$js" | tr -d '\r')
    wait "$runner"
    rc=$?
    cat "$out"
    check_summary "$(cat "$out")" "$rc"
    echo "$n keypads answered"
    [[ -z "$host" ]] || input_on_host "$host" "$js" "$out" "$rc"
}

# input_on_host HOST FILE.js CSCRIPT-OUTPUT CSCRIPT-RC: the same script under
# kova-host on the in-memory card layer, the same keys typed at its terminal
# keypad: the same lines and exit code as under cscript.
input_on_host() {
    local host="$1" js="$2" wanted="$3" wantedRc="$4" name steps log got rc key
    name="$(basename "$js" .js)"
    steps="$KOVA_WINE_DIR/$name.host-steps" log="$KOVA_WINE_DIR/$name.host-dialogs.log"
    for key in $(sed -n 's|^// keypad-user: ||p' "$js" | tr -d '\r'); do
        case $key in
            ok) echo "key Enter" ;;
            cancel) echo "key Esc" ;;
            clear) echo "key c" ;;
            *) echo "key $key" ;;
        esac
    done >"$steps"
    got="$(cd "$(dirname "$js")" && "$host" --card-layer memory --dialog-user "$steps" --dialog-log "$log" "$js")"
    rc=$?
    if [[ "$got" != "$(tr -d '\r' <"$wanted")" ]]; then
        diff -u --label "wine cscript" --label kova-host <(tr -d '\r' <"$wanted") <(printf '%s\n' "$got")
        fail "the two hosts differ (kova-host's dialogs: $log)"
    fi
    [[ "$rc" == "$wantedRc" ]] || fail "exit codes differ: kova-host $rc, cscript $wantedRc"
    echo "kova-host agrees ($(wc -l <<<"$got") lines, exit code $rc)"
}

# ---- The web-ATM visit's page under cscript ----

# bench.sh visit USER PICTURES PAGE.js [ARGS...] (scripts/visit/visit.sh
# --wine): the page with its arguments under cscript, behind the PC/SC bench
# whose bench.env is in the environment, the bench the user of each dialog
# the module shows, as USER's lines say (scripts/visit/visit.sh: STEP DIALOG
# ACTIONS, one per dialog in the order they open; a "reader" line is the
# second-generation reader's dialog, whose user the emulator has queued
# already): pull and insert (the plain reader's card, through the emulator's
# control channel), digits:N (clicked on the dialog's keypad keys), ok
# (once OK is enabled, clicked until the dialog ends), cancel (Escape). An
# action that cannot be done cancels the dialog, so the page goes on. Each
# dialog is pictured as PICTURES/N-STEP.png once it has drawn itself. The
# page's lines go to standard output, the bench's to standard error; the
# exit code is cscript's.
cmd_visit() {
    local user="$1" pictures="$2" js="$3"
    shift 3
    : "${KOVA_BENCH_CTL:?the visit runs behind the PC/SC bench (its bench.env in the environment)}"
    local out="$KOVA_WINE_DIR/visit.out" rc id seen=" " n=0 step dialog actions action
    steer() { "$KOVA_BENCH_CTL" "$KOVA_BENCH_PLAIN_CONTROL" "$1" >/dev/null || echo "bench: the emulator refused: $1"; }
    mkdir -p "$pictures"
    rm -f "$pictures"/*.png
    cscript_run "$js" "$@" >"$out" &
    local runner=$!
    while read -r step dialog actions; do
        [[ -z "$step" || "$step" == \#* ]] && continue
        n=$((n + 1))
        id="$(wait_new_window "$runner" "$seen")" || { echo "bench: no dialog opened for $step ($dialog)"; continue; }
        seen+="$id "
        sleep 0.5  # the dialog draws itself
        /usr/bin/import -window "$id" "$pictures/$n-$step.png" 2>/dev/null && echo "pictured $pictures/$n-$step.png"
        [[ "$dialog" == reader ]] && continue
        for action in $actions; do
            case $action in
                pull) steer pull && sleep 2 ;;
                insert) steer insert ;;
                digits:*) click_digits "$id" "${action#digits:}" ;;
                ok) wait_ok_enabled "$id" && press_ok "$id" ;;
                cancel) xdotool windowfocus --sync "$id" key Escape ;;
                *) false ;;
            esac || {
                echo "bench: $step: could not $action on $dialog; Cancel"
                xdotool windowfocus --sync "$id" key Escape 2>/dev/null
                break
            }
        done
    done <"$user" >&2
    wait "$runner"
    rc=$?
    tr -d '\r' <"$out"
    return "$rc"
}

cmd_stop() {
    stop_session_server
    stop_shared_display
}

step="${1:-}"
shift || true
case "$step" in
    build | prefix | stop) "cmd_$step" "$@" ;;
    register | unregister | script | client | dialogs | pictures | session | reader | compare | reinsert | pay | input | visit)
        need_display
        "cmd_$step" "$@"
        ;;
    *) fail "unknown step '$step'" ;;
esac
