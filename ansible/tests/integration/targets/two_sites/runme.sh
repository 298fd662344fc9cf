#!/usr/bin/env bash
# The example playbook against two lab sites (two_sites.py), on the Python ansible-test runs.
set -eu
exec "${ANSIBLE_TEST_PYTHON_INTERPRETER}" two_sites.py "$@"
