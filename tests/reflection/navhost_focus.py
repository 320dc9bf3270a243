#!/usr/bin/env python3
"""The Focus user interface from outside: navhost headless with the
inter-process port on the demo data, a Focus client of tools/ipcclient's
focus module that registers, takes the screen, selects the demo's template
10, sets a caption and commits; a text script inside the navigator waits for
the Focus screen (gadget 257), takes its picture and taps the screen's
button, which reaches the client as pressed and released. A wrong session
number and a commit before registering are answered with their codes. A
client registered as 1 changes and restores a main-menu caption through the
navigator's own client and hears when the user picks that entry. The
template's texts come from the resource pack in the user's language: with
the language set to French through the settings service, the pack is
opened again and the screen shows the French texts.

    navhost_focus.py <navhost> <demo data folder> <ipcclient folder> <pxnconfig.py> <folder for the pictures>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

navhost, demo, client_folder, writer_path, pictures = sys.argv[1:6]
sys.path.insert(0, client_folder)
sys.path.insert(0, os.path.dirname(os.path.abspath(writer_path)))
import focus  # noqa: E402
import ipcclient as ipc  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navhost_support import (bmp_to_png, check, connected, data_copy, failures, free_port,  # noqa: E402
                             navigator_identity, pixel)

KEY = b"the focus test's key"
NAVIGATOR = [("root", "navigator"), ("model", "bench")]
CLIENT = [("root", "tester"), ("app", "focus")]
CAPTION = "Hello, Focus"

# Inside the navigator: wait for the Focus screen, picture it, tap its
# button "Press" (left 10, top 212, 150 x 52: its centre 85, 238 is 57, 210
# in the scripts' 320 x 240 coordinates), picture it again, then wait for
# the test's word to end.
SCRIPT = """; the Focus screen of a client
FLUSHON
:waitscreen
WAIT 1
#ifngadget CFocusGadget
GOTO waitscreen
#endif
; the start's welcome notice (a second and a half) has gone before the picture
WAIT 2
LOG the Focus screen is shown
DUMP focus_shown
MOUSEEVENT,0,57,210
MOUSEEVENT,2,57,210
WAIT 1
DUMP focus_tapped
:waitfrench
WAIT 1
#ifnexists french.go
GOTO waitfrench
#endif
WAIT 1
DUMP focus_french
:waitdamaged
WAIT 1
#ifnexists damaged.go
GOTO waitdamaged
#endif
WAIT 1
DUMP focus_damaged
:waitmenu
WAIT 1
#ifnexists menu.go
GOTO waitmenu
#endif
WAIT 1
#ifgadget CMainMenuGadget
MOUSEEVENT,0,264,220
MOUSEEVENT,2,264,220
WAIT 2
#endif
KEYPRESS m
WAIT 2
DUMP menu_before
:waitcaption
WAIT 1
#ifnexists caption.go
GOTO waitcaption
#endif
WAIT 1
DUMP menu_caption
:waitrestore
WAIT 1
#ifnexists restore.go
GOTO waitrestore
#endif
WAIT 1
DUMP menu_restored
:waitflash
WAIT 1
#ifnexists flash.go
GOTO waitflash
#endif
DUMP menu_flash
:waitpress
WAIT 1
#ifnexists press.go
GOTO waitpress
#endif
WAIT 2
MOUSEEVENT,0,270,53
MOUSEEVENT,2,270,53
WAIT 2
:waitend
WAIT 1
#ifnexists end.go
GOTO waitend
#endif
END
"""


def wait_file(path, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not os.path.exists(path):
        if host.poll() is not None:
            return False
        time.sleep(0.1)
    time.sleep(0.3)  # written whole
    return os.path.exists(path)


work = tempfile.mkdtemp()
host = None
try:
    os.makedirs(pictures, exist_ok=True)
    data = os.path.join(work, "data")
    data_copy(demo, data)
    check(os.path.exists(os.path.join(data, "rizevud", "focus", "Template10.fba")), "the demo data hold template 10")
    navigator_identity(data, NAVIGATOR, [(KEY, CLIENT)])
    with open(os.path.join(data, "master.script"), "w") as f:
        f.write(SCRIPT)
    open(os.path.join(data, "autostart.txt"), "w").close()
    port = free_port()
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\n[Reflection]\nPort=%d\n[UserInterface]\nDescribeScreens=true\n" % port)
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    out_path, err_path = os.path.join(work, "out"), os.path.join(work, "err")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--input", accept, "--png", os.path.join(work, "last.png")],
                            stdout=open(out_path, "w"), stderr=open(err_path, "w"))

    def session_client():
        client = connected(port, host)
        auth = ipc.Authenticator(client, CLIENT, [(KEY, NAVIGATOR)])
        check(auth.run(60, lambda m: None), "authenticated: %s" % auth.failed)
        client.send_message(ipc.publication([67, focus.FOCUS], [67]))
        return client

    def expect(client, method, what, seconds=60):
        """The next Focus message of that method (others are kept)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            message = client.read_message(max(0.0, deadline - time.monotonic()))
            if message is None:
                break
            parsed = focus.parse(message)
            if parsed and parsed[0] == method:
                return parsed[1]
            if parsed:
                client.seen.append(parsed)
        check(False, "%s: nothing came" % what)
        return None

    a = session_client()
    a.seen = []
    a.send_message(focus.client_register(5))
    a.send_message(focus.client_priority(20))
    check(expect(a, focus.FULL_MODE, "full mode") == (), "the client with priority 20 owns the screen")
    a.send_message(focus.client_select_template(1, 10))
    a.send_message(focus.client_set_property(1, 1, 1, focus.text_value(CAPTION)))
    a.send_message(focus.client_commit(1))
    reply = expect(a, focus.REPLY, "the commit's reply")
    check(reply == (2, 0), "template, caption and commit carried out: %s" % (reply,))

    # The script shows, pictures and taps the screen.
    shown = os.path.join(data, "focus_shown.bmp")
    check(wait_file(shown, 120), "the script saw gadget 257 and took its picture")
    events = []
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and len([e for e in events if e[1] == 2]) < 2:
        event = expect(a, focus.RAISE_EVENT, "an event of the tap", max(1.0, deadline - time.monotonic()))
        if event is None:
            break
        events.append(event)
    button_events = [(e[0], e[1], e[2]) for e in events if e[1] == 2]
    check(button_events == [(1, 2, 1), (1, 2, 2)], "the tap reached the client as pressed and released: %s" % events)
    if os.path.exists(shown):
        bmp = bmp_to_png(shown, os.path.join(pictures, "navhost-focus-shown.png"))
        # The title label's box is dark blue (0x000040) across the top.
        r, g, b = pixel(bmp, 5, 40)
        check(b > r and b > g, "the title's box is drawn in the template's blue: %s" % ((r, g, b),))
        # The graphic of the Focus resource pack (image 500, a yellow sun on
        # the background's blue) somewhere in its control's box.
        sun = [pixel(bmp, x, y) for y in range(56, 120, 2) for x in range(408, 472, 2)]
        yellow = sum(1 for r, g, b in sun if r > 200 and g > 180 and b < 80)
        check(yellow > 40, "the pack's image is drawn in its control (%d yellow samples)" % yellow)
    tapped = os.path.join(data, "focus_tapped.bmp")
    if wait_file(tapped, 60):
        bmp_to_png(tapped, os.path.join(pictures, "navhost-focus-tapped.png"))
    err = open(err_path, errors="replace").read()
    check("CFocusGadget" in err, "the screen's description names the Focus gadget")

    # The pack's texts in another language: the settings service sets
    # French (3); the language change reopens the pack, which loads its
    # item 7, with no client registering anew; the screen committed again
    # shows "Un écran ..." and "Retour".
    settings = connected(port, host)
    auth = ipc.Authenticator(settings, CLIENT, [(KEY, NAVIGATOR)])
    check(auth.run(60, lambda m: None), "the settings peer authenticated: %s" % auth.failed)
    settings.send_message(ipc.publication([40], []))

    def set_language(request, number):
        settings.send_message(ipc.set_setting(request, 1, ipc.INTEGER, number))
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            message = settings.read_message(max(0.0, deadline - time.monotonic()))
            if message is None:
                break
            answer = ipc.parse_setting_value(message)
            if answer and answer[1] == request:
                return answer
        return None

    answer = set_language(30, 3)
    check(answer is not None and answer[4] == 3, "the language is set to French: %s" % (answer,))
    a.send_message(focus.client_select_template(1, 10))
    a.send_message(focus.client_set_property(1, 1, 1, focus.text_value(CAPTION)))
    a.send_message(focus.client_commit(1))
    reply = expect(a, focus.REPLY, "the French screen's reply")
    check(reply == (2, 0), "the screen committed again: %s" % (reply,))
    open(os.path.join(data, "french.go"), "w").close()
    french = os.path.join(data, "focus_french.bmp")
    if wait_file(french, 120) and os.path.exists(shown):
        english_bmp = bmp_to_png(shown, os.path.join(pictures, "navhost-focus-shown.png"))
        french_bmp = bmp_to_png(french, os.path.join(pictures, "navhost-focus-french.png"))

        def changed(left, top, width, height):
            return sum(1 for y in range(top, top + height, 2) for x in range(left, left + width, 2)
                       if pixel(english_bmp, x, y) != pixel(french_bmp, x, y))
        # The text of control 3 and the caption of button 4 change; the
        # title (the client's own caption) does not.
        check(changed(20, 64, 380, 60) > 100, "the pack's text 1000 is drawn in French (%d)" % changed(20, 64, 380, 60))
        check(changed(330, 220, 130, 36) > 20, "button 4 shows the French text 1001 (%d)" % changed(330, 220, 130, 36))
        title = [(x, y) for y in range(0, 48) for x in range(0, 480) if pixel(english_bmp, x, y) != pixel(french_bmp, x, y)]
        if title:
            xs, ys = [x for x, _ in title], [y for _, y in title]
            shutil.copy(os.path.join(pictures, "navhost-focus-french.png"), os.path.join(pictures, "navhost-focus-french-title.png"))
        check(not title, "the client's title stays as it was%s" %
              ("" if not title else " (%d pixels differ in x %d-%d, y %d-%d: navhost-focus-french-title.png)" %
               (len(title), min(xs), max(xs), min(ys), max(ys))))
    else:
        check(False, "the script pictured the French screen")
    err = open(err_path, errors="replace").read()
    check("focus: the resource pack" not in err, "the demo pack and its texts are taken whole")

    # A pack a client places in the pack's own folder is preferred at the
    # next registration; its French table counts three texts and holds two:
    # it is named with its reason and not used, the images are: the texts
    # are not found, the sun is still drawn.
    own = os.path.join(data, "var", "tmp", "focus_resources")
    os.makedirs(own, exist_ok=True)
    pack = open(os.path.join(data, "rizevud", "focus", "data_focus.chk"), "rb").read()
    table = b"\x02\x00\x00\x02Un \xe9cran"
    check(table in pack, "the demo pack holds its French table")
    with open(os.path.join(own, "data_focus.chk"), "wb") as f:
        f.write(pack.replace(table, b"\x02\x00\x00\x03Un \xe9cran"))
    e = session_client()
    a.send_message(focus.client_select_template(1, 10))
    a.send_message(focus.client_set_property(1, 1, 1, focus.text_value(CAPTION)))
    a.send_message(focus.client_commit(1))
    check(expect(a, focus.REPLY, "the damaged pack's screen's reply") == (2, 0), "the screen committed again")
    open(os.path.join(data, "damaged.go"), "w").close()
    damaged = os.path.join(data, "focus_damaged.bmp")
    if wait_file(damaged, 120):
        damaged_bmp = bmp_to_png(damaged, os.path.join(pictures, "navhost-focus-damaged-texts.png"))
        sun = [pixel(damaged_bmp, x, y) for y in range(56, 120, 2) for x in range(408, 472, 2)]
        check(sum(1 for r, g, b in sun if r > 200 and g > 180 and b < 80) > 40,
              "the placed pack's images are used")
    else:
        check(False, "the script pictured the screen with the damaged texts")
    err = open(err_path, errors="replace").read()
    reason = ("its texts of language 3 (item 7) hold 2 whole texts of the 3 they count; they are not used")
    check("focus: the resource pack %s: %s" % (os.path.join(own, "data_focus.chk"), reason) in err,
          "the damaged pack is named by its path with its reason: %s" %
          [line for line in err.splitlines() if line.startswith("focus:")])
    os.remove(os.path.join(own, "data_focus.chk"))
    check(set_language(31, 0) is not None, "the language back to English")
    e.close()
    settings.close()

    # A session number the client was not given: the message is refused
    # with -16, counted up to the failing one (the template load is 0).
    a.send_message(focus.client_select_template(2, 10))
    a.send_message(focus.client_set_property(9, 1, 1, focus.text_value("wrong")))
    a.send_message(focus.client_commit(2))
    check(expect(a, focus.REPLY, "the wrong session's reply") == (1, -16), "a wrong session is answered -16")
    # A control of no client's: -12.
    a.send_message(focus.client_select_template(3, 10))
    a.send_message(focus.client_set_property(3, 77, 1, focus.text_value("none")))
    a.send_message(focus.client_commit(3))
    check(expect(a, focus.REPLY, "the missing control's reply") == (1, -12), "a missing control is answered -12")
    # A commit before registering.
    b = session_client()
    b.seen = []
    b.send_message(focus.client_commit(128))
    check(expect(b, focus.REPLY, "commit before registering") == (0, -18), "a commit before registering is -18")
    # A template request from a client that does not own the screen.
    b.send_message(focus.client_register(6))
    b.send_message(focus.client_select_template(1, 10))
    check(expect(b, focus.BACKGROUND_MODE, "background") == (), "a client without the screen gets BackgroundMode")
    check(host.poll() is None, "navhost runs on")

    # The navigator's own client: when the remote clients give up the
    # screen it owns it again (priority 10) and offers template 1 to a
    # client registered as 1, whose caption for control 4 lands on the
    # main menu's item 19542 ("Help me!" on the menu's first page);
    # removing the control's items brings the item's own text back.
    a.send_message(focus.client_priority(0))
    check(expect(a, focus.BACKGROUND_MODE, "a gives up") == (), "a client at priority 0 loses the screen")
    open(os.path.join(data, "menu.go"), "w").close()
    before = os.path.join(data, "menu_before.bmp")
    check(wait_file(before, 120), "the main menu's picture before")
    c = session_client()
    c.seen = []
    c.send_message(focus.client_register(1))
    c.send_message(focus.client_priority(5))
    offered = expect(c, focus.TEMPLATE, "the own client's template")
    check(offered is not None and offered[1] == 1, "client 1 is offered template 1: %s" % (offered,))
    if offered:
        s = offered[0]
        c.send_message(focus.client_set_property(s, 4, 1, focus.text_value("Focus caption")))
        c.send_message(focus.client_commit(s))
        check(expect(c, focus.REPLY, "the caption's reply") == (1, 0), "the menu caption is taken")
        open(os.path.join(data, "caption.go"), "w").close()
        caption = os.path.join(data, "menu_caption.bmp")
        check(wait_file(caption, 120), "the main menu's picture with the caption")
        # A menu entry takes captions and images only; a failure in the
        # shared session starts a new one instead of a reply.
        c.send_message(focus.client_set_property(s, 4, 3, focus.value(1, 0)))
        c.send_message(focus.client_commit(s))
        renewed = expect(c, focus.TEMPLATE, "a new session after the refusal")
        check(renewed is not None and renewed[1] == 1 and renewed[0] != s,
              "a refused property in the shared session gives a new session: %s" % (renewed,))
        s = renewed[0] if renewed else s
        c.send_message(focus.client_remove_all_items(s, 4))
        c.send_message(focus.client_commit(s))
        reply = expect(c, focus.REPLY, "the reset's reply")
        check(reply == (1, 0), "the menu item is reset: %s" % (reply,))
        open(os.path.join(data, "restore.go"), "w").close()
        restored = os.path.join(data, "menu_restored.bmp")
        check(wait_file(restored, 120), "the main menu's picture restored")
        # The shared flash message, shown once at the commit.
        c.send_message(focus.client_set_property(s, 128, 1, focus.text_value("A flash from client 1")))
        c.send_message(focus.client_commit(s))
        check(expect(c, focus.REPLY, "the flash message's reply") == (3, 0), "the flash message is taken")
        open(os.path.join(data, "flash.go"), "w").close()
        flash = os.path.join(data, "menu_flash.bmp")
        check(wait_file(flash, 120), "the main menu's picture with the flash message")
        if all(os.path.exists(p) for p in (before, caption, restored, flash)):
            shots = [bmp_to_png(path, os.path.join(pictures, "navhost-focus-%s.png" % name))
                     for path, name in ((before, "menu-before"), (caption, "menu-caption"),
                                        (restored, "menu-restored"), (flash, "menu-flash"))]

            def differing(one, other):
                # The menu's area only: the status band's clock may move.
                return sum(1 for y in range(40, 272, 2) for x in range(0, 480, 2)
                           if pixel(one, x, y) != pixel(other, x, y))
            check(differing(shots[0], shots[1]) > 20, "the caption changed the menu's picture")
            check(differing(shots[0], shots[2]) == 0, "the reset brought the menu's picture back")
        # Picking the entry of control 4 ("Help me!", top right of the
        # menu's first page) is reported to client 1 as a release of 4.
        c.seen = []
        open(os.path.join(data, "press.go"), "w").close()
        picked = expect(c, focus.RAISE_EVENT, "the menu's report of the picked entry", 120)
        check(picked is not None and picked[1:3] == (4, 2),
              "the picked menu entry reaches client 1 as event 2 of control 4: %s" % (picked,))
        c.close()
    # A remote Focus host: the navigator's Focus client registers with it
    # as 42 at priority 0, and takes full mode when the host gives it.
    h = connected(port, host)
    auth = ipc.Authenticator(h, CLIENT, [(KEY, NAVIGATOR)])
    check(auth.run(60, lambda m: None), "the remote host authenticated: %s" % auth.failed)
    h.send_message(ipc.publication([67], [67, focus.FOCUS]))
    h.seen = []
    check(expect(h, focus.REGISTER_CLIENT, "the navigator's client registers") == (42,),
          "the navigator's Focus client registers as 42")
    check(expect(h, focus.SET_PRIORITY, "the navigator's client's priority") == (0,),
          "the navigator's Focus client asks with priority 0")
    h.send_message(focus.host_full_mode())
    h.send_message(focus.host_reply(2, -14))
    deadline = time.monotonic() + 60
    out = ""
    while time.monotonic() < deadline:
        out = open(out_path, errors="replace").read()
        if "ERROR CFocusClient::Reply: msgCount = 2, code = -14" in out:
            break
        time.sleep(0.2)
    check("Hurray for FULL mode!" in out, "the navigator's client takes full mode")
    check("ERROR CFocusClient::Reply: msgCount = 2, code = -14" in out, "an error reply is reported")
    h.close()
    open(os.path.join(data, "end.go"), "w").close()
    a.close()
    b.close()
    # The script ends at the word; the host runs on until it is stopped
    # (its frame count is far beyond the test), so it is stopped here.
    time.sleep(1)
    check(host.poll() is None, "navhost runs on after the script's end")
finally:
    if host and host.poll() is None:
        host.terminate()
        try:
            host.wait(30)
        except subprocess.TimeoutExpired:
            host.kill()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
