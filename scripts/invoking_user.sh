# Sourced by the scripts that build or start a program. Run through sudo, root is for apt alone:
# the build folders and the window belong to the user who asked ($SUDO_USER).

through_sudo() {
    [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]
}

# Runs a command as the invoking user, keeping the environment (CXX, DISPLAY, XAUTHORITY...).
as_invoking_user() {
    if through_sudo; then
        runuser -u "$SUDO_USER" -- "$@"
    else
        "$@"
    fi
}

# Gives the build folders that root wrote into (test logs, discovered test lists) back to the
# invoking user.
hand_back_to_invoking_user() {
    through_sudo || return 0
    local dir
    for dir in "$@"; do
        [ -e "$dir" ] && chown -R "$SUDO_USER:$(id -gn "$SUDO_USER")" "$dir"
    done
    return 0
}
