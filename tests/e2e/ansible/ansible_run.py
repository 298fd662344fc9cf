"""What the Ansible tests share: collecting failures, an Ansible environment kept inside a
scratch folder, and the collection built and installed as a user would."""

import os
import subprocess


class Failures:
    """Every failed check of a run, said at the end; the exit status of the test."""

    def __init__(self):
        self.messages = []

    def add(self, message):
        print("FAIL: " + message, flush=True)
        self.messages.append(message)

    def check(self, condition, message):
        if not condition:
            self.add(message)
        return bool(condition)

    def finish(self, name):
        if self.messages:
            print("%s: %d check(s) failed" % (name, len(self.messages)))
            return 1
        print("%s: every check passed" % name)
        return 0


def ansible_environment(scratch, collections):
    """Ansible reading no configuration of this machine and writing only into scratch."""
    config = os.path.join(scratch, "ansible.cfg")
    open(config, "w").close()
    env = dict(os.environ)
    env.update(
        ANSIBLE_CONFIG=config,
        ANSIBLE_HOME=os.path.join(scratch, "ansible-home"),
        ANSIBLE_LOCAL_TEMP=os.path.join(scratch, "ansible-local"),
        ANSIBLE_REMOTE_TEMP=os.path.join(scratch, "ansible-remote"),
        ANSIBLE_COLLECTIONS_PATH=collections,
        ANSIBLE_RETRY_FILES_ENABLED="false",
        ANSIBLE_NOCOLOR="1",
        ANSIBLE_FORCE_COLOR="0",
        HOME=scratch,
    )
    return env


def install_collection(source, scratch, version, failures):
    """Builds the collection's tarball from source and installs it; the collections folder."""
    built = os.path.join(scratch, "built")
    collections = os.path.join(scratch, "collections")
    env = ansible_environment(scratch, collections)
    subprocess.run(
        ["ansible-galaxy", "collection", "build", source, "--output-path", built],
        env=env,
        check=True,
        stdout=subprocess.DEVNULL,
    )
    tarball = os.path.join(built, "vemo-plant-%s.tar.gz" % version)
    if not failures.check(
        os.path.exists(tarball),
        "the collection's version is not vemo's %s: built %s" % (version, os.listdir(built)),
    ):
        tarball = os.path.join(built, os.listdir(built)[0])
    subprocess.run(
        ["ansible-galaxy", "collection", "install", "-p", collections, tarball],
        env=env,
        check=True,
        stdout=subprocess.DEVNULL,
    )
    return collections
