# -*- coding: utf-8 -*-
# The collection's example playbook, run by ansible-core against two lab sites: each site a PC
# namespace with simulated modules, each host's vemo-cli a wrapper that runs it in that
# namespace. Check mode sends nothing; the first apply changes exactly the edited modules and the
# second none; the firmware roll updates every site's modules one site after the other (seen in
# the modules' own logs); a site with a failing module stops the roll before the next is told.
#
# Run by runme.sh as root; ../../integration_config.yml names vemo's lab tools (vemo_cli, lab,
# vemo_devsim, write_test_image) and the collection's examples folder, which ansible-test does
# not copy into the target's work folder; vemo's suite writes it before it runs ansible-test.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import io
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

import yaml

from lab_site import LabSite

SCAN_SECONDS = 2
IMAGE_VERSION = "20.0.0"  # newer than every simulated module's
MODEL = "VM100"
APPLY_TASK = "Apply the plant file"
UPDATE_TASK = "Update the modules that need it"
HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.abspath(os.path.join(HERE, "../../integration_config.yml"))
LAB_TOOLS = ("vemo_cli", "lab", "vemo_devsim", "write_test_image", "examples")


class Failures:
    """Every failed check of a run, said at the end; the exit status of the test."""

    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            print("FAIL: " + message, flush=True)
            self.messages.append(message)
        return bool(condition)

    def finish(self, name):
        if self.messages:
            print("%s: %d check(s) failed" % (name, len(self.messages)))
            return 1
        print("%s: every check passed" % name)
        return 0


def lab_tools():
    """The paths of vemo's lab tools from integration_config.yml; none is found otherwise."""
    if not os.path.exists(CONFIG):
        sys.exit("two_sites: %s names no lab tools (%s)" % (CONFIG, ", ".join(LAB_TOOLS)))
    with open(CONFIG, encoding="utf-8") as config:
        tools = yaml.safe_load(config) or {}
    missing = [t for t in LAB_TOOLS if not os.path.exists(str(tools.get(t)))]
    if missing:
        sys.exit("two_sites: %s does not name %s" % (CONFIG, ", ".join(missing)))
    return tools


class Run:
    """One ansible-playbook run: its exit status, output, and each task's result per host."""

    def __init__(self, env, results_log, arguments):
        if os.path.exists(results_log):
            os.remove(results_log)
        started = time.monotonic()
        done = subprocess.run(
            ["ansible-playbook"] + arguments,
            env=dict(
                env,
                ANSIBLE_CALLBACK_PLUGINS=os.path.join(HERE, "callback_plugins"),
                ANSIBLE_CALLBACKS_ENABLED="results_log",
                VEMO_RESULTS_LOG=results_log,
            ),
            capture_output=True,
            text=True,
            check=False,
        )
        self.seconds = time.monotonic() - started
        self.rc = done.returncode
        self.output = done.stdout + done.stderr
        self.results = {}
        if os.path.exists(results_log):
            with open(results_log) as log:
                for line in log:
                    entry = json.loads(line)
                    result = dict(entry["result"], status=entry["status"])
                    self.results[(entry["task"], entry["host"])] = result

    def result(self, task, host):
        return self.results.get((task, host))

    def changed_macs(self, host):
        result = self.result(APPLY_TASK, host) or {}
        return {m["mac"] for m in result.get("modules", []) if m.get("changed")}

    def describe(self):
        return "ansible-playbook exited %d:\n%s" % (self.rc, self.output[-6000:])


def module_options(link):
    """One module of the image's model on the link, reporting the address it fetches from."""
    return ["--count", "1", "--model", MODEL, "--address", "10.77.%d.2" % link]


def edited_plant(site, renames):
    """The site's list as vemo-cli scan --csv exports it, with some modules renamed; the MACs
    whose lines differ, and how many modules the list holds."""
    rows = list(csv.DictReader(io.StringIO(site.cli("scan", "--csv", "--quiet", "--seconds", "2"))))
    edited = set()
    for row, name in zip(rows, renames):
        row["name"] = name
        edited.add(row["mac"])
    path = os.path.join(site.folder, "plant-control.csv")
    with open(path, "w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=list(rows[0].keys()))
        writer.writeheader()
        writer.writerows(rows)
    return path, edited, len(rows)


def overlay_inventory(path, sites, plants, image):
    """Host variables that put the example's hosts on the lab sites; they outrank the example's
    group_vars."""
    hosts = {}
    for site in sites:
        hosts[site.name] = dict(
            ansible_connection="local",
            ansible_python_interpreter="/usr/bin/python3",
            vemo_executable=site.executable,
            vemo_scan_seconds=SCAN_SECONDS,
            vemo_plant_src=plants[site.name],
            vemo_plant_path=os.path.join(site.folder, "plant.csv"),
            vemo_apply_timeout=20,
            vemo_image=image,
            vemo_image_path=os.path.join(site.folder, "firmware.bin"),
            vemo_stall_timeout=5,
            vemo_update_timeout=120,
        )
    with open(path, "w") as out:
        json.dump({"sites": {"hosts": hosts}}, out, indent=1)


def check_check_mode(failures, run, sites, edited, counts):
    failures.check(run.rc == 0, "check mode: " + run.describe())
    for site in sites:
        failures.check(
            run.changed_macs(site.name) == edited[site.name],
            "check mode at %s names %s as changing, the edit changed %s"
            % (site.name, run.changed_macs(site.name), edited[site.name]),
        )
        diffs = (run.result(APPLY_TASK, site.name) or {}).get("diff", [])
        failures.check(
            len(diffs) == len(edited[site.name]),
            "check and diff mode at %s show %d diffs for %d edited modules"
            % (site.name, len(diffs), len(edited[site.name])),
        )
        update = run.result(UPDATE_TASK, site.name) or {}
        failures.check(
            update.get("changed")
            and update.get("summary") == {"would-update": counts[site.name]},
            "check mode at %s names %s as updating, of %d modules"
            % (site.name, update.get("summary"), counts[site.name]),
        )
        sent = site.events("set-network", "update-one", "update-all", "update-start")
        failures.check(not sent, "check mode sent commands at %s: %s" % (site.name, sent))


def check_first_apply(failures, run, sites, edited):
    for site in sites:
        failures.check(
            run.changed_macs(site.name) == edited[site.name],
            "the first apply at %s changed %s, the edit was %s"
            % (site.name, run.changed_macs(site.name), edited[site.name]),
        )
        told = {e["mac"] for e in site.events("set-network")}
        failures.check(
            told == edited[site.name],
            "at %s set-network went to %s, the edit was %s" % (site.name, told, edited[site.name]),
        )


def check_roll(failures, run, sites, counts):
    """Every module of every site updated, each site's after the one before had finished; the
    gaps between one site's last module done and the next site's first fetch."""
    failures.check(run.rc == 0, "the firmware roll: " + run.describe())
    previous_end = None
    gaps = []
    for site in sites:
        update = run.result(UPDATE_TASK, site.name) or {}
        failures.check(
            update.get("changed") and update.get("summary", {}).get("updated") == counts[site.name],
            "at %s the firmware task reported %s for %d modules"
            % (site.name, update.get("summary"), counts[site.name]),
        )
        done = site.events("update-done")
        started = site.events("update-start")
        failures.check(
            len({e["mac"] for e in done}) == counts[site.name],
            "at %s %d of %d modules logged update-done" % (site.name, len(done), counts[site.name]),
        )
        if started and previous_end is not None:
            gaps.append(started[0]["wall"] - previous_end)
            failures.check(
                started[0]["wall"] > previous_end,
                "%s began fetching %.2f s before the site before it had finished"
                % (site.name, previous_end - started[0]["wall"]),
            )
        previous_end = max((e["wall"] for e in done), default=None)
    return gaps


def check_stopped_roll(failures, run, sites, faulty_mac, report):
    first, second = sites
    failures.check(run.rc != 0, "a failing module did not fail the roll: " + run.describe())
    update = run.result(UPDATE_TASK, first.name) or {}
    failures.check(
        update.get("status") == "failed"
        and any(faulty_mac in m for m in update.get("failed_modules", [])),
        "the failed update at %s does not name %s: %s"
        % (first.name, faulty_mac, {k: update.get(k) for k in ("status", "failed_modules", "msg")}),
    )
    failures.check(
        run.result(UPDATE_TASK, second.name) is None,
        "the roll went on to %s after %s failed" % (second.name, first.name),
    )
    with open(report) as written:
        sites_reported = json.load(written)["sites"]
    failures.check(
        sites_reported[first.name].get("firmware", {}).get("failed")
        and "firmware" not in sites_reported[second.name],
        "the run report does not show the roll stopped at %s: %s" % (first.name, sites_reported),
    )


def main():
    if os.geteuid() != 0:
        sys.exit("two_sites: the lab's namespaces need root")
    tools = lab_tools()
    # Ended by SIGTERM, the run still removes its labs (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    os.environ["VEMO_DEVSIM"] = tools["vemo_devsim"]
    vemo_cli, lab, write_image = tools["vemo_cli"], tools["lab"], tools["write_test_image"]
    failures = Failures()
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="vemo-ansible-sites-") as scratch:
        env = dict(
            os.environ,
            ANSIBLE_LOCAL_TEMP=os.path.join(scratch, "ansible-local"),
            ANSIBLE_REMOTE_TEMP=os.path.join(scratch, "ansible-remote"),
            ANSIBLE_RETRY_FILES_ENABLED="false",
        )
        examples = tools["examples"]
        tag = "an%d" % os.getpid()
        sites = []
        try:
            # One module per link, each fetching from the address it reports, as real modules
            # do; hall-a's last link is left for a failing module.
            sites.append(LabSite("hall-a", tag + "a-", 4, lab, vemo_cli, scratch + "/hall-a"))
            sites.append(LabSite("hall-b", tag + "b-", 2, lab, vemo_cli, scratch + "/hall-b"))
            for site, seeds in ((sites[0], (31, 32, 33)), (sites[1], (41, 42))):
                for link, seed in enumerate(seeds, start=1):
                    site.start_modules(link, "--seed", str(seed), *module_options(link))
            plants, edited, counts = {}, {}, {}
            for site, renames in ((sites[0], ["Press_01", "Press_02"]), (sites[1], ["Oven_01"])):
                plants[site.name], edited[site.name], counts[site.name] = edited_plant(
                    site, renames
                )
            image = os.path.join(scratch, "firmware.bin")
            subprocess.run([write_image, image, IMAGE_VERSION, MODEL, "30000"], check=True)
            report = os.path.join(scratch, "report.json")
            overlay = os.path.join(scratch, "lab-inventory.json")
            overlay_inventory(overlay, sites, plants, image)
            results = os.path.join(scratch, "results.jsonl")
            playbook = [
                "-i", os.path.join(examples, "inventory.yml"),
                "-i", overlay,
                os.path.join(examples, "site.yml"),
                "-e", "vemo_report=" + report,
            ]

            check = Run(env, results, playbook + ["--check", "--diff"])
            check_check_mode(failures, check, sites, edited, counts)

            first = Run(env, results, playbook)
            failures.check(first.rc == 0, "the first run: " + first.describe())
            check_first_apply(failures, first, sites, edited)
            gaps = check_roll(failures, first, sites, counts)

            told_before = [len(s.events("set-network", "update-start")) for s in sites]
            second = Run(env, results, playbook)
            failures.check(second.rc == 0, "the second run: " + second.describe())
            for site, before in zip(sites, told_before):
                update = second.result(UPDATE_TASK, site.name) or {}
                failures.check(
                    not (second.result(APPLY_TASK, site.name) or {}).get("changed", True)
                    and not update.get("changed", True)
                    and update.get("summary") == {"current": counts[site.name]}
                    and len(site.events("set-network", "update-start")) == before,
                    "the second run at %s changed something: %s" % (site.name, update.get("summary")),
                )

            faulty = sites[0].start_modules(
                4, "--seed", "34", "--fault", "pause-at=4096:120000", *module_options(4)
            )
            faulty_mac = json.loads(
                sites[0].cli("scan", "--json", "--quiet", "--seconds", "2", "--interface", "lan4")
            )[0]["mac"]
            fetches_before = len(sites[1].events("update-start"))
            stopped = Run(env, results, playbook + ["--tags", "firmware"])
            check_stopped_roll(failures, stopped, sites, faulty_mac, report)
            failures.check(
                len(sites[1].events("update-start")) == fetches_before,
                "modules of %s fetched after the roll stopped at %s" % (sites[1].name, sites[0].name),
            )
            failures.check(faulty.events("update-pause"), "the faulty module never stalled")

            print(
                "sites: 2 sites, %d modules (+1 failing); apply changed %s then %s; the roll "
                "went on %s s after a site's last module was done; runs of "
                "%.0f s (check), %.0f s (apply + roll), %.0f s (both again), %.0f s (stopped "
                "roll); %.0f s in all"
                % (
                    sum(counts.values()),
                    {s.name: len(first.changed_macs(s.name)) for s in sites},
                    {s.name: len(second.changed_macs(s.name)) for s in sites},
                    ", ".join("%.1f" % g for g in gaps),
                    check.seconds,
                    first.seconds,
                    second.seconds,
                    stopped.seconds,
                    time.monotonic() - started,
                )
            )
        finally:
            for site in sites:
                site.down()
    return failures.finish("two_sites")


if __name__ == "__main__":
    sys.exit(main())
