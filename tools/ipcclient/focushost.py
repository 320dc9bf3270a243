#!/usr/bin/env python3
"""A remote Focus host for the navigator's widget bridge: it connects to the
navigator's inter-process port, authenticates, publishes the host side of
the Focus interface (70) and so receives the navigator's Focus client, which
registers as 42. When that client asks for the screen (a priority above 0)
the host gives it full mode; every screen the navigator then mirrors comes as
SelectTemplate(s, T), one SetProperty per widget and Commit(s), which the
host answers with Reply(count, 0) and prints as one JSON line:

    {"session": s, "template": T, "controls": {"30": {"caption": "Main menu"}, ...},
     "focus": 21}

Controls carry "caption" (property 1), "graphic" (2, the host's image number)
and "enabled" (3); "focus" is property 8 of control 0. A press on a control
is sent as RaiseEvent(s, control, 1) then (s, control, 2):

    focushost.py --identity FILE [--port 3000] [--seconds 60]
                 [--tap-caption TEXT | --tap-control N] [--screens FILE]

--tap-caption presses, once, the first control whose caption is TEXT on the
first screen that shows it; --tap-control presses that control on the first
screen. The press waits until no new screen has come for a second (the
navigator sends a screen again when it gets full mode) and goes to the
latest session. --screens also writes the JSON lines to a file (flushed per line).
"""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import focus  # noqa: E402
import ipcclient as ipc  # noqa: E402

PRESSED, RELEASED = 1, 2
SETTLE = 1.0  # seconds without a new screen before a press
CAPTION, GRAPHIC, ENABLED, FOCUS_PROPERTY = 1, 2, 3, 8


class Screen:
    """One mirrored screen as its messages build it."""

    def __init__(self, session, template):
        self.session = session
        self.template = template
        self.controls = {}
        self.focus = None
        self.count = 0  # the template counts as message 0

    def set(self, control, prop, val):
        self.count += 1
        kind, datum = val
        if control == 0 and prop == FOCUS_PROPERTY:
            self.focus = datum
            return
        entry = self.controls.setdefault(str(control), {})
        if prop == CAPTION:
            entry["caption"] = datum
        elif prop == GRAPHIC:
            entry["graphic"] = datum
        elif prop == ENABLED:
            entry["enabled"] = bool(datum)
        else:
            entry[str(prop)] = datum

    def as_json(self):
        out = {"session": self.session, "template": self.template, "controls": self.controls}
        if self.focus is not None:
            out["focus"] = self.focus
        return json.dumps(out, sort_keys=True, ensure_ascii=False)


def main(argv):
    parser = argparse.ArgumentParser(description="A remote Focus host for the navigator's widget bridge.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=3000)
    parser.add_argument("--identity", required=True, help="the identities to authenticate with")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--tap-caption")
    parser.add_argument("--tap-control", type=int)
    parser.add_argument("--screens", help="also write the screens' JSON lines to this file")
    args = parser.parse_args(argv)
    try:
        own, peers = ipc.read_identity(args.identity)
        client = ipc.Client(args.host, args.port)
    except (OSError, ValueError) as error:
        print("focushost: %s" % error, file=sys.stderr)
        return 1
    authenticator = ipc.Authenticator(client, own, peers)
    if not authenticator.run(args.seconds, lambda message: None):
        print("focushost: authentication failed: %s" % (authenticator.failed or "no answer in time"), file=sys.stderr)
        return 3
    # The host's side of the Focus interface only: the navigator's client
    # end is the one that registers here.
    client.send_message(ipc.publication([67], [67, focus.FOCUS]))
    screens_file = open(args.screens, "w", encoding="utf-8") if args.screens else None
    registered = None
    full_mode = False
    screen = None
    tapped = False
    target = None
    last_commit = 0.0
    deadline = time.monotonic() + args.seconds
    while time.monotonic() < deadline:
        message = client.read_message(min(SETTLE / 2, max(0.0, deadline - time.monotonic())))
        parsed = focus.parse(message) if message is not None else None
        if message is None and client.closed:
            break
        if not parsed or parsed[1] is None:
            parsed = (None, None)
        method, arguments = parsed
        if method == focus.REGISTER_CLIENT:
            registered = arguments[0]
            print("client %d registered" % registered)
        elif method == focus.SET_PRIORITY:
            priority = arguments[0]
            print("client %s priority %d" % (registered, priority))
            if priority > 0 and not full_mode:
                full_mode = True
                client.send_message(focus.host_full_mode())
            elif priority == 0 and full_mode:
                full_mode = False
                client.send_message(focus.host_background_mode())
        elif method == focus.SELECT_TEMPLATE:
            session, template = arguments
            if not full_mode:
                client.send_message(focus.host_background_mode())
                continue
            screen = Screen(session, template)
        elif method == focus.SET_PROPERTY:
            session, control, prop, val = arguments
            if screen and session == screen.session:
                screen.set(control, prop, val)
        elif method == focus.COMMIT:
            if not screen or arguments[0] != screen.session:
                client.send_message(focus.host_reply(0, -16))
                continue
            client.send_message(focus.host_reply(screen.count, 0))
            line = screen.as_json()
            print(line)
            if screens_file:
                screens_file.write(line + "\n")
                screens_file.flush()
            last_commit = time.monotonic()
            if not tapped and target is None and args.tap_control is not None:
                target = args.tap_control
            elif not tapped and target is None and args.tap_caption is not None:
                for control, entry in sorted(screen.controls.items(), key=lambda c: int(c[0])):
                    if entry.get("caption") == args.tap_caption:
                        target = int(control)
                        break
        press_now = target is not None and not tapped and screen and time.monotonic() - last_commit >= SETTLE
        if press_now:
            # On the screen as it stands: the navigator heeds events of its
            # current session only.
            tapped = True
            print("pressing control %d in session %d" % (target, screen.session))
            client.send_message(focus.host_raise_event(screen.session, target, PRESSED))
            client.send_message(focus.host_raise_event(screen.session, target, RELEASED))
        sys.stdout.flush()
    if screens_file:
        screens_file.close()
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
