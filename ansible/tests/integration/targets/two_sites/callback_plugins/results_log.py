# Writes every task result of a run as one JSON line to $VEMO_RESULTS_LOG, for the tests to read
# beside the default output people read.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

from ansible.plugins.callback import CallbackBase

DOCUMENTATION = """
    name: results_log
    type: aggregate
    short_description: every task result as a JSON line
    description: Writes each host's result of each task to the file named by VEMO_RESULTS_LOG.
"""


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "aggregate"
    CALLBACK_NAME = "results_log"
    CALLBACK_NEEDS_ENABLED = True

    def _write(self, result, status):
        line = dict(
            task=result._task.get_name(),
            host=result._host.get_name(),
            status=status,
            result=result._result,
        )
        with open(os.environ["VEMO_RESULTS_LOG"], "a") as log:
            log.write(json.dumps(line, default=str) + "\n")

    def v2_runner_on_ok(self, result):
        self._write(result, "ok")

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._write(result, "failed")

    def v2_runner_on_skipped(self, result):
        self._write(result, "skipped")

    def v2_runner_on_unreachable(self, result):
        self._write(result, "unreachable")
