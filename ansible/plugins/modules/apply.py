#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: apply
short_description: Bring the site's modules to the state its plant file plans
version_added: "2.0.0"
description:
  - Runs C(vemo-cli apply FILE --json) on the site PC. The plant file (the CSV that
    C(vemo-cli scan --csv) and the window's list export write, edited anywhere) is checked, then
    the set-network command goes only to the modules that differ from it, each through its own
    link, and a scan verifies that each shows its planned state.
  - A plant file that is invalid or plans something unsound (one MAC twice, two modules on one
    static address, a network or broadcast address, a mask that is not contiguous, a name that
    modules refuse) fails the task before anything is sent.
  - Modules found on the network but not in the file are left alone.
  - In check mode runs C(vemo-cli apply FILE --check --json), which sends nothing and tells what
    apply would change.
  - In diff mode shows each module's fields before and after.
options:
  path:
    description:
      - The plant file on the site PC.
    type: path
    required: true
  timeout:
    description:
      - Seconds to wait for the changed modules to show their planned state (vemo-cli's
        C(--timeout), whose default is also 30).
    type: int
    default: 30
extends_documentation_fragment:
  - vemo.plant.vemo_cli
  - vemo.plant.scan_scope
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
    details: Runs C(vemo-cli apply --check), which sends nothing.
  diff_mode:
    support: full
    details: Each changed module's fields before and after, also in check mode.
  platform:
    platforms: posix
notes:
  - C(changed) is true only when a module was changed (in check mode, when one would be).
  - The task fails, naming the modules, when a listed module is missing or did not reach its
    planned state (vemo-cli's exit status 1); in check mode when a listed module is missing.
  - It also fails on an invalid file or unsound plan (status 2), when no module answers
    (status 4), and on any other status, with vemo-cli's message.
  - It fails when vemo-cli names no module, and when its exit status is not the one its lines
    call for, 1 for a failed or missing module (in check mode also for a pending change) and
    else 0, since a wrapper that lost one of the two must not pass for success.
  - A second apply of the same file sends nothing and reports no change.
author:
  - vemo developers (@vemo)
"""

EXAMPLES = r"""
# Copied in check mode too, so that the check below reads the file it would apply.
- name: Copy the site's plant file to its PC
  ansible.builtin.copy:
    src: "plants/{{ inventory_hostname }}.csv"
    dest: /var/lib/vemo/plant.csv
    mode: "0644"
  check_mode: false

- name: Apply it, waiting up to a minute for the modules to show it
  vemo.plant.apply:
    path: /var/lib/vemo/plant.csv
    timeout: 60
  register: plant

- name: Name the modules that were changed
  ansible.builtin.debug:
    msg: "{{ plant.modules | selectattr('changed') | map(attribute='mac') | list }}"
"""

RETURN = r"""
modules:
  description: One entry per module of the plan, as vemo-cli reports it.
  returned: when vemo-cli ran the plan, on failure too
  type: list
  elements: dict
  contains:
    mac:
      description: The module's MAC address.
      type: str
      sample: "02:00:01:00:00:01"
    interface:
      description: The PC's interface the module answered on (empty for a missing module).
      type: str
      sample: lan1
    action:
      description:
        - What apply did; C(unchanged), C(changed), C(failed) (not seen in its planned state),
          C(missing) (in the file, not found) or C(unlisted) (found, not in the file).
        - In check mode what it would do, in the same words; C(unchanged), C(changed) (where
          C(vemo-cli apply --check) says C(change)), C(missing) or C(unlisted).
      type: str
      sample: changed
    changes:
      description: The fields that differ from the plan, each with its old and new value.
      type: raw
    changed:
      description: Whether the module was (in check mode, would be) changed.
      type: bool
    msg:
      description: vemo-cli's words about this module.
      type: str
summary:
  description: How many modules got each action.
  returned: when vemo-cli ran the plan, on failure too
  type: dict
  sample: {"changed": 2, "unchanged": 10, "unlisted": 1}
failed_modules:
  description: The modules that are missing or did not reach their planned state, by name.
  returned: when vemo-cli ran the plan, on failure too
  type: list
  elements: str
  sample: ["02:00:01:00:00:07 on lan1"]
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vemo.plant.plugins.module_utils.vemo_cli import (
    COMMON_ARGUMENT_SPEC,
    SCAN_SCOPE_ARGUMENT_SPEC,
    count_by,
    run_per_module,
)
from ansible_collections.vemo.plant.plugins.module_utils.plan_records import (
    expected_status,
    failed_names,
    in_ansible_words,
    module_diffs,
)


def main():
    argument_spec = dict(
        path=dict(type="path", required=True),
        timeout=dict(type="int", default=30),
        **dict(SCAN_SCOPE_ARGUMENT_SPEC, **COMMON_ARGUMENT_SPEC)
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    run, lines = run_per_module(
        module, ["apply", module.params["path"]], ["timeout", "seconds", "interface"]
    )
    records = in_ansible_words(lines, module.check_mode)
    result = dict(
        changed=any(r.get("changed") for r in records),
        modules=records,
        summary=count_by(records, "action"),
        failed_modules=failed_names(records),
    )
    if module._diff:
        result["diff"] = module_diffs(records)
    run.finish(
        "not every module of the plan matches it",
        result["failed_modules"],
        expected_status(records, module.check_mode),
        result,
    )


if __name__ == "__main__":
    main()
