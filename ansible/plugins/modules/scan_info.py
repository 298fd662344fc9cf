#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: scan_info
short_description: Gather the modules that answer a scan on the site PC
version_added: "2.0.0"
description:
  - Runs C(vemo-cli scan --json) on the site PC for one scan cycle and returns every module that
    answered, as facts and as the result.
  - A module that answers on two interfaces of the PC is listed once for each.
  - Nothing is changed; the module runs the same in check mode.
  - This module was called C(vemo.plant.scan) before; that name still runs it, with a
    deprecation warning, and goes away in 3.0.0.
options:
  seconds:
    description:
      - Length of the scan cycle in one-second ticks (vemo-cli's C(--seconds), 1 to 3600, whose
        default is also 10).
    type: int
    default: 10
  interface:
    description:
      - Scan only on the interface with this name (vemo-cli's C(--interface)).
      - Without it every IPv4 interface of the site PC is scanned.
    type: str
  allow_empty:
    description:
      - When no module answers, return an empty list instead of failing.
      - By default a site where no module answers fails, since that is most often a link down.
    type: bool
    default: false
extends_documentation_fragment:
  - vemo.plant.vemo_cli
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
    details: A scan changes nothing, so it runs in check mode as it does otherwise.
  diff_mode:
    support: none
  platform:
    platforms: posix
notes:
  - Runs on the site PC, which must sit on the modules' network; vemo-cli's exit status 0 is
    success, 4 (no module answered) fails unless C(allow_empty), any other status fails with
    vemo-cli's message.
author:
  - vemo developers (@vemo)
"""

EXAMPLES = r"""
- name: Scan the site's network for three seconds
  vemo.plant.scan_info:
    seconds: 3
  register: site_scan

- name: Show how many modules answered
  ansible.builtin.debug:
    msg: "{{ site_scan.count }} modules on {{ site_scan.interfaces | join(', ') }}"

- name: Scan one interface with a vemo-cli outside PATH, an empty site being no failure
  vemo.plant.scan_info:
    interface: eth1
    executable: /opt/vemo/bin/vemo-cli
    allow_empty: true
"""

RETURN = r"""
modules:
  description: Every module that answered, one entry per module and interface, in the order heard.
  returned: success
  type: list
  elements: dict
  contains:
    interface:
      description: Name of the PC's interface the module answered on.
      type: str
      sample: lan1
    ifIndex:
      description: Index of that interface.
      type: int
      sample: 3
    mac:
      description: The module's MAC address.
      type: str
      sample: "02:00:01:00:00:01"
    name:
      description: The module's name.
      type: str
      sample: Press_07
    model:
      description: The module's model.
      type: str
      sample: VM100
    version:
      description: The firmware version the module reports.
      type: str
      sample: 2.1.0
    ip:
      description: The module's IPv4 address.
      type: str
      sample: 192.168.1.200
    mask:
      description: The module's subnet mask.
      type: str
      sample: 255.255.255.0
    gateway:
      description: The module's gateway.
      type: str
      sample: 192.168.1.1
    ipMode:
      description: The address mode as the module reports it (0 DHCP, 1 static, or another number the module reports).
      type: int
      sample: 0
count:
  description: How many different modules (MAC addresses) answered.
  returned: success
  type: int
  sample: 12
interfaces:
  description: The interfaces on which modules answered, sorted.
  returned: success
  type: list
  elements: str
  sample: [lan1, lan2]
ansible_facts:
  description: Facts set for the site.
  returned: success
  type: dict
  contains:
    vemo_modules:
      description: The same list as C(modules).
      type: list
      elements: dict
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vemo.plant.plugins.module_utils.exit_status import (
    EXIT_NOTHING_FOUND,
    EXIT_OK,
)
from ansible_collections.vemo.plant.plugins.module_utils.vemo_cli import (
    COMMON_ARGUMENT_SPEC,
    VemoCliRun,
    cli_options,
)


def main():
    argument_spec = dict(
        seconds=dict(type="int", default=10),
        interface=dict(type="str"),
        allow_empty=dict(type="bool", default=False),
        **COMMON_ARGUMENT_SPEC
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    run = VemoCliRun(
        module, ["scan", "--json", "--quiet"] + cli_options(module, ["seconds", "interface"])
    )
    if run.rc == EXIT_NOTHING_FOUND and module.params["allow_empty"]:
        modules = []
    elif run.rc == EXIT_OK:
        modules = run.json_array()
    else:
        run.fail_on_status()
    module.exit_json(
        changed=False,
        modules=modules,
        count=len(set(m.get("mac") for m in modules)),
        interfaces=sorted(set(m.get("interface") for m in modules)),
        ansible_facts=dict(vemo_modules=modules),
    )


if __name__ == "__main__":
    main()
