#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: firmware
short_description: Update the firmware of the site's modules from an image on the site PC
version_added: "2.0.0"
description:
  - Runs C(vemo-cli update --image IMAGE --all --json) on the site PC. A scan finds the modules,
    the PC's firmware service hands out the image, and each module of the image's model is told
    to fetch it; the task ends when every module's outcome is known.
  - A module that fetched the whole image is C(updated) only once it answers again reporting the
    image's version (vemo-cli scans for it after its restart); one back on another version is
    C(failed), one not heard within C(confirm_timeout) C(unconfirmed).
  - Modules of another model than the image's are left alone (C(not-applicable)).
  - In check mode runs the same with C(--check), which sends nothing and starts no service,
    and returns each module with the result C(would-update) or C(not-applicable).
  - Every update is a campaign that vemo-cli journals in its history; one that did not finish
    (its vemo-cli paused by a first SIGINT or SIGTERM, stopped by a canary or C(max_fail), or
    killed) is continued with C(resume).
options:
  image:
    description:
      - The firmware image (C(*.bin)) on the site PC.
      - Required unless C(resume); with it, a moved file of the campaign's image (the same
        SHA-256, else nothing is sent and the task fails with status 3).
    type: path
  resume:
    description:
      - Continue a campaign that did not finish (vemo-cli's C(--resume)), the one C(campaign)
        names or else the last unfinished one of the user the task runs as. Modules that already
        report the image's version count as C(updated) without being told; the rest are told
        as the campaign would have told them.
      - The campaign keeps its own image and options, so no option of a new campaign may be
        given beside it (only C(image), C(campaign), C(confirm_timeout) and C(executable)); in
        check mode the task is skipped, since vemo-cli cannot check a resume.
    type: bool
    default: false
  campaign:
    description:
      - With C(resume), the id of the campaign to continue (C(vemo-cli campaigns) lists them;
        a finished task returns its own as C(campaign)).
    type: int
  max_parallel:
    description:
      - At most this many modules fetch at once; the next is told as one ends
        (vemo-cli's C(--max-parallel)).
    type: int
  max_fail:
    description:
      - Stop telling new modules once this many failed or timed out, a count (C(3)) or a share of
        the modules (C(10%)); the untold are C(skipped) (vemo-cli's C(--max-fail)).
    type: str
  retry:
    description:
      - Tell failed and timed-out modules again up to this many times (vemo-cli's C(--retry)).
    type: int
  canary:
    description:
      - Tell this many modules first (taken from each interface in turn) and the rest only once
        every one of them is updated; if one is not, nobody else is told (the rest
        C(skipped), the task fails) (vemo-cli's C(--canary)). C(max_fail) counts from them on.
    type: int
  hold:
    description:
      - With C(canary), wait this many seconds more after the canary is updated
        (vemo-cli's C(--hold)).
    type: int
  reinstall:
    description:
      - Also update modules that already report the image's version (vemo-cli's C(--reinstall));
        without it they are C(current) and not told.
    type: bool
    default: false
  allow_downgrade:
    description:
      - Also update modules that report a newer version than the image's
        (vemo-cli's C(--allow-downgrade)); without it they are C(newer) and not told.
    type: bool
    default: false
  serve_unlisted:
    description:
      - Also answer firmware requests from addresses that no module of the scan reported, for
        modules that fetch from another address than the one they report
        (vemo-cli's C(--serve-unlisted)). Off, only the targets are served.
    type: bool
    default: false
  expect_sha256:
    description:
      - The image's SHA-256 in hex; any other file is refused and nothing is sent
        (vemo-cli's C(--expect-sha256)).
    type: str
  timeout:
    description:
      - Give up after this many seconds (vemo-cli's C(--timeout), whose default is also 300).
    type: int
    default: 300
  confirm_timeout:
    description:
      - How long a module may take to answer again after its fetch before it is
        C(unconfirmed), in seconds (vemo-cli's C(--confirm-timeout)). Not given, vemo-cli waits
        120 seconds, and a resumed campaign the time it was started with.
    type: int
  no_confirm:
    description:
      - Do not wait for the modules to answer again; one that fetched the whole image is
        C(fetched), and counts as done (vemo-cli's C(--no-confirm)).
    type: bool
    default: false
  stall_timeout:
    description:
      - A module that asks nothing for this many seconds has timed out (vemo-cli's
        C(--stall-timeout), whose default is also 30); one told that never asks times out
        after 60.
    type: int
    default: 30
extends_documentation_fragment:
  - vemo.plant.vemo_cli
  - vemo.plant.scan_scope
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
    details: Runs C(vemo-cli update --check), which sends nothing and starts no service.
  diff_mode:
    support: none
  platform:
    platforms: posix
notes:
  - C(changed) is true only when a module was updated (in check mode, when one would be).
  - The task fails, naming the modules, when a module failed, timed out, was unconfirmed or
    was skipped (vemo-cli's exit status 1), and also when the image cannot be used or does not match C(expect_sha256) (status 3),
    no module to update was found (status 4), on invalid options (status 2), when the firmware
    service cannot get its port (status 5), and on any other status, with vemo-cli's message;
    C(modules), C(summary) and C(failed_modules) are returned on failure too.
  - It fails when vemo-cli names no module, and when its exit status is not the one its lines
    call for, 1 when a module is not done and else 0, since a wrapper that lost one of the two
    must not pass for success.
  - A paused campaign (a first SIGINT or SIGTERM to vemo-cli) leaves the untold modules
    C(skipped) and exits 1, so the task fails naming them; C(resume) goes on.
  - With C(serial) and C(max_fail_percentage) in the play, a site whose update fails stops the
    roll before the next site is told.
author:
  - vemo developers (@vemo)
"""

EXAMPLES = r"""
- name: Update every module, eight at a time, stopping after two failures, each retried once
  vemo.plant.firmware:
    image: /var/lib/vemo/VM100-2.1.0.bin
    expect_sha256: "{{ image_sha256 }}"
    max_parallel: 8
    max_fail: 2
    retry: 1
  register: update

- name: Name the modules that were updated
  ansible.builtin.debug:
    msg: "{{ update.modules | selectattr('result', 'eq', 'updated') | map(attribute='mac') | list }}"
"""

RETURN = r"""
modules:
  description: Each module's outcome, as vemo-cli reports it, in the order the outcomes became known.
  returned: when vemo-cli ran the update, on failure too
  type: list
  elements: dict
  contains:
    interface:
      description: The PC's interface the module answered on.
      type: str
      sample: lan1
    ifIndex:
      description: Index of that interface.
      type: int
    mac:
      description: The module's MAC address.
      type: str
      sample: "02:00:01:00:00:01"
    ip:
      description: The address the module reported.
      type: str
    model:
      description: The module's model.
      type: str
    version:
      description: The firmware version the module reported before the update.
      type: str
      sample: 2.0.0
    result:
      description:
        - C(updated) (back on the image's version), C(failed) (the fetch failed, or the module
          came back on another version), C(timeout), C(unconfirmed) (fetched whole, not heard
          again), C(fetched) (fetched whole, with C(no_confirm)), C(interrupted); or, for a
          module not told,
          C(not-applicable) (another model), C(current) (already the image's version),
          C(newer) (a newer version than the image's) or C(skipped) (not told once C(max_fail)
          was reached).
        - In check mode C(would-update) or why it would not be told, and no C(percent),
          C(seconds) or C(attempts).
      type: str
      sample: updated
    percent:
      description: How much of the image the module fetched.
      type: int
    seconds:
      description: How long the module's update took.
      type: float
    attempts:
      description: How many times the module was told (more than once with C(retry)), over
        every run of its campaign.
      type: int
    version_after:
      description: The version the module reported after the update; null with C(no_confirm)
        or when it was not heard again.
      type: str
      sample: 2.1.0
campaign:
  description: The id of the campaign vemo-cli ran, for C(resume) and C(vemo-cli history --campaign).
  returned: when vemo-cli named it
  type: int
  sample: 12
summary:
  description: How many modules had each result.
  returned: when vemo-cli ran the update, on failure too
  type: dict
  sample: {"updated": 12, "not-applicable": 1}
failed_modules:
  description:
    - The modules that are not done, by name, counted as vemo-cli counts them; every module it
      told that did not end C(updated) or C(fetched) (C(failed), C(timeout), C(unconfirmed),
      C(skipped), C(interrupted)),
      in check mode every module with another result than C(would-update) or a reason not to be
      told.
  returned: when vemo-cli ran the update, on failure too
  type: list
  elements: str
  sample: ["02:00:01:00:00:07 on lan1"]
"""

import re

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vemo.plant.plugins.module_utils.vemo_cli import (
    COMMON_ARGUMENT_SPEC,
    SCAN_SCOPE_ARGUMENT_SPEC,
    count_by,
    run_per_module,
)
from ansible_collections.vemo.plant.plugins.module_utils.update_records import (
    expected_status,
    is_changed,
    not_done_names,
)

# vemo-cli update's first line on standard error names its campaign.
CAMPAIGN_LINE = re.compile(r"^campaign (\d+): image SHA-256", re.MULTILINE)


# What a new campaign is given; a resumed one keeps its own.
_CAMPAIGN_OPTIONS = ("max_parallel", "max_fail", "retry", "canary", "hold", "reinstall",
                     "allow_downgrade", "serve_unlisted", "expect_sha256", "timeout",
                     "stall_timeout", "no_confirm", "seconds", "interface")


def update_command(module, argument_spec):
    """vemo-cli's arguments before --json, and the options to pass on."""
    params = module.params
    if not params["resume"]:
        if params["campaign"] is not None:
            module.fail_json(msg="campaign names the campaign to resume: it goes with resume")
        return ["update", "--image", params["image"], "--all"], list(_CAMPAIGN_OPTIONS) + [
            "confirm_timeout"
        ]
    given = [name for name in _CAMPAIGN_OPTIONS
             if params[name] != argument_spec[name].get("default")]
    if given:
        module.fail_json(msg="a resumed campaign keeps its own options: %s cannot be given "
                         "with resume" % ", ".join(given))
    if module.check_mode:
        module.exit_json(changed=False, skipped=True,
                         msg="vemo-cli cannot check a resumed campaign; nothing was run")
    command = ["update", "--resume"]
    if params["campaign"] is not None:
        command.append(str(params["campaign"]))
    if params["image"] is not None:
        command += ["--image", params["image"]]
    return command, ["confirm_timeout"]


def main():
    argument_spec = dict(
        image=dict(type="path"),
        resume=dict(type="bool", default=False),
        campaign=dict(type="int"),
        max_parallel=dict(type="int"),
        max_fail=dict(type="str"),
        retry=dict(type="int"),
        canary=dict(type="int"),
        hold=dict(type="int"),
        reinstall=dict(type="bool", default=False),
        allow_downgrade=dict(type="bool", default=False),
        serve_unlisted=dict(type="bool", default=False),
        expect_sha256=dict(type="str"),
        timeout=dict(type="int", default=300),
        stall_timeout=dict(type="int", default=30),
        confirm_timeout=dict(type="int"),
        no_confirm=dict(type="bool", default=False),
        **dict(SCAN_SCOPE_ARGUMENT_SPEC, **COMMON_ARGUMENT_SPEC)
    )
    module = AnsibleModule(
        argument_spec=argument_spec,
        supports_check_mode=True,
        required_if=[("resume", False, ("image",))],
    )
    command, options = update_command(module, argument_spec)
    run, records = run_per_module(module, command, options)
    check_mode = module.check_mode
    result = dict(
        changed=any(is_changed(r, check_mode) for r in records),
        modules=records,
        summary=count_by(records, "result"),
        failed_modules=not_done_names(records, check_mode),
    )
    campaign = CAMPAIGN_LINE.search(run.stderr)
    if campaign:
        result["campaign"] = int(campaign.group(1))
    run.finish(
        "not every module was updated",
        result["failed_modules"],
        expected_status(records, check_mode),
        result,
    )


if __name__ == "__main__":
    main()
