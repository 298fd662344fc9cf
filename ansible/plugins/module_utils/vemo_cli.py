# -*- coding: utf-8 -*-
# Runs vemo-cli for the modules of this collection and reads what it prints. Every rule about
# modules, plans and updates lives in vemo-cli; this file only starts it, reads its JSON and
# turns its exit status into Ansible's words.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

# vemo-cli's exit statuses (vemo-cli --help); 128 + N is "interrupted by signal N".
EXIT_OK = 0
EXIT_NOT_ALL = 1
EXIT_INVALID = 2
EXIT_IMAGE = 3
EXIT_NOTHING_FOUND = 4
EXIT_NO_PORT = 5
EXIT_SIGNAL_BASE = 128

_EXIT_MEANINGS = {
    EXIT_NOT_ALL: "the job ran and did not fully succeed",
    EXIT_INVALID: "invalid arguments or input; nothing was sent",
    EXIT_IMAGE: "the image cannot be used",
    EXIT_NOTHING_FOUND: "no module answered",
    EXIT_NO_PORT: "a port or socket could not be had",
}

# The options every module of the collection takes.
COMMON_ARGUMENT_SPEC = dict(
    executable=dict(type="str", default="vemo-cli"),
)

# The options of a module that scans for its modules before it acts (doc fragment scan_scope).
SCAN_SCOPE_ARGUMENT_SPEC = dict(
    seconds=dict(type="int"),
    interface=dict(type="str"),
)


def exit_meaning(status):
    if status > EXIT_SIGNAL_BASE:
        return "interrupted by signal %d" % (status - EXIT_SIGNAL_BASE)
    return _EXIT_MEANINGS.get(status, "unknown exit status")


def resolve_executable(module):
    """The vemo-cli to run: a path as given, or a name looked up on PATH."""
    executable = module.params["executable"]
    if os.sep in executable:
        if not os.access(executable, os.X_OK):
            module.fail_json(msg="executable %s cannot be run" % executable)
        return executable
    found = module.get_bin_path(executable)
    if found is None:
        module.fail_json(msg="executable %s is not on PATH of the site PC" % executable)
    return found


def cli_options(module, names):
    """vemo-cli's --option for each named param that is set: with its value, or alone for a
    true boolean."""
    arguments = []
    for name in names:
        value = module.params.get(name)
        if value is None or value is False:
            continue
        arguments.append("--" + name.replace("_", "-"))
        if value is not True:
            arguments.append(str(value))
    return arguments


def run_per_module(module, command, option_names):
    """Runs a vemo-cli command that writes one JSON line per module, with --check in check
    mode; a status other than 0 and 1 fails the task. The run and its lines."""
    arguments = command + ["--json"]
    if module.check_mode:
        arguments.append("--check")
    run = VemoCliRun(module, arguments + cli_options(module, option_names))
    if run.rc not in (EXIT_OK, EXIT_NOT_ALL):
        run.fail_on_status()
    return run, run.json_lines()


class VemoCliRun(object):
    """One finished run of vemo-cli: its command, exit status and output."""

    def __init__(self, module, arguments):
        self.module = module
        self.cmd = [resolve_executable(module)] + arguments
        # LC_ALL=C.UTF-8 keeps vemo-cli's texts in UTF-8 whatever the site PC's locale.
        self.rc, self.stdout, self.stderr = module.run_command(
            self.cmd, environ_update={"LC_ALL": "C.UTF-8"}
        )

    def json_lines(self):
        """The objects of a JSON-lines output; a line that is not one object fails the task."""
        records = []
        for number, line in enumerate(self.stdout.splitlines(), start=1):
            if not line.strip():
                continue
            try:
                record = json.loads(line)
            except ValueError as error:
                self.fail(
                    "line %d of vemo-cli's output is not JSON (%s): %s" % (number, error, line)
                )
            if not isinstance(record, dict):
                self.fail("line %d of vemo-cli's output is not a JSON object: %s" % (number, line))
            records.append(record)
        return records

    def json_array(self):
        """The objects of an output that is one JSON array."""
        try:
            records = json.loads(self.stdout)
        except ValueError as error:
            self.fail("vemo-cli's output is not JSON (%s)" % error)
        if not isinstance(records, list) or not all(isinstance(r, dict) for r in records):
            self.fail("vemo-cli's output is not an array of objects")
        return records

    def failure_message(self):
        """What vemo-cli's exit status means, and the last thing it said on standard error."""
        said = self.stderr.strip().splitlines()
        message = "vemo-cli exited with status %d (%s)" % (self.rc, exit_meaning(self.rc))
        return message + (": " + said[-1] if said else "")

    def fail(self, msg, **result):
        self.module.fail_json(
            msg=msg, rc=self.rc, cmd=self.cmd, stdout=self.stdout, stderr=self.stderr, **result
        )

    def fail_on_status(self, **result):
        self.fail(self.failure_message(), **result)

    def fail_naming(self, what, names, **result):
        """Fails the task naming the modules, or with vemo-cli's status when it named none."""
        self.fail("%s: %s" % (what, ", ".join(names) or self.failure_message()), **result)


def count_by(records, key):
    """How many records hold each value of key."""
    counts = {}
    for record in records:
        counts[record.get(key, "")] = counts.get(record.get(key, ""), 0) + 1
    return counts


def module_name(record):
    """A module as the results name it: MAC, and the interface it answered on."""
    interface = record.get("interface")
    return "%s on %s" % (record.get("mac"), interface) if interface else str(record.get("mac"))
