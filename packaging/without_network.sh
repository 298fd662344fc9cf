#!/bin/sh
# Runs a program in a network namespace of its own (a user namespace too when not root), so that
# asking it for its help text at build time can never reach an interface.
if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net -- "$@"
fi
exec unshare --net --map-root-user -- "$@"
