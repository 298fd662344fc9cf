#!/usr/bin/python3
"""The collection as its users get it: built and installed by ansible-galaxy, each module's
documentation read by ansible-doc and held against the argument_spec the module really checks,
its defaults and exit table held against vemo-cli's own, galaxy.yml naming no placeholder
address, the old name vemo.plant.scan still running, and ansible-lint passing on the
collection and its example.

Usage: collection_test.py COLLECTION_DIR PROJECT_VERSION SOURCE_DIR
"""

import json
import os
import re
import subprocess
import sys
import tempfile

import yaml

from ansible_run import Failures, ansible_environment, install_collection

MODULES = ("scan_info", "apply", "firmware")

# Options whose default is vemo-cli's: the module, the option, and the source of the vemo-cli
# command whose help names that default.
VEMO_CLI_DEFAULTS = [
    ("scan_info", "seconds", "cmd_scan.cpp", "--seconds"),
    ("apply", "seconds", "cmd_scan.cpp", "--seconds"),
    ("apply", "timeout", "cmd_apply.cpp", "--timeout"),
    ("firmware", "seconds", "cmd_update.cpp", "--seconds"),
    ("firmware", "timeout", "cmd_update.cpp", "--timeout"),
    ("firmware", "stall_timeout", "cmd_update.cpp", "--stall-timeout"),
]

# Addresses reserved for examples and tests (RFC 2606, RFC 6761).
PLACEHOLDER_ADDRESS = re.compile(
    r"example\.(org|com|net)|\.(example|test|invalid|localhost)\b|@localhost", re.IGNORECASE
)

# A vemo-cli whose scan finds one module.
ONE_MODULE_CLI = """#!/bin/sh
echo '[{"interface": "lan1", "mac": "02:00:01:00:00:01", "name": "A"}]'
"""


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
    """Each module's documented options against its argument_spec; the options by module."""
    docs_by_module = {}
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
        attributes = doc.get("attributes", {})
        for attribute in ("check_mode", "diff_mode"):
            failures.check(
                attributes.get(attribute, {}).get("support") in ("full", "partial", "none"),
                "vemo.plant.%s: attributes do not say whether it supports %s" % (name, attribute),
            )
        support = attributes.get("check_mode", {}).get("support")
        failures.check(
            (support != "none") == probed["check_mode"],
            "vemo.plant.%s: check mode documented as %s, module says %s"
            % (name, support, probed["check_mode"]),
        )
        docs_by_module[name] = documented
    return docs_by_module


def check_defaults_are_vemo_clis(failures, documented, source_dir):
    """Each default the modules pass on is the one vemo-cli's help names."""
    for module, option, source, flag in VEMO_CLI_DEFAULTS:
        with open(os.path.join(source_dir, "tools/cli", source), encoding="utf-8") as code:
            help_line = re.search(r'"%s [A-Z]\s[^"]*default (\d+)' % flag, code.read())
        default = documented.get(module, {}).get(option, {}).get("default")
        failures.check(
            help_line is not None and default == int(help_line.group(1)),
            "vemo.plant.%s %s: default %r, vemo-cli's %s help says %s"
            % (module, option, default, flag, help_line and help_line.group(1)),
        )


def check_exit_table(failures, collections, source_dir):
    """The collection's exit table is vemo-cli's: every name, number and meaning."""
    with open(os.path.join(source_dir, "tools/cli/command.h"), encoding="utf-8") as header:
        cli = {
            re.sub(r"(?<!^)([A-Z])", r"_\1", name).upper(): (int(number), meaning.strip())
            for name, number, meaning in re.findall(
                r"constexpr int kExit(\w+) = (\d+);(?:\s*// (.*))?", header.read()
            )
        }
    probe = (
        "import json, sys; sys.path.insert(0, sys.argv[1]);"
        "from ansible_collections.vemo.plant.plugins.module_utils import exit_status as e;"
        "print(json.dumps({'names': {n: getattr(e, n) for n in dir(e) if n.startswith('EXIT_')},"
        " 'meanings': e.MEANINGS}))"
    )
    table = json.loads(
        subprocess.run(["/usr/bin/python3", "-c", probe, collections], capture_output=True,
                       text=True, check=True).stdout
    )
    collection = {
        "EXIT_" + name: (number, table["meanings"].get(str(number), ""))
        for name, number in ((n[len("EXIT_"):], v) for n, v in table["names"].items())
    }
    failures.check(len(cli) >= 6, "no exit statuses found in tools/cli/command.h: %s" % cli)
    failures.check(
        {"EXIT_" + k: v for k, v in cli.items()} == collection,
        "vemo-cli's exit table %s, the collection's %s" % (sorted(cli.items()), sorted(collection.items())),
    )


def check_galaxy_file(failures, source):
    with open(os.path.join(source, "galaxy.yml"), encoding="utf-8") as galaxy:
        values = yaml.safe_load(galaxy)

    def strings(value):
        if isinstance(value, dict):
            return [s for v in value.values() for s in strings(v)]
        if isinstance(value, list):
            return [s for v in value for s in strings(v)]
        return [value] if isinstance(value, str) else []

    for text in strings(values):
        failures.check(
            not PLACEHOLDER_ADDRESS.search(text), "galaxy.yml names a placeholder address: " + text
        )


def check_old_scan_name(failures, env, scratch):
    """vemo.plant.scan, the name playbooks used before scan_info, still runs and warns."""
    fake = os.path.join(scratch, "one-module-cli")
    with open(fake, "w") as out:
        out.write(ONE_MODULE_CLI)
    os.chmod(fake, 0o755)
    playbook = os.path.join(scratch, "old-name.yml")
    with open(playbook, "w") as out:
        yaml.safe_dump(
            [{"hosts": "localhost", "gather_facts": False,
              "tasks": [{"vemo.plant.scan": {"executable": fake, "seconds": 1}, "register": "seen"},
                        {"ansible.builtin.assert": {"that": ["seen.count == 1"]}}]}],
            out,
        )
    done = subprocess.run(
        ["ansible-playbook", "-c", "local", "-i", "localhost,", playbook,
         "-e", "ansible_python_interpreter=/usr/bin/python3"],
        env=env, capture_output=True, text=True,
    )
    output = done.stdout + done.stderr
    failures.check(done.returncode == 0, "a playbook calling vemo.plant.scan failed:\n" + output)
    failures.check(
        "vemo.plant.scan has been deprecated" in output and "scan_info" in output,
        "vemo.plant.scan runs without saying it is deprecated:\n" + output,
    )


def main():
    source, version, source_dir = sys.argv[1:4]
    failures = Failures()
    check_galaxy_file(failures, source)
    with tempfile.TemporaryDirectory(prefix="vemo-ansible-") as scratch:
        collections = install_collection(source, scratch, version, failures)
        env = ansible_environment(scratch, collections)
        documented = check_documentation(failures, env, collections)
        check_defaults_are_vemo_clis(failures, documented, source_dir)
        check_exit_table(failures, collections, source_dir)
        check_old_scan_name(failures, env, scratch)
        # ansible-lint installs the collection it is run in into its cache: the scratch one.
        # On ansible-core 2.14 its module lookup searches the parent of the collections path
        # it is given, so it is given the ansible_collections folder itself.
        lint = subprocess.run(
            ["ansible-lint", "--nocolor"],
            cwd=source,
            env=dict(env, XDG_CACHE_HOME=os.path.join(scratch, "cache"),
                     ANSIBLE_COLLECTIONS_PATH=os.path.join(collections, "ansible_collections")),
            capture_output=True,
            text=True,
        )
        said = lint.stdout + lint.stderr
        failures.check(
            lint.returncode == 0 and "WARNING" not in said, "ansible-lint failed or warned:\n" + said
        )
    return failures.finish("collection")


if __name__ == "__main__":
    sys.exit(main())
