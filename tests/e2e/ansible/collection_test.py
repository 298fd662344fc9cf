#!/usr/bin/python3
"""The collection as its users get it: built and installed by ansible-galaxy, each module's
documentation read by ansible-doc and held against the argument_spec the module really checks,
and ansible-lint passing on the collection and its example.

Usage: collection_test.py COLLECTION_DIR PROJECT_VERSION
"""

import json
import os
import subprocess
import sys
import tempfile

from ansible_run import Failures, ansible_environment, install_collection

MODULES = ("scan", "apply", "firmware")


def argument_spec_of(collections, name):
    """The argument_spec and check-mode flag the module hands to AnsibleModule, read by running
    its main() with AnsibleModule replaced."""
    probe = r"""
import json, sys
sys.path.insert(0, sys.argv[1])
import ansible.module_utils.basic as basic
class Caught(Exception):
    pass
class Recorder:
    def __init__(self, argument_spec, supports_check_mode=False, **other):
        raise Caught(json.dumps({"arguments": argument_spec, "check_mode": supports_check_mode}))
basic.AnsibleModule = Recorder
import importlib
module = importlib.import_module("ansible_collections.vemo.plant.plugins.modules." + sys.argv[2])
module.AnsibleModule = Recorder
try:
    module.main()
except Caught as caught:
    print(caught.args[0])
"""
    out = subprocess.run(
        ["/usr/bin/python3", "-c", probe, collections, name],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    return json.loads(out)


def check_documentation(failures, env, collections):
    docs = json.loads(
        subprocess.run(
            ["ansible-doc", "--json"] + ["vemo.plant." + m for m in MODULES],
            env=env,
            capture_output=True,
            text=True,
            check=True,
        ).stdout
    )
    for name in MODULES:
        entry = docs.get("vemo.plant." + name)
        if entry is None:
            failures.add("ansible-doc does not show vemo.plant.%s" % name)
            continue
        doc = entry["doc"]
        for part in ("examples", "return"):
            failures.check(entry.get(part), "vemo.plant.%s has no %s" % (name, part.upper()))
        failures.check(doc.get("short_description"), "vemo.plant.%s: no short description" % name)
        probed = argument_spec_of(collections, name)
        arguments, documented = probed["arguments"], doc.get("options", {})
        failures.check(
            set(arguments) == set(documented),
            "vemo.plant.%s: options %s checked, %s documented"
            % (name, sorted(arguments), sorted(documented)),
        )
        for option in set(arguments) & set(documented):
            for key, fallback in (("type", "str"), ("default", None), ("required", False)):
                checked = arguments[option].get(key, fallback)
                shown = documented[option].get(key, fallback)
                failures.check(
                    checked == shown,
                    "vemo.plant.%s option %s: %s %r checked, %r documented"
                    % (name, option, key, checked, shown),
                )
        support = doc.get("attributes", {}).get("check_mode", {}).get("support")
        failures.check(
            (support != "none") == probed["check_mode"],
            "vemo.plant.%s: check mode documented as %s, module says %s"
            % (name, support, probed["check_mode"]),
        )


def main():
    source, version = sys.argv[1], sys.argv[2]
    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="vemo-ansible-") as scratch:
        collections = install_collection(source, scratch, version, failures)
        env = ansible_environment(scratch, collections)
        check_documentation(failures, env, collections)
        # ansible-lint installs the collection it is run in into its cache: the scratch one.
        lint = subprocess.run(
            ["ansible-lint", "--nocolor"],
            cwd=source,
            env=dict(env, XDG_CACHE_HOME=os.path.join(scratch, "cache")),
            capture_output=True,
            text=True,
        )
        failures.check(
            lint.returncode == 0, "ansible-lint failed:\n%s%s" % (lint.stdout, lint.stderr)
        )
    return failures.finish("collection")


if __name__ == "__main__":
    sys.exit(main())
