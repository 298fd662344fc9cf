# -*- coding: utf-8 -*-
# Reads the per-module lines of vemo-cli plan and apply: what to count, whom to name, what to
# show as a diff. vemo-cli decides each module's action; this file only arranges the lines.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.vemo.plant.plugins.module_utils.vemo_cli import module_name

# Actions after which a listed module does not show its plan.
FAILED_ACTIONS = ("failed", "missing")


def failed_records(records):
    return [r for r in records if r.get("action") in FAILED_ACTIONS]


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
