#!/usr/bin/env bash
# The Wine test bench: KOVA_RUV.DLL registered in a Wine prefix of its own and
# driven by Wine's cscript and by the Windows test client. CTest calls one
# step at a time (tools/wine/CMakeLists.txt):
#
#   bench.sh build                  cross-build the mingw-test preset (DLL, client, bridge)
#   bench.sh prefix                 make the Wine prefix (once)
#   bench.sh register               regsvr32, then the registry against tests/data
#   bench.sh unregister             regsvr32 /u, then the keys that must be gone or kept
#   bench.sh script [--card-bench] FILE.js [ARGS]
#                                   run a JScript test; it must print "N passed, 0 failed" and exit 0
#   bench.sh client                 run the C++ test client under a virtual X display
#   bench.sh reader FILE.js [PICTURES]
#                                   a JScript test of the second-generation reader's dialogs
#                                   (see cmd_reader), behind the PC/SC bench, under a virtual X display
#   bench.sh compare [--card-bench] [--no-summary] HOST FILE.js [HOST OPTIONS...]
#                                   the same page script under kova-host and under cscript: same lines
#
# --card-bench: behind the PC/SC bench's pcscd (tools/bench, its bench.env in
# KOVA_PCSC_BENCH_DIR), which both hosts then reach.
#   bench.sh stop                   wait for the prefix's wineserver to end
#
# Environment: KOVA_SOURCE_DIR (the checkout), KOVA_WINE_DIR (where the
# prefix and the outputs go), KOVA_WINE_BRIDGE (the bridge's Linux half, built
# natively).
set -uo pipefail

: "${KOVA_SOURCE_DIR:?}" "${KOVA_WINE_DIR:?}" "${KOVA_WINE_BRIDGE:?}"
BIN="$KOVA_SOURCE_DIR/build/mingw-test/wine-bin"
DLL="$BIN/KOVA_RUV.DLL"
mkdir -p "$KOVA_WINE_DIR"

# The bench's one virtual display: started with the prefix, ended by the stop
# step. Every Wine process of the prefix, whether it opens windows or not, runs
# on it: the prefix's desktop process starts with the first of them and must
# have a live display for the windows of all later ones.
DISPLAY_FILE="$KOVA_WINE_DIR/display"
XVFB_PID_FILE="$KOVA_WINE_DIR/xvfb.pid"

export WINEPREFIX="$KOVA_WINE_DIR/prefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts, no menu entries; the bench's winscard.dll beside
# the module instead of Wine's stubs.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winscard=n,b"
unset DISPLAY
if [[ -s "$DISPLAY_FILE" ]]; then
    export DISPLAY=":$(head -n1 "$DISPLAY_FILE")"
fi

# Wine under the locale of the machines the module is made for: ANSI code
# page 950 (Big5). Wine needs no system locale for it; the shell keeps its own.
wine() { env LC_ALL=zh_TW.UTF-8 wine "$@"; }

fail() {
    echo "bench: $*" >&2
    exit 1
}

winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Wine's console output is in the ANSI code page; the bench compares UTF-8.
from_ansi() { iconv -f CP950 -t UTF-8 -c; }

cmd_build() {
    cd "$KOVA_SOURCE_DIR" || fail "no source dir"
    local log="$KOVA_WINE_DIR/build.log"
    if ! { cmake --preset mingw-test && cmake --build --preset mingw-test -j4; } >"$log" 2>&1; then
        tail -40 "$log"
        fail "the mingw-test build failed (log: $log)"
    fi
    [[ -f "$KOVA_WINE_BRIDGE" ]] || fail "no $KOVA_WINE_BRIDGE (built by the native build)"
    cp "$KOVA_WINE_BRIDGE" "$BIN/" || fail "cannot copy the bridge"
    for f in KOVA_RUV.DLL kova_com_client.exe winscard.dll kova_pcsc_bridge.dll.so; do
        [[ -f "$BIN/$f" ]] || fail "the build made no $BIN/$f"
    done
    echo "built $(stat -c %s "$DLL") bytes: $DLL"
}

cmd_prefix() {
    start_shared_display
    if [[ -f "$WINEPREFIX/.kova-ready" ]]; then
        echo "prefix ready: $WINEPREFIX"
        return 0
    fi
    rm -rf "$WINEPREFIX"
    wine wineboot -i >"$KOVA_WINE_DIR/prefix.log" 2>&1
    wineserver -w
    [[ -f "$WINEPREFIX/system.reg" ]] || fail "wineboot made no prefix (log: $KOVA_WINE_DIR/prefix.log)"
    touch "$WINEPREFIX/.kova-ready"
    echo "prefix made: $WINEPREFIX"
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

key_exists() { wine reg query "$1" >/dev/null 2>&1; }

cmd_register() {
    [[ -f "$DLL" ]] || fail "no $DLL"
    wine regsvr32 /s "$(winpath "$DLL")" || fail "regsvr32 failed with $?"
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
    wine regsvr32 /s /u "$(winpath "$DLL")" || fail "regsvr32 /u failed with $?"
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
    (cd "$(dirname "$js")" && wine cscript //nologo "$(winpath "$js")" "$@" 2>/dev/null) | from_ansi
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

# A virtual display of our own for the client's in-place activation.
start_shared_display() {
    if [[ -s "$XVFB_PID_FILE" && -s "$DISPLAY_FILE" ]] && kill -0 "$(cat "$XVFB_PID_FILE")" 2>/dev/null; then
        return 0
    fi
    rm -f "$DISPLAY_FILE"
    # Xvfb picks a free display itself and writes its number to fd 3.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$DISPLAY_FILE" </dev/null >/dev/null 2>&1 &
    echo $! >"$XVFB_PID_FILE"
    for _ in $(seq 100); do
        if [[ -s "$DISPLAY_FILE" ]]; then
            export DISPLAY=":$(head -n1 "$DISPLAY_FILE")"
            return 0
        fi
        sleep 0.05
    done
    fail "no virtual display could be started"
}

stop_shared_display() {
    [[ -s "$XVFB_PID_FILE" ]] || return 0
    local pid
    pid="$(cat "$XVFB_PID_FILE")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 40); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$XVFB_PID_FILE" "$DISPLAY_FILE"
}

start_display() {
    [[ -s "$DISPLAY_FILE" ]] || fail "the bench's virtual display is not up (the prefix step starts it)"
    export DISPLAY=":$(head -n1 "$DISPLAY_FILE")"
}

stop_display() { :; }

cmd_client() {
    [[ -f "$BIN/kova_com_client.exe" ]] || fail "no test client"
    start_display
    trap stop_display EXIT
    local out rc
    out="$(cd "$BIN" && wine kova_com_client.exe 2>/dev/null | from_ansi)"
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

    start_display
    trap 'stop_display; reset_card "$READER_CONTROL" second-gen.card' EXIT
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
picture_dialogs() {
    local runner="$1" prefix="$2" seen=" " n=0 id
    mkdir -p "$(dirname "$prefix")"
    rm -f "$prefix"-*.png
    while kill -0 "$runner" 2>/dev/null; do
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            [[ "$seen" == *" $id "* ]] && continue
            seen+="$id "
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

cmd_stop() {
    wineserver -w
    stop_shared_display
}

step="${1:-}"
shift || true
case "$step" in
    build | prefix | register | unregister | script | client | reader | compare | stop) "cmd_$step" "$@" ;;
    *) fail "unknown step '$step'" ;;
esac
