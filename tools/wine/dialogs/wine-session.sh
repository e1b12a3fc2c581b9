# Shared by the Wine dialog scripts (sourced, bash). Builds the Windows
# programs with mingw-w64, and runs a private session for them: an X display
# of its own (Xvfb picks a free number), a Wine prefix set up for Chinese
# dialogs, and a wineserver; kova_wine_stop ends Xvfb and the wineserver by
# their PIDs.
#
# Prefix settings, put in whenever the prefix lacks them:
#   - the dialogs' face "標楷體" and the usual Traditional Chinese UI faces are
#     replaced by "WenQuanYi Micro Hei" (fonts-wqy-microhei), under
#     HKCU\Software\Wine\Fonts\Replacements;
#   - a virtual desktop (HKCU\Software\Wine\Explorer Desktop=Default,
#     ...\Explorer\Desktops Default=1024x768), so that windows get title bars
#     without a window manager; marlett.ttf draws the caption buttons.
# Programs run through kova_wine, with LC_ALL=zh_TW.UTF-8: the ANSI code
# page is then 950 (Big5).

KOVA_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
KOVA_XVFB_PID=
KOVA_WINESERVER_PID=

# kova_build_wine_programs BUILDDIR TARGET...: configures (again when the
# folder was made with another toolchain) and builds.
kova_build_wine_programs() {
  local build=$1
  shift
  local toolchain=$KOVA_SRC/cmake/mingw-w64-x86_64.cmake
  if ! grep -qx "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$toolchain" "$build/CMakeCache.txt" 2>/dev/null; then
    rm -rf "$build"
    mkdir -p "$build"
    cmake -S "$KOVA_SRC" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Debug \
      >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; return 1; }
  fi
  cmake --build "$build" -j4 --target "$@"
}

# kova_wine_start WORKDIR: the prefix is WORKDIR/prefix; exports DISPLAY and
# the Wine variables for the programs that follow.
kova_wine_start() {
  local work=$1
  mkdir -p "$work/prefix"
  export WINEPREFIX=$work/prefix WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  KOVA_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$work/display")

  # The settings go in when the prefix lacks them (a new prefix, or settings
  # changed since). They take effect when Wine's desktop starts, so the
  # session that makes them ends before the real one begins.
  kova_dialog_settings >"$work/dialogs.reg"
  if ! cmp -s "$work/dialogs.reg" "$WINEPREFIX/.kova-dialogs.reg"; then
    kova_wineserver_start "$work"
    [ -f "$WINEPREFIX/system.reg" ] || kova_wine wineboot -i >"$work/wineboot.log" 2>&1
    kova_wine regedit /S "$(kova_windows_path "$work/dialogs.reg")"
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    kova_wineserver_stop
    cp "$work/dialogs.reg" "$WINEPREFIX/.kova-dialogs.reg"
  fi
  kova_wineserver_start "$work"
}

# The prefix's settings as a UTF-16 registry file: command-line arguments
# would reach Wine through the C locale here and lose the Chinese face names.
kova_dialog_settings() {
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

# A persistent wineserver for the prefix, in the foreground of its own job so
# that its PID is known.
kova_wineserver_start() {
  wineserver -f -p >>"$1/wineserver.log" 2>&1 &
  KOVA_WINESERVER_PID=$!
}

# "wineserver -k" ends the Wine processes of this prefix (services, the
# desktop...), which a plain signal to the server would leave behind; the
# server is then waited for by PID (and signalled if still there).
kova_wineserver_stop() {
  [ -n "$KOVA_WINESERVER_PID" ] || return 0
  wineserver -k 2>/dev/null || true
  local i
  for i in $(seq 50); do
    kill -0 "$KOVA_WINESERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$KOVA_WINESERVER_PID" 2>/dev/null || true
  wait "$KOVA_WINESERVER_PID" 2>/dev/null || true
  KOVA_WINESERVER_PID=
}

# Stops what kova_wine_start started: Wine, then Xvfb.
kova_wine_stop() {
  kova_wineserver_stop
  if [ -n "$KOVA_XVFB_PID" ]; then
    kill -TERM "$KOVA_XVFB_PID" 2>/dev/null || true
    wait "$KOVA_XVFB_PID" 2>/dev/null || true
    KOVA_XVFB_PID=
  fi
}

# kova_wine ARGS...: wine in the zh_TW locale (ANSI code page 950; command
# lines and output in UTF-8).
kova_wine() {
  LC_ALL=zh_TW.UTF-8 wine "$@"
}

# Z:\ is the root of the Unix file system in every Wine prefix.
kova_windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}
