#!/usr/bin/env python3
"""A stand-in of the system's Bluetooth service on a message bus of one's own.

It owns the service's well-known name on the bus given (a private
dbus-daemon's address) and offers what the navigator's back-end asks of it:
one adapter (power, discovery), devices from a scenario that appear when a
search starts, their services as UUIDs, and pairing with a PIN asked of the
agent the client registered. Every call is logged, one line each.

    bluezstub.py --bus ADDRESS --scenario FILE [--log FILE]

The scenario (JSON):
    {"adapter": {"address": "00:AA:BB:CC:DD:EE", "name": "unit"},
     "devices": [{"address": "00:1A:2B:3C:4D:01", "name": "Alice's phone",
                  "class": 5898764, "uuids": ["0000111f-0000-1000-8000-00805f9b34fb"],
                  "pin": "1234"}]}

A device with a "pin" pairs only when the agent answers that PIN; one
without pairs with any answer. It prints "ready" once it owns the name.
Python's standard library runs it (dbuswire.py, beside it, speaks the bus's
wire protocol).
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dbuswire import Connection, DBusError, Variant, ERROR  # noqa: E402

SERVICE = "org.bluez"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
AGENT = "org.bluez.Agent1"
AGENT_MANAGER = "org.bluez.AgentManager1"
PROPERTIES = "org.freedesktop.DBus.Properties"
OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"

FAILED = "org.bluez.Error.Failed"
AUTHENTICATION_FAILED = "org.bluez.Error.AuthenticationFailed"
ALREADY_EXISTS = "org.bluez.Error.AlreadyExists"
INVALID_ARGUMENTS = "org.bluez.Error.InvalidArguments"

LOG = sys.stderr


def log(text):
    LOG.write(text + "\n")
    LOG.flush()


def shown(variant):
    """A property value as the log shows it (True/False for a boolean)."""
    value = variant.value if isinstance(variant, Variant) else variant
    return str(value)


class Thing:
    """An object with properties of one interface."""

    interface = ""

    def __init__(self, bus, path):
        self.bus, self.path, self.props = bus, path, {}
        bus.export(path, PROPERTIES, "Get", self.get)
        bus.export(path, PROPERTIES, "GetAll", self.get_all)
        bus.export(path, PROPERTIES, "Set", self.set)

    def changed(self, names):
        self.bus.signal(self.path, PROPERTIES, "PropertiesChanged", "sa{sv}as",
                        [self.interface, {n: self.props[n] for n in names}, []])

    def get(self, call):
        interface, name = call.body[0], call.body[1]
        if interface != self.interface or name not in self.props:
            raise DBusError(INVALID_ARGUMENTS, "no such property")
        return "v", [self.props[name]]

    def get_all(self, call):
        return "a{sv}", [dict(self.props) if call.body[0] == self.interface else {}]

    def set(self, call):
        interface, name, value = call.body[0], call.body[1], call.body[2]
        log("Set %s %s %s" % (interface, name, shown(value)))
        if interface != self.interface or name not in self.settable():
            raise DBusError(INVALID_ARGUMENTS, "not settable")
        if value.signature != self.props[name].signature:
            raise DBusError(INVALID_ARGUMENTS, "a value of another type")
        self.props[name] = value
        self.changed([name])
        return "", []

    def settable(self):
        return ()


class Root:
    def __init__(self, bus):
        self.bus, self.objects = bus, {}
        bus.export("/", OBJECT_MANAGER, "GetManagedObjects", self.get_managed_objects)

    def get_managed_objects(self, call):
        log("GetManagedObjects")
        return "a{oa{sa{sv}}}", [{path: {thing.interface: thing.props} for path, thing in self.objects.items()}]

    def add(self, thing):
        self.objects[thing.path] = thing
        self.bus.signal("/", OBJECT_MANAGER, "InterfacesAdded", "oa{sa{sv}}",
                        [thing.path, {thing.interface: thing.props}])


class AgentManager:
    def __init__(self, bus):
        self.agents = {}  # sender -> path
        self.default = None
        bus.export("/org/bluez", AGENT_MANAGER, "RegisterAgent", self.register)
        bus.export("/org/bluez", AGENT_MANAGER, "RequestDefaultAgent", self.request_default)
        bus.export("/org/bluez", AGENT_MANAGER, "UnregisterAgent", self.unregister)

    def register(self, call):
        path, capability = call.body[0], call.body[1]
        log("RegisterAgent %s %s" % (path, capability))
        if call.sender in self.agents:
            raise DBusError(ALREADY_EXISTS, "agent registered already")
        self.agents[call.sender] = path
        return "", []

    def request_default(self, call):
        log("RequestDefaultAgent %s" % call.body[0])
        self.default = (call.sender, call.body[0])
        return "", []

    def unregister(self, call):
        log("UnregisterAgent %s" % call.body[0])
        self.agents.pop(call.sender, None)
        return "", []


class Device(Thing):
    interface = DEVICE

    def __init__(self, bus, adapter, manager, described):
        address = described["address"].upper()
        super().__init__(bus, adapter.path + "/dev_" + address.replace(":", "_"))
        self.manager = manager
        self.pin = described.get("pin")
        self.props = {
            "Address": Variant("s", address),
            "Name": Variant("s", described.get("name", "")),
            "Alias": Variant("s", described.get("name", address)),
            "Class": Variant("u", described.get("class", 0)),
            "UUIDs": Variant("as", list(described.get("uuids", []))),
            "Paired": Variant("b", False),
            "Trusted": Variant("b", False),
            "Connected": Variant("b", False),
            "Adapter": Variant("o", adapter.path),
        }
        bus.export(self.path, DEVICE, "Pair", self.pair)
        bus.export(self.path, DEVICE, "CancelPairing", self.cancel_pairing)

    def address(self):
        return self.props["Address"].value

    def pair(self, call):
        log("Pair %s" % self.address())
        if self.props["Paired"].value:
            raise DBusError(ALREADY_EXISTS, "paired already")
        sender, agent_path = call.sender, self.manager.agents.get(call.sender)
        if agent_path is None and self.manager.default:
            sender, agent_path = self.manager.default
        if agent_path is None:
            raise DBusError(AUTHENTICATION_FAILED, "no agent")

        def answered(message):
            if message.kind == ERROR:
                log("Agent refused: %s" % message.error_name)
                self.bus.error(call, AUTHENTICATION_FAILED, "the agent refused")
                return
            pin = message.body[0] if message.body else ""
            log("PIN %s for %s" % (pin, self.address()))
            if self.pin is not None and str(pin) != self.pin:
                log("Pair %s refused" % self.address())
                self.bus.error(call, AUTHENTICATION_FAILED, "wrong PIN")
                return
            self.props["Paired"] = Variant("b", True)
            self.changed(["Paired"])
            log("Paired %s" % self.address())
            self.bus.reply(call)

        self.bus.call(sender, agent_path, AGENT, "RequestPinCode", "o", [self.path], answered)
        return None  # answered once the agent has

    def cancel_pairing(self, call):
        log("CancelPairing %s" % self.address())
        return "", []


class Adapter(Thing):
    interface = ADAPTER

    def __init__(self, bus, root, manager, described, devices):
        super().__init__(bus, "/org/bluez/hci0")
        self.root, self.manager, self.waiting = root, manager, devices
        self.props = {
            "Address": Variant("s", described.get("address", "00:AA:BB:CC:DD:EE")),
            "Name": Variant("s", described.get("name", "unit")),
            "Alias": Variant("s", described.get("name", "unit")),
            "Class": Variant("u", 0),
            # A scenario can start with the adapter on ("powered": true).
            "Powered": Variant("b", bool(described.get("powered", False))),
            "Discovering": Variant("b", False),
        }
        bus.export(self.path, ADAPTER, "StartDiscovery", self.start_discovery)
        bus.export(self.path, ADAPTER, "StopDiscovery", self.stop_discovery)

    def settable(self):
        return ("Powered", "Alias")

    def start_discovery(self, call):
        log("StartDiscovery")
        if not self.props["Powered"].value:
            raise DBusError(FAILED, "not powered")
        self.props["Discovering"] = Variant("b", True)
        self.changed(["Discovering"])
        # The devices are "found" one after the other.
        for i, described in enumerate(self.waiting):
            self.bus.later(0.01 * (i + 1), lambda described=described: self.found(described))
        self.waiting = []
        return "", []

    def found(self, described):
        device = Device(self.bus, self, self.manager, described)
        log("Found %s" % device.address())
        self.root.add(device)

    def stop_discovery(self, call):
        log("StopDiscovery")
        self.props["Discovering"] = Variant("b", False)
        self.changed(["Discovering"])
        return "", []


def main():
    global LOG
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bus", required=True, help="the bus address")
    parser.add_argument("--scenario", help="the adapter and the devices (JSON)")
    parser.add_argument("--log", help="log here instead of standard error")
    args = parser.parse_args()
    LOG = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr
    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)

    bus = Connection(args.bus)
    # 4: do not queue for the name; 1 in the answer: we own it.
    owned = bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "RequestName", "su", [SERVICE, 4])
    if owned.body[0] != 1:
        sys.exit("the name %s is taken" % SERVICE)
    root = Root(bus)
    manager = AgentManager(bus)
    adapter = Adapter(bus, root, manager, scenario.get("adapter", {}), scenario.get("devices", []))
    root.objects[adapter.path] = adapter
    print("ready", flush=True)
    try:
        bus.run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
