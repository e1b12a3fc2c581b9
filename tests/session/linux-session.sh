#!/usr/bin/env bash
# The start-up on Linux: kova-host, over the PC/SC card layer, takes over the
# session block that another process published as the shared-memory object
# "/FileMap" (its real name), and refuses one shorter than 364 bytes.
#
#   linux-session.sh HOST adopted_session.js
#
# KOVA_HOST_LAUNCHER (words, such as a valgrind command line) goes before
# each kova-host it starts; a launcher's failing exit code fails the case.
#
# It runs in a mount namespace of its own with a private /dev/shm: the block
# is seen by no other program of the machine (another kova-host would take
# it over too).
set -uo pipefail

fail() {
    echo "linux-session: $*" >&2
    exit 1
}

if [[ -z "${KOVA_PRIVATE_SHM:-}" ]]; then
    exec env KOVA_PRIVATE_SHM=1 unshare --mount --propagation private bash "$0" "$@"
fi
host="${1:?usage: linux-session.sh HOST adopted_session.js}" js="${2:?}"
read -ra launcher <<<"${KOVA_HOST_LAUNCHER:-}"
limit=60
((${#launcher[@]} == 0)) || limit=200  # valgrind runs it some twenty times slower
mount -t tmpfs -o size=1m kova-shm /dev/shm || fail "no private /dev/shm"
block=/dev/shm/FileMap

# publish SIZE READER CARDNO: another process writes the block as the
# publishing program does (little-endian, texts NUL-terminated in their
# fields): context 11223344 at 0, card handle 55667788 at 4, the reader name
# at 62, the card number at 262; a block of SIZE bytes keeps what lies before.
publish() (
    local size="$1" reader="$2" cardNo="$3"
    head -c 364 /dev/zero >"$block"
    # shellcheck disable=SC2059  # the bytes are written as printf escapes
    put() { printf "$2" | dd of="$block" bs=1 seek="$1" conv=notrunc status=none; }
    put 0 '\x44\x33\x22\x11'
    put 4 '\x88\x77\x66\x55'
    put 62 "$reader"
    put 262 "$cardNo"
    truncate -s "$size" "$block"
)

# adopts CASE READER CARDNO: a kova-host started now sees them ("-": none).
adopts() {
    local what="$1" out rc
    out="$(cd "$(dirname "$js")" && timeout "$limit" "${launcher[@]}" "$host" "$js" "$2" "$3")"
    rc=$?
    printf '%s: %s\n' "$what" "$(tail -n1 <<<"$out")"
    if ! grep -qE '^[0-9]+ passed, 0 failed$' <<<"$out" || [[ "$rc" != 0 ]]; then
        fail "$what (exit code $rc):"$'\n'"$out"
    fi
}

reader="Todos eCode Connectable 0" cardNo="0123456789012345"
adopts "no block" - -
publish 364 "$reader" "$cardNo"
adopts "a block of 364 bytes" "$reader" "$cardNo"
publish 363 "$reader" "$cardNo"
adopts "a block of 363 bytes (refused)" - -
publish 100 "$reader" "$cardNo"
adopts "a block of 100 bytes (refused)" - -
rm -f "$block"
adopts "no block once it is removed" - -
