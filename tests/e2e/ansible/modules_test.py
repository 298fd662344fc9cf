#!/usr/bin/python3
"""Each module of the installed collection run the way Ansible runs it (its arguments as a JSON
file), over a stand-in vemo-cli that records its command line and answers with given lines and
exit status: what each module asks of vemo-cli, and how it turns every exit status and line into
changed, failed and its results.

Usage: modules_test.py COLLECTION_DIR PROJECT_VERSION
"""

import json
import os
import subprocess
import sys
import tempfile

from ansible_run import Failures, install_collection

# A vemo-cli that writes its arguments to $FAKE_ARGS and answers with $FAKE_OUT, $FAKE_ERR and
# exit status $FAKE_RC.
FAKE_VEMO_CLI = """#!/bin/sh
printf '%s\\n' "$@" > "$FAKE_ARGS"
printf '%s' "$FAKE_OUT"
printf '%s' "$FAKE_ERR" >&2
exit "$FAKE_RC"
"""

A = '{"interface": "lan1", "ifIndex": 2, "mac": "02:00:01:00:00:01", "name": "A", "model": "VM100", "version": "1.0.0", "ip": "10.0.0.2", "mask": "255.255.255.0", "gateway": "10.0.0.1", "ipMode": 1}'
A_ON_LAN2 = A.replace('"lan1", "ifIndex": 2', '"lan2", "ifIndex": 3')
B = A.replace("00:00:01", "00:00:02").replace('"A"', '"B"')


def plan_line(mac, action, changed, changes=None, msg=""):
    return json.dumps(
        dict(mac=mac, interface="lan1", action=action, changes=changes or {}, changed=changed, msg=msg)
    )


RENAMED = plan_line("02:00:01:00:00:01", "changed", True, {"name": {"old": "A", "new": "Press_01"}})
PENDING = plan_line("02:00:01:00:00:01", "change", True, {"name": {"old": "A", "new": "Press_01"}})
SAME = plan_line("02:00:01:00:00:02", "unchanged", False)
MISSING = plan_line("02:00:01:00:00:09", "missing", False, msg="line 4: not found")
NOT_SEEN = plan_line("02:00:01:00:00:01", "failed", True, {"name": {"old": "A", "new": "P"}}, "shows A")


def outcome(mac, result):
    return json.dumps(
        dict(interface="lan1", ifIndex=2, mac=mac, ip="10.0.0.2", model="VM100", result=result,
             percent=100 if result == "updated" else 40, seconds=3.5)
    )


# name, module, params, check mode, diff mode, vemo-cli's answer (stdout lines, stderr, status),
# the arguments expected after the executable, what the result must hold.
CASES = [
    ("scan lists each record, counts MACs",
     "scan", {"seconds": 3}, False, False, ("[\n" + A + ",\n" + A_ON_LAN2 + ",\n" + B + "\n]\n", "", 0),
     ["scan", "--json", "--quiet", "--seconds", "3"],
     dict(failed=False, changed=False, count=2, interfaces=["lan1", "lan2"], facts=3)),
    ("scan of an empty site fails",
     "scan", {"interface": "eth1"}, False, False, ("", "", 4),
     ["scan", "--json", "--quiet", "--seconds", "10", "--interface", "eth1"],
     dict(failed=True, msg="status 4 (no module answered)")),
    ("scan of an empty site may be allowed",
     "scan", {"allow_empty": True}, True, False, ("", "", 4), None,
     dict(failed=False, changed=False, count=0)),
    ("scan says vemo-cli's reason",
     "scan", {}, False, False, ("", "vemo-cli scan: no such interface\n", 2), None,
     dict(failed=True, msg="no such interface")),
    ("apply changes one module, leaves one",
     "apply", {"path": "/p.csv", "timeout": 9}, False, True, (RENAMED + "\n" + SAME + "\n", "", 0),
     ["apply", "/p.csv", "--json", "--timeout", "9"],
     dict(failed=False, changed=True, summary={"changed": 1, "unchanged": 1}, diffs=1,
          diff_after="name: Press_01\n")),
    ("apply with nothing to change",
     "apply", {"path": "/p.csv"}, False, False, (SAME + "\n", "", 0), None,
     dict(failed=False, changed=False)),
    ("apply names the module that did not take its plan",
     "apply", {"path": "/p.csv"}, False, False, (NOT_SEEN + "\n" + MISSING + "\n", "", 1), None,
     dict(failed=True, changed=True,
          failed_modules=["02:00:01:00:00:01 on lan1", "02:00:01:00:00:09 on lan1"])),
    ("apply of an unsound plan fails and says why",
     "apply", {"path": "/p.csv"}, False, False, ("", "p.csv line 3: 10.0.0.2 twice\n", 2), None,
     dict(failed=True, msg="line 3: 10.0.0.2 twice")),
    ("check mode: pending changes are no failure",
     "apply", {"path": "/p.csv", "seconds": 2}, True, False, (PENDING + "\n" + SAME + "\n", "", 1),
     ["apply", "/p.csv", "--json", "--check", "--seconds", "2"],
     dict(failed=False, changed=True)),
    ("check mode: a missing module fails",
     "apply", {"path": "/p.csv"}, True, False, (MISSING + "\n", "", 1), None,
     dict(failed=True, failed_modules=["02:00:01:00:00:09 on lan1"])),
    ("a line that is not JSON fails the task",
     "apply", {"path": "/p.csv"}, False, False, (SAME + "\nnot json\n", "", 0), None,
     dict(failed=True, msg="line 2 of vemo-cli's output is not JSON")),
    ("firmware passes the campaign's options, switches without a value",
     "firmware", {"image": "/f.bin", "max_parallel": 4, "max_fail": "10%", "retry": 2,
                  "reinstall": True, "allow_downgrade": True, "expect_sha256": "ab" * 32},
     False, False, (outcome("02:00:01:00:00:01", "updated") + "\n", "", 0),
     ["update", "--image", "/f.bin", "--all", "--json", "--max-parallel", "4", "--max-fail",
      "10%", "--retry", "2", "--reinstall", "--allow-downgrade", "--expect-sha256", "ab" * 32],
     dict(failed=False, changed=True, summary={"updated": 1})),
    ("firmware names what timed out, counts what updated",
     "firmware", {"image": "/f.bin"}, False, False,
     (outcome("02:00:01:00:00:01", "updated") + "\n" + outcome("02:00:01:00:00:02", "timeout") + "\n",
      "", 1), None,
     dict(failed=True, changed=True, failed_modules=["02:00:01:00:00:02 on lan1"])),
    ("firmware refuses an image that is not the pinned one",
     "firmware", {"image": "/f.bin", "expect_sha256": "00" * 32}, False, False,
     ("", "vemo-cli update: /f.bin is not the image --expect-sha256 names\n", 3), None,
     dict(failed=True, msg="status 3 (the image cannot be used)")),
    ("firmware in check mode sends --check and changes nothing",
     "firmware", {"image": "/f.bin"}, True, False,
     ('{"interface": "lan1", "mac": "02:00:01:00:00:01", "result": "would-update"}\n', "", 0),
     ["update", "--image", "/f.bin", "--all", "--json", "--check"],
     dict(failed=False, changed=True, summary={"would-update": 1})),
    ("a module that is not current is no change in check mode",
     "firmware", {"image": "/f.bin"}, True, False,
     ('{"interface": "lan1", "mac": "02:00:01:00:00:01", "result": "not-applicable"}\n', "", 0), None,
     dict(failed=False, changed=False)),
    ("a vemo-cli that cannot be run fails before anything starts",
     "scan", {"executable": "/nonexistent/vemo-cli"}, False, False, ("", "", 0), None,
     dict(failed=True, msg="/nonexistent/vemo-cli cannot be run", ran=False)),
]


def run_module(collections, scratch, module, params, check, diff, answer):
    fake = os.path.join(scratch, "vemo-cli")
    args_file = os.path.join(scratch, "args.json")
    recorded = os.path.join(scratch, "recorded")
    with open(args_file, "w") as out:
        json.dump(
            {"ANSIBLE_MODULE_ARGS": dict({"executable": fake, **params}, _ansible_check_mode=check,
                                         _ansible_diff=diff)},
            out,
        )
    stdout, stderr, status = answer
    done = subprocess.run(
        ["/usr/bin/python3", os.path.join(collections, "ansible_collections/vemo/plant/plugins/modules",
                                          module + ".py"), args_file],
        env=dict(os.environ, PYTHONPATH=collections, FAKE_ARGS=recorded, FAKE_OUT=stdout,
                 FAKE_ERR=stderr, FAKE_RC=str(status)),
        capture_output=True,
        text=True,
    )
    result = json.loads(done.stdout)
    if not os.path.exists(recorded):
        return result, None
    with open(recorded) as args:
        asked = args.read().splitlines()
    os.remove(recorded)
    return result, asked


def check_case(failures, name, result, arguments, expected_arguments, expected):
    failures.check(expected_arguments is None or arguments == expected_arguments,
                   "%s: vemo-cli was asked %s" % (name, arguments))
    for key, wanted in expected.items():
        if key == "ran":
            got = arguments is not None
            ok = got == wanted
        elif key == "msg":
            ok = wanted in result.get("msg", "")
            got = result.get("msg")
        elif key == "facts":
            got = len(result.get("ansible_facts", {}).get("vemo_modules", []))
            ok = got == wanted
        elif key == "diffs":
            got = result.get("diff", [])
            ok = len(got) == wanted
        elif key == "diff_after":
            got = result.get("diff", [{}])[0].get("after")
            ok = got == wanted
        else:
            got = result.get(key, False if key in ("failed", "changed") else None)
            ok = got == wanted
        failures.check(ok, "%s: %s is %r, not %r" % (name, key, got, wanted))


def main():
    source, version = sys.argv[1], sys.argv[2]
    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="vemo-ansible-modules-") as scratch:
        collections = install_collection(source, scratch, version, failures)
        with open(os.path.join(scratch, "vemo-cli"), "w") as fake:
            fake.write(FAKE_VEMO_CLI)
        os.chmod(os.path.join(scratch, "vemo-cli"), 0o755)
        for name, module, params, check, diff, answer, arguments, expected in CASES:
            result, asked = run_module(collections, scratch, module, params, check, diff, answer)
            check_case(failures, name, result, asked, arguments, expected)
    return failures.finish("modules")


if __name__ == "__main__":
    sys.exit(main())
