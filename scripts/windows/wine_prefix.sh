# Sourced by the scripts that run the Windows programs under Wine. Wine makes a program's sockets
# in its wineserver, so a prefix's server must be started, before any program, where the programs'
# traffic may go: `wine_prefix_up RUNNER...` runs every Wine command through RUNNER (e.g.
# `tools/lab/lab --prefix P pc`). It needs WINEPREFIX set to a folder of the run's own.

# The persistent server's PID, for the caller's cleanup (which also runs `wineserver -k`).
WINE_SERVER_PID=

# How long the server waits after its last program has ended; the caller ends it before that.
WINE_SERVER_LINGER=600

# Wine leaves QT_* variables out of a program's environment, so these go into the prefix's
# HKCU\Environment. Qt's own output goes to the debugger without a console; forced to stderr, the
# log lines reach the output of `wine PROGRAM`.
wine_logging_variables() {
    echo QT_FORCE_STDERR_LOGGING=1
    local name
    for name in QT_LOGGING_RULES QT_MESSAGE_PATTERN; do
        [ -z "${!name:-}" ] || echo "$name=${!name}"
    done
}

# True while the server of WINEPREFIX takes connections: upstream Wine keeps its socket under
# /tmp/.wine-UID, Debian's under a folder that the prefix names.
wine_server_listening() {
    local inode dir
    inode=$(printf '%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
    compgen -G "/tmp/.wine-$(id -u)/server-$inode/socket" >/dev/null ||
        { [ -n "$dir" ] && compgen -G "/tmp/$dir/server-*/socket" >/dev/null; }
}

wine_prefix_up() {
    mkdir -p "$WINEPREFIX"
    # In the foreground of a child of this shell, so that it is this run's by PID; started
    # first, so that wineboot's programs use it rather than a short-lived server of their own.
    "$@" wineserver --foreground --persistent="$WINE_SERVER_LINGER" &
    WINE_SERVER_PID=$!
    local tries=0
    until wine_server_listening; do
        kill -0 "$WINE_SERVER_PID" 2>/dev/null || { echo "wine: the server did not start" >&2; return 1; }
        ((++tries <= 100)) || { echo "wine: the server did not listen within 10 s" >&2; return 1; }
        sleep 0.1
    done
    timeout 300 "$@" wineboot --init >/dev/null 2>&1 || { echo "wine: wineboot failed" >&2; return 1; }
    local variable
    while IFS= read -r variable; do
        timeout 60 "$@" wine reg add 'HKCU\Environment' /v "${variable%%=*}" /t REG_SZ \
            /d "${variable#*=}" /f >/dev/null 2>&1 ||
            { echo "wine: ${variable%%=*} could not be set in the prefix" >&2; return 1; }
    done < <(wine_logging_variables)
    kill -0 "$WINE_SERVER_PID" 2>/dev/null || { echo "wine: the server did not stay up" >&2; return 1; }
}
