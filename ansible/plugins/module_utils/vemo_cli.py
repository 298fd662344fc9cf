# -*- coding: utf-8 -*-
# Runs vemo-cli for the modules of this collection and reads what it prints. Every rule about
# modules, plans and updates lives in vemo-cli; this file only starts it, reads its JSON and
# turns its exit status into Ansible's words.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

from ansible_collections.vemo.plant.plugins.module_utils.exit_status import (
    EXIT_FAILED,
    EXIT_OK,
    exit_meaning,
)

# The options every module of the collection takes.
COMMON_ARGUMENT_SPEC = dict(
    executable=dict(type="str", default="vemo-cli"),
)

# The options of a module that scans for its modules before it acts (doc fragment scan_scope);
# the defaults are vemo-cli's own, held against its help by the suite.
SCAN_SCOPE_ARGUMENT_SPEC = dict(
    seconds=dict(type="int", default=10),
    interface=dict(type="str"),
)


def executable_problem(path):
    """Why the file at path cannot be run, or None."""
    if not os.path.lexists(path):
        return "it does not exist"
    if not os.path.exists(path):
        return "it is a link to %s, which does not exist" % os.path.realpath(path)
    if os.path.isdir(path):
        return "it is a directory"
    if not os.access(path, os.X_OK):
        return "it is not executable by this user"
    return None


def resolve_executable(module):
    """The vemo-cli to run: a path as given, or a name looked up on PATH."""
    executable = module.params["executable"]
    if os.sep in executable:
        problem = executable_problem(executable)
        if problem:
            module.fail_json(msg="executable %s cannot be run: %s" % (executable, problem))
        return executable
    found = module.get_bin_path(executable)
    if found is None:
        module.fail_json(
            msg="executable %s cannot be run: it is not on the PATH of the site PC (%s)"
            % (executable, os.environ.get("PATH", ""))
        )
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
    mode. The run and its lines; the module ends the task with the run's finish()."""
    arguments = command + ["--json"]
    if module.check_mode:
        arguments.append("--check")
    run = VemoCliRun(module, arguments + cli_options(module, option_names))
    return run, run.json_lines()


class VemoCliRun(object):
    """One finished run of vemo-cli: its command, exit status and output."""

    def __init__(self, module, arguments):
        self.module = module
        self.cmd = [resolve_executable(module)] + arguments
        try:
            # LC_ALL=C.UTF-8 keeps vemo-cli's texts in UTF-8 whatever the site PC's locale.
            self.rc, self.stdout, self.stderr = module.run_command(
                self.cmd, environ_update={"LC_ALL": "C.UTF-8"}, handle_exceptions=False
            )
        except OSError as error:
            module.fail_json(
                msg="executable %s cannot be run: %s" % (self.cmd[0], error.strerror),
                cmd=self.cmd,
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
                    "line %d of vemo-cli's output is not JSON (%s): %s; %s"
                    % (number, error, line, self.failure_message())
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
            self.fail("vemo-cli's output is not JSON (%s); %s" % (error, self.failure_message()))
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

    def finish(self, what, names, expected_rc, result):
        """Ends the task of a per-module command, its lines in result["modules"]: failed when
        the status is not 0 or 1, when no module was named (a vemo-cli that printed nothing
        has not done the job), naming the modules that are not done, and also when the status
        is not the one the lines call for (expected_rc), since then one of the two was lost
        on the way and neither can be trusted alone."""
        disagree = self.rc != expected_rc
        if self.rc not in (EXIT_OK, EXIT_FAILED):
            self.fail_on_status(**result)
        if not result["modules"]:
            self.fail("vemo-cli named no module; " + self.failure_message(), **result)
        if names:
            said = " (yet %s)" % self.failure_message() if disagree else ""
            self.fail("%s: %s%s" % (what, ", ".join(names), said), **result)
        if disagree:
            self.fail(
                "vemo-cli's lines call for exit status %d, yet %s"
                % (expected_rc, self.failure_message()),
                **result
            )
        self.module.exit_json(**result)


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
