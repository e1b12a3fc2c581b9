# shellcheck shell=bash
# The Wine bench's session (sourced, bash): one Wine prefix, one virtual X
# display, one cross build, shared by every step of tools/wine/bench.sh.
#
#   - The Windows binaries are the mingw-test preset's, in KOVA_WINE_BIN.
#   - The prefix is KOVA_WINE_DIR/prefix, set up for Chinese dialogs: the
#     dialogs' face "標楷體" and the usual Traditional Chinese UI faces are
#     replaced by "WenQuanYi Micro Hei" (fonts-wqy-microhei), and a virtual
#     desktop of 1024x768 (HKCU\Software\Wine\Explorer) gives windows title
#     bars without a window manager; marlett.ttf draws the caption buttons.
#   - The display is one Xvfb that picks a free number itself (-displayfd):
#     the prefix step starts it, the stop step ends it. Every Wine process of
#     the prefix runs on it, whether it opens windows or not: the prefix's
#     desktop process starts with the first of them and must have a live
#     display for the windows of all later ones.
#   - Wine runs under the locale of the machines the module is made for:
#     ANSI code page 950 (Big5); the shell keeps its own.
#
# Environment: KOVA_SOURCE_DIR (the checkout), KOVA_WINE_DIR (where the
# prefix and the outputs go).

: "${KOVA_SOURCE_DIR:?}" "${KOVA_WINE_DIR:?}"
KOVA_WINE_BIN="$KOVA_SOURCE_DIR/build/mingw-test/wine-bin"
KOVA_WINE_DLL="$KOVA_WINE_BIN/KOVA_RUV.DLL"
mkdir -p "$KOVA_WINE_DIR"

KOVA_DISPLAY_FILE="$KOVA_WINE_DIR/display"
KOVA_XVFB_PID_FILE="$KOVA_WINE_DIR/xvfb.pid"

export WINEPREFIX="$KOVA_WINE_DIR/prefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts, no menu entries; the bench's winscard.dll beside
# the module instead of Wine's stubs.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winscard=n,b"
unset DISPLAY
if [[ -s "$KOVA_DISPLAY_FILE" ]]; then
    export DISPLAY=":$(head -n1 "$KOVA_DISPLAY_FILE")"
fi

fail() {
    echo "bench: $*" >&2
    exit 1
}

# kova_wine ARGS...: wine in the zh_TW locale (ANSI code page 950).
kova_wine() { env LC_ALL=zh_TW.UTF-8 wine "$@"; }

# Z:\ is the root of the Unix file system in every Wine prefix.
winpath() {
    local path
    path="$(realpath -m "$1")"
    printf 'Z:%s' "${path//\//\\}"
}

# Wine's console output is in the ANSI code page; the bench compares UTF-8.
from_ansi() { iconv -f CP950 -t UTF-8 -c; }

# Wine's script host hides script errors, and a crashed program prints no
# summary: only a summary line "N passed, 0 failed" and exit code 0 count as
# a pass.
check_summary() {
    local out="$1" rc="$2"
    local summary
    summary="$(tr -d '\r' <<<"$out" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -1)"
    [[ -n "$summary" ]] || fail "no summary line (a script error under cscript is silent)"
    [[ "$summary" == *" 0 failed" ]] || fail "$summary"
    [[ "$rc" == 0 ]] || fail "exit code $rc after: $summary"
}

# ---- the cross build ----

session_build() {
    local log="$KOVA_WINE_DIR/build.log"
    if ! (cd "$KOVA_SOURCE_DIR" && cmake --preset mingw-test && cmake --build --preset mingw-test -j4) >"$log" 2>&1; then
        tail -40 "$log"
        fail "the mingw-test build failed (log: $log)"
    fi
}

# ---- the display ----

display_up() {
    [[ -s "$KOVA_XVFB_PID_FILE" && -s "$KOVA_DISPLAY_FILE" ]] && kill -0 "$(cat "$KOVA_XVFB_PID_FILE")" 2>/dev/null
}

start_shared_display() {
    display_up && return 0
    rm -f "$KOVA_DISPLAY_FILE"
    # Xvfb picks a free display itself and writes its number to fd 3.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$KOVA_DISPLAY_FILE" </dev/null \
        >"$KOVA_WINE_DIR/xvfb.log" 2>&1 &
    echo $! >"$KOVA_XVFB_PID_FILE"
    for _ in $(seq 100); do
        if [[ -s "$KOVA_DISPLAY_FILE" ]]; then
            export DISPLAY=":$(head -n1 "$KOVA_DISPLAY_FILE")"
            return 0
        fi
        sleep 0.05
    done
    fail "no virtual display could be started (log: $KOVA_WINE_DIR/xvfb.log)"
}

stop_shared_display() {
    [[ -s "$KOVA_XVFB_PID_FILE" ]] || return 0
    local pid
    pid="$(cat "$KOVA_XVFB_PID_FILE")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 40); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$KOVA_XVFB_PID_FILE" "$KOVA_DISPLAY_FILE"
}

# The steps after the prefix step run on its display.
need_display() {
    display_up || fail "the bench's virtual display is not up (the prefix step starts it)"
    export DISPLAY=":$(head -n1 "$KOVA_DISPLAY_FILE")"
}

# ---- the prefix ----

# The prefix's settings as a UTF-16 registry file: command-line arguments
# would reach Wine through the C locale here and lose the Chinese face names.
prefix_settings() {
    local face
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        for face in 標楷體 DFKai-SB 新細明體 PMingLiU 細明體 MingLiU 微軟正黑體 "Microsoft JhengHei"; do
            printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
        done
        printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n'
        printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1024x768"\r\n'
    } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }
}

# Makes the prefix when there is none, and puts the settings in when it
# lacks them (settings changed since). They take effect when Wine's desktop
# starts, so the session that writes them ends before the steps begin.
session_prefix() {
    local ready="$WINEPREFIX/.kova-ready" settings="$KOVA_WINE_DIR/prefix-settings.reg"
    if [[ ! -f "$ready" ]]; then
        rm -rf "$WINEPREFIX"
        kova_wine wineboot -i >"$KOVA_WINE_DIR/prefix.log" 2>&1
        wineserver -w  # the registry files are written when the server ends
        [[ -f "$WINEPREFIX/system.reg" ]] || fail "wineboot made no prefix (log: $KOVA_WINE_DIR/prefix.log)"
    fi
    prefix_settings >"$settings"
    if ! cmp -s "$settings" "$WINEPREFIX/.kova-settings.reg"; then
        kova_wine regedit /S "$(winpath "$settings")" || fail "regedit refused the prefix settings"
        cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || fail "no marlett.ttf"
        wineserver -w
        cp "$settings" "$WINEPREFIX/.kova-settings.reg"
    fi
    touch "$ready"
}

# One wineserver for the whole session: the steps' Wine processes then find
# the prefix's services and desktop running. The stop step ends it. The
# server keeps its standard error open, and CTest waits for every holder of a
# step's output: its own goes to a log.
start_session_server() { wineserver -p </dev/null >/dev/null 2>>"$KOVA_WINE_DIR/wineserver.log"; }

stop_session_server() {
    # -k ends the server with the prefix's processes (services, the
    # desktop...); -w waits until it is gone.
    wineserver -k 2>/dev/null
    wineserver -w
}
