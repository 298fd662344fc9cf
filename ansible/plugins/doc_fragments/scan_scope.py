# -*- coding: utf-8 -*-
# The options of a module that finds its modules by a scan before it acts on them.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  seconds:
    description:
      - Length of the scan cycle that finds the modules before anything is sent, in one-second
        ticks (vemo-cli's C(--seconds), whose default is also 10).
    type: int
    default: 10
  interface:
    description:
      - Scan and send only on the interface with this name (vemo-cli's C(--interface)).
    type: str
"""
