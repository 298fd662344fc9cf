#!/bin/sh
# Runs a program in a network namespace of its own (a user namespace too when not root), so that
# asking it for its help text at build time can never reach an interface. Where no namespace can
# be made (inside a chroot, or where user namespaces are off), the program runs as it is: --help
# and --version print and end before the toolkit or any socket is set up (tests/install/programs
# checks that they open no window and leave no lock or local socket).
if [ "$(id -u)" -eq 0 ]; then
    isolate="unshare --net"
else
    isolate="unshare --net --map-root-user"
fi
if $isolate true 2>/dev/null; then
    exec $isolate -- "$@"
fi
exec "$@"
