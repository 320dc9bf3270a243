#!/usr/bin/python3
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
Debian's python3-dbus and python3-gi run it.
"""

import argparse
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.bluez"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
AGENT = "org.bluez.Agent1"
AGENT_MANAGER = "org.bluez.AgentManager1"
PROPERTIES = "org.freedesktop.DBus.Properties"
OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"


class Failed(dbus.DBusException):
    _dbus_error_name = "org.bluez.Error.Failed"


class AuthenticationFailed(dbus.DBusException):
    _dbus_error_name = "org.bluez.Error.AuthenticationFailed"


class AlreadyExists(dbus.DBusException):
    _dbus_error_name = "org.bluez.Error.AlreadyExists"


class InvalidArguments(dbus.DBusException):
    _dbus_error_name = "org.bluez.Error.InvalidArguments"


def log(text):
    LOG.write(text + "\n")
    LOG.flush()


class Thing(dbus.service.Object):
    """An object with properties of one interface."""

    interface = ""

    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.path = path
        self.props = {}

    def changed(self, names):
        self.PropertiesChanged(self.interface, {n: self.props[n] for n in names}, dbus.Array([], signature="s"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != self.interface or name not in self.props:
            raise InvalidArguments("no such property")
        return self.props[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != self.interface:
            return dbus.Dictionary({}, signature="sv")
        return dbus.Dictionary(self.props, signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        log("Set %s %s %s" % (interface, name, bool(value) if isinstance(value, dbus.Boolean) else value))
        if interface != self.interface or name not in self.settable():
            raise InvalidArguments("not settable")
        self.props[name] = value
        self.changed([name])

    def settable(self):
        return ()

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Root(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/")
        self.objects = {}

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        log("GetManagedObjects")
        return {path: {thing.interface: thing.props} for path, thing in self.objects.items()}

    def add(self, thing):
        self.objects[thing.path] = thing
        self.InterfacesAdded(thing.path, {thing.interface: thing.props})

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OBJECT_MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


class AgentManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/bluez")
        self.agents = {}  # sender -> path
        self.default = None

    @dbus.service.method(AGENT_MANAGER, in_signature="os", sender_keyword="sender")
    def RegisterAgent(self, path, capability, sender=None):
        log("RegisterAgent %s %s" % (path, capability))
        if sender in self.agents:
            raise AlreadyExists("agent registered already")
        self.agents[sender] = str(path)

    @dbus.service.method(AGENT_MANAGER, in_signature="o", sender_keyword="sender")
    def RequestDefaultAgent(self, path, sender=None):
        log("RequestDefaultAgent %s" % path)
        self.default = (sender, str(path))

    @dbus.service.method(AGENT_MANAGER, in_signature="o", sender_keyword="sender")
    def UnregisterAgent(self, path, sender=None):
        log("UnregisterAgent %s" % path)
        self.agents.pop(sender, None)


class Device(Thing):
    interface = DEVICE

    def __init__(self, bus, adapter, spec):
        address = spec["address"].upper()
        super().__init__(bus, adapter.path + "/dev_" + address.replace(":", "_"))
        self.bus = bus
        self.pin = spec.get("pin")
        self.props = {
            "Address": dbus.String(address),
            "Name": dbus.String(spec.get("name", "")),
            "Alias": dbus.String(spec.get("name", address)),
            "Class": dbus.UInt32(spec.get("class", 0)),
            "UUIDs": dbus.Array(spec.get("uuids", []), signature="s"),
            "Paired": dbus.Boolean(False),
            "Trusted": dbus.Boolean(False),
            "Connected": dbus.Boolean(False),
            "Adapter": dbus.ObjectPath(adapter.path),
        }

    @dbus.service.method(DEVICE, in_signature="", out_signature="", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Pair(self, sender=None, reply=None, error=None):
        log("Pair %s" % self.props["Address"])
        if self.props["Paired"]:
            error(AlreadyExists("paired already"))
            return
        agent_path = MANAGER.agents.get(sender)
        if agent_path is None and MANAGER.default:
            sender, agent_path = MANAGER.default
        if agent_path is None:
            error(AuthenticationFailed("no agent"))
            return
        agent = dbus.Interface(self.bus.get_object(sender, agent_path), AGENT)

        def answered(pin):
            log("PIN %s for %s" % (pin, self.props["Address"]))
            if self.pin is not None and str(pin) != self.pin:
                log("Pair %s refused" % self.props["Address"])
                error(AuthenticationFailed("wrong PIN"))
                return
            self.props["Paired"] = dbus.Boolean(True)
            self.changed(["Paired"])
            log("Paired %s" % self.props["Address"])
            reply()

        def refused(e):
            log("Agent refused: %s" % e.get_dbus_name())
            error(AuthenticationFailed("the agent refused"))

        agent.RequestPinCode(dbus.ObjectPath(self.path), reply_handler=answered, error_handler=refused, timeout=20)

    @dbus.service.method(DEVICE)
    def CancelPairing(self):
        log("CancelPairing %s" % self.props["Address"])


class Adapter(Thing):
    interface = ADAPTER

    def __init__(self, bus, root, spec, devices):
        super().__init__(bus, "/org/bluez/hci0")
        self.bus = bus
        self.root = root
        self.waiting = devices
        self.props = {
            "Address": dbus.String(spec.get("address", "00:AA:BB:CC:DD:EE")),
            "Name": dbus.String(spec.get("name", "unit")),
            "Alias": dbus.String(spec.get("name", "unit")),
            "Class": dbus.UInt32(0),
            "Powered": dbus.Boolean(False),
            "Discovering": dbus.Boolean(False),
        }

    def settable(self):
        return ("Powered", "Alias")

    @dbus.service.method(ADAPTER)
    def StartDiscovery(self):
        log("StartDiscovery")
        if not self.props["Powered"]:
            raise Failed("not powered")
        self.props["Discovering"] = dbus.Boolean(True)
        self.changed(["Discovering"])
        # The devices are "found" one after the other.
        for i, spec in enumerate(self.waiting):
            GLib.timeout_add(10 * (i + 1), self.found, spec)
        self.waiting = []

    def found(self, spec):
        device = Device(self.bus, self, spec)
        log("Found %s" % device.props["Address"])
        self.root.add(device)
        return False

    @dbus.service.method(ADAPTER)
    def StopDiscovery(self):
        log("StopDiscovery")
        self.props["Discovering"] = dbus.Boolean(False)
        self.changed(["Discovering"])


def main():
    global LOG, MANAGER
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

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.bus)
    name = dbus.service.BusName(SERVICE, bus)
    root = Root(bus)
    MANAGER = AgentManager(bus)
    adapter = Adapter(bus, root, scenario.get("adapter", {}), scenario.get("devices", []))
    root.objects[adapter.path] = adapter
    print("ready", flush=True)
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _: loop.quit())
    try:
        loop.run()
    except KeyboardInterrupt:
        pass
    del name


if __name__ == "__main__":
    main()
