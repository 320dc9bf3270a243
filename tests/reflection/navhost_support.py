"""What the tests of the inter-process port from outside share: the list of
failed checks, a free loopback port, and a copy of the demo data."""

import os
import shutil
import socket

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def data_copy(src, dest):
    """The demo data, the large packs and fonts linked, the rest copied."""
    os.makedirs(dest)
    for name in os.listdir(src):
        path = os.path.join(src, name)
        if name.endswith((".chk", ".ttf")):
            os.symlink(os.path.realpath(path), os.path.join(dest, name))
        elif os.path.isdir(path):
            shutil.copytree(path, os.path.join(dest, name))
        else:
            shutil.copy(path, dest)
