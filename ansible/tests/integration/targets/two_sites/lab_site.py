"""A site for the Ansible tests: a lab (a PC namespace and its links to device namespaces) with
simulated modules, and a vemo-cli wrapper that runs vemo-cli in the site's PC namespace, the way
a site PC runs it on its own network."""

import json
import os
import subprocess
import time

READY_SECONDS = 20


class SimulatedModules:
    """One vemo-devsim on one link, started by us and ended by its PID; its event log."""

    def __init__(self, lab_command, link, log, options):
        self.log = log
        self.process = subprocess.Popen(
            lab_command + ["sim", str(link), "--log", log] + options,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        # The log's times count from the simulator's start: the wall time of its "ready" line
        # puts them on one clock with the other sites' logs.
        deadline = time.monotonic() + READY_SECONDS
        while not self.events("ready"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise RuntimeError("the simulator on link %d did not start" % link)
            time.sleep(0.02)
        self.ready_at = time.time()

    def events(self, *names):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as log:
            lines = [json.loads(line) for line in log if line.endswith("\n")]
        return [e for e in lines if not names or e.get("event") in names]

    def wall_time(self, event):
        return self.ready_at + event["ms"] / 1000.0

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class LabSite:
    def __init__(self, name, prefix, links, lab, vemo_cli, folder):
        self.name = name
        self.folder = folder
        self.lab_command = [lab, "--prefix", prefix]
        self.simulators = []
        os.makedirs(folder)
        subprocess.run(
            self.lab_command + ["up", "--links", str(links), "--owner", str(os.getpid())],
            check=True,
            stdout=subprocess.DEVNULL,
        )
        self.executable = os.path.join(folder, "vemo-cli")
        with open(self.executable, "w") as wrapper:
            wrapper.write(
                "#!/bin/sh\n# vemo-cli on the PC of site %s\nexec %s pc %s \"$@\"\n"
                % (name, " ".join(self.lab_command), vemo_cli)
            )
        os.chmod(self.executable, 0o755)

    def start_modules(self, link, *options):
        log = os.path.join(self.folder, "modules-%d-%d.log" % (link, len(self.simulators)))
        simulator = SimulatedModules(self.lab_command, link, log, list(options))
        self.simulators.append(simulator)
        return simulator

    def events(self, *names):
        """Every simulator's events of these names, each with its wall time."""
        found = []
        for simulator in self.simulators:
            for event in simulator.events(*names):
                found.append(dict(event, wall=simulator.wall_time(event)))
        return sorted(found, key=lambda e: e["wall"])

    def cli(self, *arguments):
        done = subprocess.run(
            [self.executable] + list(arguments), capture_output=True, text=True, check=False
        )
        if done.returncode != 0:
            raise RuntimeError(
                "vemo-cli %s at %s exited %d: %s"
                % (" ".join(arguments), self.name, done.returncode, done.stderr)
            )
        return done.stdout

    def down(self):
        for simulator in self.simulators:
            simulator.stop()
        subprocess.run(self.lab_command + ["down"], stdout=subprocess.DEVNULL, check=False)
