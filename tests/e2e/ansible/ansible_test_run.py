#!/usr/bin/python3
"""ansible-test on the collection as Galaxy gets it: the tarball ansible-galaxy builds,
installed into a scratch collections path, tested there offline.

  sanity: every sanity test of ansible-test that needs nothing downloaded (--local), and in
          place of those that would download their tools into a virtualenv, the same checks
          with Debian's tools and ansible-test's own settings for them.
  units:  ansible-test units (Debian's pytest, pytest-forked and pytest-xdist).
  integration: ansible-test integration, its target two_sites run on the lab, whose tools (and
          the installed collection's examples/, which ansible-test does not copy into the
          target's work folder) are named in tests/integration/integration_config.yml; as root
          (exit status 77, skipped, otherwise), with $VEMO_DEVSIM the simulator.

Usage: ansible_test_run.py sanity|units COLLECTION_DIR PROJECT_VERSION
       ansible_test_run.py integration COLLECTION_DIR PROJECT_VERSION VEMO_CLI LAB WRITE_TEST_IMAGE
"""

import glob
import json
import os
import subprocess
import sys
import tempfile

import ansible_test

from ansible_run import Failures, ansible_environment, install_collection

PYTHON = "/usr/bin/python3"
SANITY_ROOT = os.path.join(os.path.dirname(ansible_test.__file__), "_util/controller/sanity")

# ansible-test installs these tests' tools from PyPI into a virtualenv, which an offline run
# cannot; each is run below with Debian's tool, or said why it cannot be.
NEEDS_DOWNLOAD = {
    "ansible-doc": "Debian's ansible-doc below",
    "changelog": "antsibull-changelog is not in Debian; CHANGELOG.md is kept by hand",
    "import": "its virtualenv needs pip's bootstrap from the network",
    "pep8": "Debian's pycodestyle below",
    "pylint": "Debian's pylint below, with ansible-test's settings and plugins",
    "runtime-metadata": "ansible-test's own script below, on Debian's python3-voluptuous",
    "validate-modules": "ansible-test's own validate.py below, on Debian's python3-voluptuous, "
    "with the collection's tests/sanity ignore file",
    "yamllint": "Debian's yamllint below, through ansible-test's own wrapper",
}


def run(failures, what, command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    failures.check(
        done.returncode == 0,
        "%s exited %d:\n%s%s" % (what, done.returncode, done.stdout[-8000:], done.stderr[-4000:]),
    )
    return done


def files(root, *patterns):
    """The collection's files that match, relative to its root as ansible-test names them."""
    found = []
    for pattern in patterns:
        found += glob.glob(pattern, root_dir=root, recursive=True)
    return sorted(p for p in set(found) if not p.startswith("tests/output/"))


def ansible_test_command(mode):
    return ["ansible-test", mode, "--local", "--python-interpreter", PYTHON, "--color", "no"]


def ignored(root, test):
    """The (path, code) pairs the collection's sanity ignore file lists for test."""
    pairs = set()
    for name in glob.glob(os.path.join(root, "tests/sanity/ignore-*.txt")):
        with open(name, encoding="utf-8") as ignores:
            for line in ignores:
                path, _, what = line.strip().partition(" ")
                if what.startswith(test + ":"):
                    pairs.add((path, what[len(test) + 1:]))
    return pairs


def validate_modules(failures, env, root, version):
    modules = files(root, "plugins/modules/*.py")
    done = subprocess.run(
        [PYTHON, os.path.join(SANITY_ROOT, "validate-modules/validate.py"), "--format", "json",
         "--arg-spec", "--collection", "ansible_collections/vemo/plant", "--collection-version",
         version] + modules,
        cwd=root, env=env, capture_output=True, text=True, check=False,
    )
    if not failures.check(done.returncode in (0, 3) and not done.stderr,
                          "validate-modules exited %d:\n%s" % (done.returncode, done.stderr)):
        return
    allowed = ignored(root, "validate-modules")
    for path, found in json.loads(done.stdout).items():
        for error in found["errors"]:
            failures.check((path, error["code"]) in allowed,
                           "validate-modules: %s: %s %s" % (path, error["code"], error["msg"]))


def sanity(failures, env, root, version):
    skips = []
    for name in sorted(NEEDS_DOWNLOAD):
        skips += ["--skip-test", name]
    print("sanity: not run by ansible-test (they download their tools):")
    for name, instead in sorted(NEEDS_DOWNLOAD.items()):
        print("  %s: %s" % (name, instead))
    done = run(failures, "ansible-test sanity", ansible_test_command("sanity") + skips, cwd=root,
               env=env)
    ran = [line.split('"')[1] for line in done.stdout.splitlines() if line.count('"') >= 2
           and line.startswith("Running sanity test")]
    print("sanity: run by ansible-test offline: " + ", ".join(ran))

    modules = [os.path.splitext(os.path.basename(p))[0] for p in files(root, "plugins/modules/*.py")]
    doc = run(failures, "ansible-doc", ["ansible-doc", "-t", "module"] +
              ["vemo.plant." + m for m in modules], cwd=root, env=env)
    failures.check(not doc.stderr.strip(), "ansible-doc warned:\n" + doc.stderr)

    validate_modules(failures, env, root, version)
    metadata = run(failures, "runtime-metadata",
                   [PYTHON, os.path.join(SANITY_ROOT, "code-smell/runtime-metadata.py"),
                    "meta/runtime.yml"], cwd=root)
    failures.check(not metadata.stdout.strip(), "runtime-metadata: " + metadata.stdout)

    python_files = files(root, "**/*.py")
    with open(os.path.join(SANITY_ROOT, "pep8/current-ignore.txt")) as ignores:
        ignore = sorted(line.strip() for line in ignores if line.strip() and line[0] != "#")
    run(failures, "pycodestyle", [PYTHON, "-m", "pycodestyle", "--max-line-length", "160",
                                  "--config", "/dev/null", "--ignore", ",".join(ignore)]
        + python_files, cwd=root)

    yaml_paths = files(root, "**/*.yml", "**/*.yaml", "plugins/*/*.py")
    linted = run(failures, "yamllint", [PYTHON, os.path.join(SANITY_ROOT, "yamllint/yamllinter.py")],
                 input="\n".join(yaml_paths), cwd=root)
    if linted.returncode == 0:
        messages = json.loads(linted.stdout)["messages"]
        failures.check(not messages, "yamllint: %s" % json.dumps(messages, indent=1))

    plugins = os.path.join(SANITY_ROOT, "pylint/plugins")
    pylint_env = dict(
        env,
        PYTHONPATH=os.pathsep.join([plugins, env["ANSIBLE_COLLECTIONS_PATH"]]),
        PYLINTHOME=os.path.join(env["HOME"], "pylint"),
        ANSIBLE_TEST_MODULES_PATH=os.path.join(root, "plugins/modules/"),
        ANSIBLE_TEST_MODULE_UTILS_PATH=os.path.join(root, "plugins/module_utils/"),
    )
    run(failures, "pylint", [
        PYTHON, "-m", "pylint", "--jobs", "0", "--reports", "n", "--max-line-length", "160",
        "--max-complexity", "20", "--rcfile", os.path.join(SANITY_ROOT, "pylint/config/collection.cfg"),
        "--load-plugins", "deprecated,pylint.extensions.mccabe,string_format,unwanted",
        "--collection-name", "vemo.plant", "--collection-version", version,
    ] + python_files, cwd=root, env=pylint_env)


def integration(failures, env, root, tools):
    vemo_cli, lab, write_image = map(os.path.abspath, tools)
    with open(os.path.join(root, "tests/integration/integration_config.yml"), "w") as config:
        json.dump(dict(vemo_cli=vemo_cli, lab=lab, vemo_devsim=os.environ["VEMO_DEVSIM"],
                       write_test_image=write_image, examples=os.path.join(root, "examples")),
                  config, indent=1)
    done = run(failures, "ansible-test integration",
               ansible_test_command("integration") + ["--allow-destructive", "two_sites"],
               cwd=root, env=env)
    print(done.stdout[-3000:])


def main():
    mode, source, version = sys.argv[1:4]
    if mode == "integration" and os.geteuid() != 0:
        print("ansible-test integration: skipped, the lab's namespaces need root")
        return 77
    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="vemo-ansible-test-") as scratch:
        collections = install_collection(source, scratch, version, failures)
        env = ansible_environment(scratch, collections)
        root = os.path.join(collections, "ansible_collections/vemo/plant")
        if mode == "sanity":
            sanity(failures, env, root, version)
        elif mode == "integration":
            integration(failures, env, root, sys.argv[4:7])
        else:
            run(failures, "ansible-test units", ansible_test_command("units"), cwd=root, env=env)
    return failures.finish("ansible-test " + mode)


if __name__ == "__main__":
    sys.exit(main())
