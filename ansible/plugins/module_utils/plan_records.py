# -*- coding: utf-8 -*-
# Reads the per-module lines of vemo-cli plan and apply: what to count, whom to name, what to
# show as a diff. vemo-cli decides each module's action; this file only arranges the lines.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.vemo.plant.plugins.module_utils.exit_status import (
    EXIT_FAILED,
    EXIT_OK,
)
from ansible_collections.vemo.plant.plugins.module_utils.vemo_cli import module_name

# Actions after which a listed module does not show its plan.
FAILED_ACTIONS = ("failed", "missing")

# vemo-cli --check names a pending change "change"; Ansible's check mode reports what would
# happen in the words of a real run, so that one filter reads both.
_CHECK_ACTIONS = {"change": "changed"}


def in_ansible_words(records, check_mode):
    if not check_mode:
        return records
    return [dict(r, action=_CHECK_ACTIONS.get(r.get("action"), r.get("action"))) for r in records]


def failed_names(records):
    return [module_name(r) for r in records if r.get("action") in FAILED_ACTIONS]


def expected_status(records, check_mode):
    """The exit status vemo-cli apply gives for these lines: 1 when a module failed or is
    missing, and in check mode also when a change is pending."""
    failed = any(r.get("action") in FAILED_ACTIONS for r in records)
    pending = check_mode and any(r.get("changed") for r in records)
    return EXIT_FAILED if failed or pending else EXIT_OK


def _field_lines(changes, side):
    return "".join("%s: %s\n" % (field, values.get(side, "")) for field, values in changes.items())


def module_diffs(records):
    """One before/after pair per module whose fields differ from the plan."""
    diffs = []
    for record in records:
        changes = record.get("changes") or {}
        if not changes:
            continue
        name = module_name(record)
        diffs.append(
            dict(
                before_header=name,
                after_header=name,
                before=_field_lines(changes, "old"),
                after=_field_lines(changes, "new"),
            )
        )
    return diffs
