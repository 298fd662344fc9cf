# -*- coding: utf-8 -*-
# vemo-cli's exit statuses, the one table every module of the collection reads. The suite holds
# it against vemo-cli's own (tools/cli/command.h): names, numbers and meanings alike.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

EXIT_OK = 0
EXIT_FAILED = 1
EXIT_INVALID_INPUT = 2
EXIT_IMAGE_UNUSABLE = 3
EXIT_NOTHING_FOUND = 4
EXIT_NO_PORT = 5
EXIT_SIGNAL_BASE = 128

MEANINGS = {
    EXIT_FAILED: "the job ran and did not fully succeed",
    EXIT_INVALID_INPUT: "invalid arguments or input; nothing sent",
    EXIT_IMAGE_UNUSABLE: "an image cannot be used",
    EXIT_NOTHING_FOUND: "no module found, or the named one did not answer",
    EXIT_NO_PORT: "a port or socket could not be had",
    EXIT_SIGNAL_BASE: "+ the signal number when interrupted",
}


def exit_meaning(status):
    """What an exit status of vemo-cli says, in its own words."""
    if status < 0:
        return "killed by signal %d" % -status
    if status > EXIT_SIGNAL_BASE:
        return "interrupted by signal %d" % (status - EXIT_SIGNAL_BASE)
    return MEANINGS.get(status, "an exit status vemo-cli does not document")
