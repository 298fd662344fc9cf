# -*- coding: utf-8 -*-
# What every module of the collection documents alike: the vemo-cli it runs.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  executable:
    description:
      - The vemo-cli to run on the site PC, a path or a name looked up on C(PATH).
    type: str
    default: vemo-cli
"""
