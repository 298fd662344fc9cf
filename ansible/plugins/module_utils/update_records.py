# -*- coding: utf-8 -*-
# Reads the per-module lines of vemo-cli update the way vemo-cli counts them: a module it told
# is done only when updated, and the ones it left alone count as done.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.vemo.plant.plugins.module_utils.exit_status import (
    EXIT_FAILED,
    EXIT_OK,
)
from ansible_collections.vemo.plant.plugins.module_utils.vemo_cli import module_name

# Results of a module that was not told, and why.
LEFT_ALONE = ("not-applicable", "current", "newer")
# Results of a told module that is done; fetched is the result without confirmation.
UPDATED = ("updated", "fetched")
# What --check says of a module it would tell.
WOULD_UPDATE = "would-update"


def is_done(record, check_mode):
    """Whether the module needs nothing more; any result vemo-cli does not call done (failed,
    timeout, skipped, interrupted, or one this collection does not know) is not."""
    told = (WOULD_UPDATE,) if check_mode else UPDATED
    return record.get("result") in LEFT_ALONE + told


def is_changed(record, check_mode):
    return record.get("result") in ((WOULD_UPDATE,) if check_mode else UPDATED)


def not_done_names(records, check_mode):
    return [module_name(r) for r in records if not is_done(r, check_mode)]


def expected_status(records, check_mode):
    """The exit status vemo-cli update gives for these lines."""
    done = all(is_done(r, check_mode) for r in records)
    return EXIT_OK if done else EXIT_FAILED
