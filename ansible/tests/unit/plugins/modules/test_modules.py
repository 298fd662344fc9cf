# -*- coding: utf-8 -*-
# Each module run as Ansible runs it, over a stand-in vemo-cli that records its command line and
# answers with given lines and exit status: what each module asks of vemo-cli, and how it turns
# every exit status and line into changed, failed and its results.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import importlib
import json

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common.text.converters import to_bytes

# Writes its arguments to $FAKE_ARGS, answers with $FAKE_OUT, $FAKE_ERR and status $FAKE_RC.
FAKE_VEMO_CLI = """#!/bin/sh
printf '%s\\n' "$@" > "$FAKE_ARGS"
printf '%s' "$FAKE_OUT"
printf '%s' "$FAKE_ERR" >&2
exit "$FAKE_RC"
"""

A = dict(interface="lan1", ifIndex=2, mac="02:00:01:00:00:01", name="A", model="VM100",
         version="1.0.0", ip="10.0.0.2", mask="255.255.255.0", gateway="10.0.0.1", ipMode=1)
A_ON_LAN2 = dict(A, interface="lan2", ifIndex=3)
B = dict(A, mac="02:00:01:00:00:02", name="B")
SCANNED = "[\n%s\n]\n" % ",\n".join(json.dumps(m) for m in (A, A_ON_LAN2, B))


def lines(*records):
    return "".join(json.dumps(r) + "\n" for r in records)


def plan_line(mac, action, changed, changes=None, msg=""):
    return dict(mac=mac, interface="lan1", action=action, changes=changes or {}, changed=changed,
                msg=msg)


RENAME = {"name": {"old": "A", "new": "Press_01"}}
RENAMED = plan_line("02:00:01:00:00:01", "changed", True, RENAME)
PENDING = plan_line("02:00:01:00:00:01", "change", True, RENAME)
SAME = plan_line("02:00:01:00:00:02", "unchanged", False)
MISSING = plan_line("02:00:01:00:00:09", "missing", False, msg="line 4: not found")
NOT_SEEN = plan_line("02:00:01:00:00:01", "failed", True, RENAME, "shows A")


def outcome(mac, result):
    return dict(interface="lan1", ifIndex=2, mac=mac, ip="10.0.0.2", model="VM100", result=result,
                percent=100 if result == "updated" else 40, seconds=3.5, attempts=1)


M1, M2 = "02:00:01:00:00:01", "02:00:01:00:00:02"
UPDATED = outcome(M1, "updated")
TIMED_OUT = outcome(M2, "timeout")
SKIPPED = outcome(M2, "skipped")
FIRMWARE_DEFAULTS = ["--timeout", "300", "--stall-timeout", "30", "--seconds", "10"]

# id, module, params, check mode, diff mode, vemo-cli's answer (stdout, stderr, status), the
# arguments expected after the executable (None: not looked at), what the result must hold.
# In what it must hold, msg is a part of the message and ran whether vemo-cli was started.
CASES = [
    ("scan lists each record, counts MACs",
     "scan_info", {"seconds": 3}, False, False, (SCANNED, "", 0),
     ["scan", "--json", "--quiet", "--seconds", "3"],
     dict(failed=False, changed=False, count=2, interfaces=["lan1", "lan2"], facts=3)),
    ("scan of an empty site fails",
     "scan_info", {"interface": "eth1"}, False, False, ("", "", 4),
     ["scan", "--json", "--quiet", "--seconds", "10", "--interface", "eth1"],
     dict(failed=True, msg="status 4 (no module found")),
    ("scan of an empty site may be allowed",
     "scan_info", {"allow_empty": True}, True, False, ("", "", 4), None,
     dict(failed=False, changed=False, count=0)),
    ("scan says vemo-cli's reason",
     "scan_info", {}, False, False, ("", "vemo-cli scan: no such interface\n", 2), None,
     dict(failed=True, msg="no such interface")),
    ("scan that prints nothing fails",
     "scan_info", {}, False, False, ("", "", 0), None,
     dict(failed=True, msg="not JSON")),
    ("apply changes one module, leaves one",
     "apply", {"path": "/p.csv", "timeout": 9}, False, True, (lines(RENAMED, SAME), "", 0),
     ["apply", "/p.csv", "--json", "--timeout", "9", "--seconds", "10"],
     dict(failed=False, changed=True, summary={"changed": 1, "unchanged": 1}, diffs=1,
          diff_after="name: Press_01\n")),
    ("apply with nothing to change",
     "apply", {"path": "/p.csv"}, False, False, (lines(SAME), "", 0),
     ["apply", "/p.csv", "--json", "--timeout", "30", "--seconds", "10"],
     dict(failed=False, changed=False)),
    ("apply names the modules that did not take their plan",
     "apply", {"path": "/p.csv"}, False, False, (lines(NOT_SEEN, MISSING), "", 1), None,
     dict(failed=True, changed=True, failed_modules=[M1 + " on lan1", "02:00:01:00:00:09 on lan1"],
          modules=2)),
    ("apply of an unsound plan fails and says why",
     "apply", {"path": "/p.csv"}, False, False, ("", "p.csv line 3: 10.0.0.2 twice\n", 2), None,
     dict(failed=True, msg="line 3: 10.0.0.2 twice")),
    ("apply that prints nothing fails",
     "apply", {"path": "/p.csv"}, False, False, ("", "", 0), None,
     dict(failed=True, msg="vemo-cli named no module; vemo-cli exited with status 0")),
    ("apply whose status was lost fails naming the module",
     "apply", {"path": "/p.csv"}, False, False, (lines(MISSING), "", 0), None,
     dict(failed=True, msg="02:00:01:00:00:09 on lan1 (yet vemo-cli exited with status 0")),
    ("apply exiting 1 over lines that are all done fails",
     "apply", {"path": "/p.csv"}, False, False, (lines(SAME), "", 1), None,
     dict(failed=True, msg="call for exit status 0, yet vemo-cli exited with status 1")),
    ("check mode: a pending change is no failure and reads as a real run's",
     "apply", {"path": "/p.csv", "seconds": 2}, True, False, (lines(PENDING, SAME), "", 1),
     ["apply", "/p.csv", "--json", "--check", "--timeout", "30", "--seconds", "2"],
     dict(failed=False, changed=True, summary={"changed": 1, "unchanged": 1})),
    ("check mode: a pending change beside status 0 is a lost status",
     "apply", {"path": "/p.csv"}, True, False, (lines(PENDING), "", 0), None,
     dict(failed=True, msg="call for exit status 1")),
    ("check mode: a missing module fails",
     "apply", {"path": "/p.csv"}, True, False, (lines(MISSING), "", 1), None,
     dict(failed=True, failed_modules=["02:00:01:00:00:09 on lan1"])),
    ("a line that is not JSON fails the task",
     "apply", {"path": "/p.csv"}, False, False, (lines(SAME) + "not json\n", "", 0), None,
     dict(failed=True, msg="line 2 of vemo-cli's output is not JSON")),
    ("firmware passes the campaign's options, switches without a value",
     "firmware", {"image": "/f.bin", "max_parallel": 4, "max_fail": "10%", "retry": 2,
                  "reinstall": True, "allow_downgrade": True, "expect_sha256": "ab" * 32,
                  "timeout": 60, "stall_timeout": 5, "seconds": 2, "interface": "lan1"},
     False, False, (lines(UPDATED), "", 0),
     ["update", "--image", "/f.bin", "--all", "--json", "--max-parallel", "4", "--max-fail",
      "10%", "--retry", "2", "--reinstall", "--allow-downgrade", "--expect-sha256", "ab" * 32,
      "--timeout", "60", "--stall-timeout", "5", "--seconds", "2", "--interface", "lan1"],
     dict(failed=False, changed=True, summary={"updated": 1})),
    ("firmware passes a canary and its hold, returns the campaign vemo-cli named",
     "firmware", {"image": "/f.bin", "canary": 2, "hold": 60}, False, False,
     (lines(UPDATED), "campaign 12: image SHA-256 " + "ab" * 32 + "\n", 0),
     ["update", "--image", "/f.bin", "--all", "--json", "--canary", "2", "--hold", "60"]
     + FIRMWARE_DEFAULTS,
     dict(failed=False, changed=True, campaign=12)),
    ("firmware resumes a campaign with its own options",
     "firmware", {"resume": True, "campaign": 12, "image": "/moved.bin"}, False, False,
     (lines(UPDATED, TIMED_OUT), "campaign 12: image SHA-256 " + "ab" * 32 + "\n", 1),
     ["update", "--resume", "12", "--image", "/moved.bin", "--json"],
     dict(failed=True, campaign=12, failed_modules=[M2 + " on lan1"])),
    ("firmware resumes the last campaign without an image",
     "firmware", {"resume": True}, False, False, (lines(UPDATED), "", 0),
     ["update", "--resume", "--json"], dict(failed=False, changed=True)),
    ("a resume given an option of a new campaign is refused before vemo-cli runs",
     "firmware", {"resume": True, "max_parallel": 4, "timeout": 60}, False, False,
     (lines(UPDATED), "", 0), None,
     dict(failed=True, ran=False, msg="max_parallel, timeout cannot be given with resume")),
    ("a resume in check mode is skipped",
     "firmware", {"resume": True}, True, False, (lines(UPDATED), "", 0), None,
     dict(failed=False, changed=False, skipped=True, ran=False)),
    ("a new campaign needs an image",
     "firmware", {}, False, False, ("", "", 0), None,
     dict(failed=True, ran=False, msg="image")),
    ("firmware waits as long as asked for the modules to come back",
     "firmware", {"image": "/f.bin", "confirm_timeout": 200}, False, False,
     (lines(UPDATED), "", 0),
     ["update", "--image", "/f.bin", "--all", "--json"] + FIRMWARE_DEFAULTS
     + ["--confirm-timeout", "200"],
     dict(failed=False, changed=True)),
    ("without confirmation a fetched module is done and changed",
     "firmware", {"image": "/f.bin", "no_confirm": True}, False, False,
     (lines(outcome(M1, "fetched")), "", 0),
     ["update", "--image", "/f.bin", "--all", "--json", "--timeout", "300", "--stall-timeout",
      "30", "--no-confirm", "--seconds", "10"],
     dict(failed=False, changed=True, summary={"fetched": 1})),
    ("a module not heard again is not done",
     "firmware", {"image": "/f.bin"}, False, False,
     (lines(UPDATED, outcome(M2, "unconfirmed")), "", 1), None,
     dict(failed=True, changed=True, failed_modules=[M2 + " on lan1"])),
    ("a resume may wait another time for the modules to come back",
     "firmware", {"resume": True, "confirm_timeout": 60}, False, False, (lines(UPDATED), "", 0),
     ["update", "--resume", "--json", "--confirm-timeout", "60"], dict(failed=False)),
    ("a resume cannot drop confirmation",
     "firmware", {"resume": True, "no_confirm": True}, False, False, (lines(UPDATED), "", 0),
     None, dict(failed=True, ran=False, msg="no_confirm cannot be given with resume")),
    ("firmware names what timed out, counts what updated",
     "firmware", {"image": "/f.bin"}, False, False, (lines(UPDATED, TIMED_OUT), "", 1),
     ["update", "--image", "/f.bin", "--all", "--json"] + FIRMWARE_DEFAULTS,
     dict(failed=True, changed=True, failed_modules=[M2 + " on lan1"], modules=2,
          summary={"updated": 1, "timeout": 1})),
    ("firmware counts a skipped module as not done, as vemo-cli does",
     "firmware", {"image": "/f.bin", "max_fail": "1"}, False, False,
     (lines(UPDATED, SKIPPED), "", 1), None,
     dict(failed=True, failed_modules=[M2 + " on lan1"])),
    ("firmware whose status was lost fails beside its failed module",
     "firmware", {"image": "/f.bin"}, False, False, (lines(UPDATED, TIMED_OUT), "", 0), None,
     dict(failed=True, failed_modules=[M2 + " on lan1"], msg="(yet vemo-cli exited with status 0")),
    ("firmware exiting 1 over modules that are all updated fails",
     "firmware", {"image": "/f.bin"}, False, False, (lines(UPDATED), "", 1), None,
     dict(failed=True, failed_modules=[], msg="call for exit status 0, yet")),
    ("firmware that prints nothing fails",
     "firmware", {"image": "/f.bin"}, False, False, ("", "", 0), None,
     dict(failed=True, msg="vemo-cli named no module")),
    ("firmware interrupted returns what it knew",
     "firmware", {"image": "/f.bin"}, False, False,
     (lines(UPDATED, outcome(M2, "interrupted")), "vemo-cli update: interrupted\n", 130), None,
     dict(failed=True, modules=2, failed_modules=[M2 + " on lan1"],
          msg="status 130 (interrupted by signal 2): vemo-cli update: interrupted")),
    ("firmware refuses an image that is not the pinned one",
     "firmware", {"image": "/f.bin", "expect_sha256": "00" * 32}, False, False,
     ("", "vemo-cli update: /f.bin is not the image --expect-sha256 names\n", 3), None,
     dict(failed=True, msg="status 3 (an image cannot be used)")),
    ("firmware in check mode sends --check and changes nothing",
     "firmware", {"image": "/f.bin"}, True, False,
     (lines(dict(interface="lan1", mac=M1, result="would-update")), "", 0),
     ["update", "--image", "/f.bin", "--all", "--json", "--check"] + FIRMWARE_DEFAULTS,
     dict(failed=False, changed=True, summary={"would-update": 1})),
    ("a module of another model is no change in check mode",
     "firmware", {"image": "/f.bin"}, True, False,
     (lines(dict(interface="lan1", mac=M1, result="not-applicable")), "", 0), None,
     dict(failed=False, changed=False)),
]


@pytest.fixture
def stand_in(tmp_path, monkeypatch):
    """The stand-in vemo-cli and a way to run a module over it: the result, and the arguments
    vemo-cli was started with (None when it was not)."""
    fake = tmp_path / "vemo-cli"
    fake.write_text(FAKE_VEMO_CLI)
    fake.chmod(0o755)
    recorded = tmp_path / "recorded"

    def run(capsys, module, params, check=False, diff=False, answer=("", "", 0)):
        stdout, stderr, status = answer
        monkeypatch.setenv("FAKE_ARGS", str(recorded))
        monkeypatch.setenv("FAKE_OUT", stdout)
        monkeypatch.setenv("FAKE_ERR", stderr)
        monkeypatch.setenv("FAKE_RC", str(status))
        arguments = dict({"executable": str(fake)}, _ansible_check_mode=check,
                         _ansible_diff=diff, **params)
        monkeypatch.setattr(
            basic, "_ANSIBLE_ARGS", to_bytes(json.dumps({"ANSIBLE_MODULE_ARGS": arguments}))
        )
        code = importlib.import_module("ansible_collections.vemo.plant.plugins.modules." + module)
        with pytest.raises(SystemExit):
            code.main()
        result = json.loads(capsys.readouterr().out)
        if not recorded.exists():
            return result, None
        asked = recorded.read_text().splitlines()
        recorded.unlink()
        return result, asked

    run.folder = tmp_path
    return run


def holds(result, asked, key, wanted):
    """Whether the result holds what the case wants of key; what was found."""
    got = {
        "msg": lambda: result.get("msg", ""),
        "ran": lambda: asked is not None,
        "facts": lambda: len(result.get("ansible_facts", {}).get("vemo_modules", [])),
        "diffs": lambda: len(result.get("diff", [])),
        "diff_after": lambda: result.get("diff", [{}])[0].get("after"),
        "modules": lambda: len(result.get("modules", [])),
    }.get(key, lambda: result.get(key, False if key in ("failed", "changed") else None))()
    return (wanted in got if key == "msg" else got == wanted), got


@pytest.mark.parametrize(
    "module, params, check, diff, answer, arguments, expected",
    [case[1:] for case in CASES],
    ids=[case[0] for case in CASES],
)
def test_module_over_vemo_cli(stand_in, capsys, module, params, check, diff, answer, arguments,
                              expected):
    result, asked = stand_in(capsys, module, params, check, diff, answer)
    if arguments is not None:
        assert asked == arguments
    for key, wanted in expected.items():
        ok, got = holds(result, asked, key, wanted)
        assert ok, "%s is %r, not %r: %s" % (key, got, wanted, result.get("msg"))


def _not_executable(folder):
    path = folder / "plain"
    path.write_text("#!/bin/sh\n")
    return str(path)


def _no_format(folder):
    path = folder / "garbage"
    path.write_bytes(b"\x7fELF garbage")
    path.chmod(0o755)
    return str(path)


def _dangling(folder):
    path = folder / "dangling"
    path.symlink_to(folder / "gone")
    return str(path)


@pytest.mark.parametrize(
    "executable, said",
    [
        (lambda folder: str(folder / "absent" / "vemo-cli"), "cannot be run: it does not exist"),
        (str, "cannot be run: it is a directory"),
        (_not_executable, "cannot be run: it is not executable by this user"),
        (_dangling, "cannot be run: it is a link to"),
        (_no_format, "cannot be run: Exec format error"),
        (lambda folder: "vemo-cli-nowhere", "cannot be run: it is not on the PATH"),
    ],
    ids=["missing", "directory", "not executable", "dangling link", "not a program",
         "not on PATH"],
)
def test_a_vemo_cli_that_cannot_be_run_says_why(stand_in, capsys, executable, said):
    result, asked = stand_in(capsys, "scan_info", {"executable": executable(stand_in.folder)})
    assert result.get("failed") and asked is None
    assert said in result["msg"] and "Errno" not in result["msg"]
