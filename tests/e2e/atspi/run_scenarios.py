#!/usr/bin/python3
"""QUORV as a person with a screen reader uses it.

Run inside a private D-Bus session (run_in_session.sh). Starts a private X display, the
accessibility bus, the virtual mouse, QUORVMON and QUORV from the program folder with a
private home, finds controls by role and name through AT-SPI, presses them, and checks
what the mouse received. Exit status: 0 passed, 1 failed, 77 skipped (only when the X
display or the accessibility bus cannot start here).
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Every wait ends by then, so the whole run stays within about a minute and a half.
RUN_DEADLINE = time.monotonic() + 90
PROGRAM_DIR = os.environ.get("QUORV_PROGRAM_DIR", "")
TEST_PROGRAM_DIR = os.environ.get("QUORV_TEST_PROGRAM_DIR", "")
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


class Failed(Exception):
    pass


class Skipped(Exception):
    pass


def wait_for(what, probe, timeout=10.0):
    """Polls probe() until it gives a true value; AT-SPI errors while a program settles
    count as 'not yet'."""
    from gi.repository import GLib

    deadline = min(time.monotonic() + timeout, RUN_DEADLINE)
    last_error = ""
    while True:
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:
            last_error = f" (last error: {error.message})"
        if time.monotonic() >= deadline:
            raise Failed(f"no {what} within {timeout:g} s{last_error}")
        time.sleep(0.1)


def child_pids(parent):
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent:
            pids.append(int(entry))
    return pids


class Processes:
    """Every process the run starts, each with its log file. This process is made the
    reaper of their orphans (daemons such as the accessibility bus's own dbus-daemon), so
    ending them all leaves nothing behind."""

    def __init__(self, folder, env):
        self.folder, self.env, self.started = folder, env, []
        ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER

    def start(self, name, args, **options):
        log = open(os.path.join(self.folder, name + ".log"), "wb")
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   env=self.env, **options)
        self.started.append((name, process, log))
        return process

    def log_of(self, name):
        with open(os.path.join(self.folder, name + ".log"), errors="replace") as log:
            return log.read()

    def end_all(self):
        for _, process, log in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()
        for attempt in range(30):
            orphans = child_pids(os.getpid())
            if not orphans:
                return
            for pid in orphans:
                try:
                    os.kill(pid, signal.SIGTERM if attempt < 20 else signal.SIGKILL)
                    os.waitpid(pid, os.WNOHANG)
                except (ProcessLookupError, ChildProcessError):
                    pass
            time.sleep(0.1)


def private_environment(root):
    env = dict(os.environ)
    folders = {"HOME": root, "XDG_CONFIG_HOME": f"{root}/config", "XDG_RUNTIME_DIR": f"{root}/runtime",
               "XDG_DOCUMENTS_DIR": f"{root}/Documents", "XDG_DATA_HOME": f"{root}/data"}
    for variable, folder in folders.items():
        os.makedirs(folder, mode=0o700, exist_ok=True)
        env[variable] = folder
    env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QUORV_HID_VIRTUAL_ONLY="1")
    return env


def start_display(processes):
    """The private X server, started and checked by the same helper the test binaries use:
    it prints the display once that takes clients, and is ended with the other processes."""
    helper = os.path.join(TEST_PROGRAM_DIR, "quorv_x_display")
    if not os.access(helper, os.X_OK):
        raise Failed(f"QUORV_TEST_PROGRAM_DIR ({TEST_PROGRAM_DIR!r}) holds no quorv_x_display")
    server = processes.start("display", [helper])
    # The helper tries a few times itself and bounds each try; this bounds the whole.
    deadline = min(time.monotonic() + 40, RUN_DEADLINE)
    while time.monotonic() < deadline:
        display = next((line for line in processes.log_of("display").splitlines() if line.startswith(":")), None)
        if display:
            processes.env["DISPLAY"] = display
            os.environ["DISPLAY"] = display
            return
        if server.poll() is not None:
            break
        time.sleep(0.05)
    raise Skipped("no X display: " + processes.log_of("display").strip()[-600:])


def start_accessibility_bus(processes):
    launcher = next((path for path in BUS_LAUNCHERS if os.access(path, os.X_OK)), None)
    if not launcher:
        raise Skipped("no at-spi-bus-launcher (package at-spi2-core)")
    processes.start("at-spi-bus-launcher", [launcher, "--launch-immediately"])
    # This process talks to the bus too: its environment must be the programs' one.
    os.environ.update(processes.env)
    from gi.repository import Gio, GLib

    def bus_address():
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 1000, None)
        return reply.unpack()[0]

    try:
        wait_for("accessibility bus", bus_address, timeout=10)
        import pyatspi

        # A call the registry answers: the desktop's child count.
        wait_for("accessibility registry", lambda: pyatspi.Registry.getDesktop(0).childCount >= 0, timeout=10)
    except Failed as error:
        raise Skipped(f"{error}: " + processes.log_of("at-spi-bus-launcher").strip()[-300:])


# ---------------------------------------------------------------- the mouse


def virtual_mouse(env, *words):
    result = subprocess.run([os.path.join(PROGRAM_DIR, "virtual-mouse"), *words], env=env, capture_output=True,
                            text=True, timeout=10)
    if result.returncode != 0:
        raise Failed(f"virtual-mouse {' '.join(words)}: {result.stderr.strip()}")
    return result.stdout


def received(env):
    """The feature reports the mouse got, as ('command@address', payload) in order."""
    reports = []
    for line in virtual_mouse(env, "log").splitlines():
        if not line.startswith("set "):
            continue
        data = bytes.fromhex(line[4:])
        length = data[4] | data[5] << 8
        payload = data[8:8 + length] if data[1] == 7 else b""
        reports.append((f"{data[1]}@{data[2] | data[3] << 8}", payload))
    return reports


def steps(reports):
    return [step for step, _ in reports]


# ---------------------------------------------------------------- AT-SPI

BUTTON_ROLES = ("push button", "toggle button", "check box", "radio button")


def find_application(pid):
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clearCache()
    return next((app for app in desktop if app is not None and app.get_process_id() == pid), None)


def find_control(application, name, roles=BUTTON_ROLES):
    import pyatspi

    control = pyatspi.findDescendant(application, lambda a: a is not None and a.name == name
                                     and a.getRoleName() in roles)
    if control is None:
        raise Failed(f'no control named "{name}" with a role of {roles}')
    return control


def has_state(control, state):
    control.clearCache()
    return control.getState().contains(state)


def press(control):
    """The control's default action, the one a screen reader runs on activation."""
    import pyatspi

    wait_for(f'"{control.name}" enabled', lambda: has_state(control, pyatspi.STATE_ENABLED), timeout=5)
    action = control.queryAction()
    name = action.getName(0) if action.nActions else ""
    if name.lower() not in ("press", "click", "toggle"):
        raise Failed(f'"{control.name}" offers no press action (first action: "{name}")')
    if not action.doAction(0):
        raise Failed(f'"{control.name}" refused its "{name}" action')


def is_pressed(control):
    import pyatspi

    return has_state(control, pyatspi.STATE_CHECKED)


# ---------------------------------------------------------------- scenarios


def profile_button_switches_the_mouse(window, env):
    virtual_mouse(env, "log", "--clear")
    button = find_control(window, "Profile 2")
    press(button)
    reports = wait_for("profile switch at the mouse", lambda: (lambda r: r if "6@258" in steps(r) else None)(
        received(env)), timeout=5)
    # The monitor, told of the switch, may read the CPI level (session 11, 8@64) after it;
    # the configuration program itself writes the profile byte and takes it over, nothing more.
    switch = [report for report in reports if not report[0].startswith(("11@", "8@"))]
    if steps(switch) != ["7@44", "6@258"]:
        raise Failed(f"the mouse got {steps(reports)}, expected the profile byte then the take-over")
    if switch[0][1] != b"\x01":
        raise Failed(f"profile byte {switch[0][1].hex()} written, expected 01")
    if virtual_mouse(env, "memory", "44", "1").split() != ["01"]:
        raise Failed("the mouse's memory at 44 does not hold profile 1")
    wait_for('"Profile 2" shown pressed', lambda: is_pressed(button), timeout=3)


def apply_on_the_dpi_page_reaches_mouse_and_driver(window, env):
    import pyatspi

    press(find_control(window, "DPI"))
    levels = find_control(window, "DPI1")
    wait_for("the DPI page shown", lambda: has_state(levels, pyatspi.STATE_SHOWING), timeout=3)
    virtual_mouse(env, "log", "--clear")
    press(find_control(window, "APPLY"))
    # The monitor may read the mouse in a session of its own meanwhile: the apply's session
    # is the one whose take-over of all settings (6@32770) is followed by its end (11@1).
    def apply_done():
        done = steps(received(env))
        return done if "6@32770" in done and "11@1" in done[done.index("6@32770"):] else None

    done = wait_for("the apply's take-over and session end (6@32770, 11@1)", apply_done, timeout=15)
    if done[0] != "11@0" or "7@44" not in done[:done.index("6@32770")]:
        raise Failed(f"the apply is not one session writing the profile: {done}")
    wait_for("the monitor's CPI table at the driver",
             lambda: virtual_mouse(env, "driver").startswith("cpi-unit 99 14 01 00"), timeout=5)


def stored_current_profile(env):
    """CurrentGame of the all-settings record, the profile the monitor takes on a profile change."""
    for folder, _, files in os.walk(os.path.join(env["XDG_CONFIG_HOME"], "quorv", "registry")):
        for name in files:
            if name.lower() == "allsettings.pfd.value":
                with open(os.path.join(folder, name), "rb") as record:
                    data = record.read()
                return data[30950] | data[30951] << 8  # after the five 6190-byte setting items
    return None


def mouse_profile_switch_during_apply_wins(window, env):
    fifth = find_control(window, "Profile 5")
    virtual_mouse(env, "log", "--clear")
    press(find_control(window, "APPLY"))
    time.sleep(0.15)
    virtual_mouse(env, "event", "1", "4")  # the profile key on the mouse, while the apply runs

    def settled():
        done = steps(received(env))
        # the apply's session, then the switch to the mouse's choice (profile byte, take-over)
        return done if "11@1" in done and "6@258" in done[done.index("11@1"):] else None

    wait_for("the apply's end and then the switch to the mouse's profile", settled, timeout=15)
    wait_for("profile 4 in the mouse's memory", lambda: virtual_mouse(env, "memory", "44", "1").split() == ["04"],
             timeout=3)
    wait_for('"Profile 5" shown pressed', lambda: is_pressed(fifth), timeout=3)
    wait_for("profile 4 stored for the monitor", lambda: stored_current_profile(env) == 4, timeout=3)
    time.sleep(0.5)  # nothing may put the mouse back afterwards
    if virtual_mouse(env, "memory", "44", "1").split() != ["04"]:
        raise Failed("the mouse went back to another profile after the switch")


def mouse_profile_key_presses_the_profile_button(window, env):
    virtual_mouse(env, "event", "1", "3")
    fourth, second = find_control(window, "Profile 4"), find_control(window, "Profile 2")
    wait_for('"Profile 4" shown pressed', lambda: is_pressed(fourth) and not is_pressed(second), timeout=5)
    wait_for("profile 3 in the mouse's memory", lambda: virtual_mouse(env, "memory", "44", "1").split() == ["03"],
             timeout=3)


def find_menu_item(application, name):
    import pyatspi

    return pyatspi.findDescendant(application, lambda a: a is not None and a.name == name
                                  and a.getRoleName() in ("menu item", "check menu item"))


def a_function_is_chosen_through_the_menu_alone(window, env):
    """The button-function menu read and used as a screen reader does: its levels are menus,
    its rows menu items named by their captions, the current function checked, and a press
    on a row chooses it as a click does (a row with a next level opens it)."""
    import pyatspi

    press(find_control(window, "GENERAL"))
    marker = find_control(window, "MIDDLE BUTTON")
    wait_for("the GENERAL page shown", lambda: has_state(marker, pyatspi.STATE_SHOWING), timeout=3)
    press(marker)
    current = wait_for('the menu row "MIDDLE BUTTON"', lambda: find_menu_item(window, "MIDDLE BUTTON"), timeout=5)
    if not has_state(current, pyatspi.STATE_CHECKED):
        raise Failed('the row of the current function, "MIDDLE BUTTON", is not checked')
    if has_state(find_menu_item(window, "RIGHT CLICK"), pyatspi.STATE_CHECKED):
        raise Failed('"RIGHT CLICK" is checked although it is not the current function')
    menu = current.parent
    if menu.getRoleName() not in ("menu", "popup menu"):
        raise Failed(f'the row is in a "{menu.getRoleName()}", not a menu')
    # A next level: BASIC opens it, and its rows are there to be pressed.
    press(find_menu_item(window, "BASIC"))
    copy = wait_for('the row "COPY" of the BASIC level', lambda: (lambda row: row if row is not None and has_state(
        row, pyatspi.STATE_SHOWING) else None)(find_menu_item(window, "COPY")), timeout=5)
    if copy.parent.name != "BASIC":
        raise Failed(f'the level that holds "COPY" is named "{copy.parent.name}", not "BASIC"')
    press(copy)
    wait_for('the marker reading "COPY"', lambda: pyatspi.findDescendant(
        window, lambda a: a is not None and a.name == "COPY" and a.getRoleName() == "push button"), timeout=5)
    wait_for("the menu closed", lambda: not has_state(copy, pyatspi.STATE_SHOWING), timeout=5)


def colours_and_the_current_level_are_told_apart(window, env):
    """Each light colour swatch is named by its colour; the CPI level the mouse is on is told
    on its visible level button and follows the mouse's CPI key."""
    import pyatspi

    press(find_control(window, "LIGHT"))
    for colour in ("RED", "ORANGE", "YELLOW", "GREEN", "INDIGO", "SKY BLUE", "PURPLE"):
        swatch = find_control(window, colour)
        wait_for(f'the swatch "{colour}" shown', lambda: has_state(swatch, pyatspi.STATE_SHOWING), timeout=3)
    press(find_control(window, "DPI"))
    levels = [find_control(window, f"DPI{n}") for n in range(1, 6)]

    def current():
        told = []
        for level in levels:
            level.clearCache()
            if level.description == "CURRENT LEVEL":
                told.append(level.name)
        return told

    for key, level in ((2, "DPI3"), (0, "DPI1")):
        virtual_mouse(env, "event", "2", str(key))  # the CPI key on the mouse
        wait_for(f"{level} told as the current level", lambda: current() == [level], timeout=5)


def find_named(application, name, roles):
    import pyatspi

    return pyatspi.findDescendant(application, lambda a: a is not None and a.name == name
                                  and a.getRoleName() in roles)


def is_offered(control):
    import pyatspi

    return has_state(control, pyatspi.STATE_VISIBLE) or has_state(control, pyatspi.STATE_SHOWING)


def hidden_controls_are_not_offered_and_the_test_area_is_named(window, env):
    """A control the window keeps hidden is not told as visible or showing; the test area is
    a list named by its caption, shown with its rows on the GENERAL page only."""
    import pyatspi

    press(find_control(window, "GENERAL"))
    area = wait_for('the list "TEST AREA"', lambda: find_named(window, "TEST AREA", ("list",)), timeout=5)
    wait_for("the test area shown", lambda: has_state(area, pyatspi.STATE_SHOWING), timeout=3)
    update = find_named(window, "Firmware Update", BUTTON_ROLES)
    if update is not None and is_offered(update):
        raise Failed('the hidden "Firmware Update" button is told as visible')
    language = pyatspi.findDescendant(window, lambda a: a is not None and a.getRoleName() == "combo box")
    if language is not None and is_offered(language):
        raise Failed("the hidden language box is told as visible")
    def shown_rows():
        return [i for i in range(area.childCount) if has_state(area[i], pyatspi.STATE_SHOWING)]

    if not shown_rows():
        raise Failed("no row of the test area is told as shown")
    press(find_control(window, "DPI"))
    wait_for("the test area no longer shown on the DPI page", lambda: not is_offered(area), timeout=3)
    if shown_rows():
        raise Failed(f"rows {shown_rows()} of the hidden test area are told as shown")


def a_markers_description_follows_its_function(window, env):
    """Chosen through the menu with no pointer near it, a macro is told on the marker's
    description at once, and the description goes with the macro."""
    import pyatspi

    press(find_control(window, "GENERAL"))
    marker = find_control(window, "RIGHT CLICK")
    wait_for("the GENERAL page shown", lambda: has_state(marker, pyatspi.STATE_SHOWING), timeout=3)

    def choose(*rows):
        press(marker)
        for name in rows:
            row = wait_for(f'the menu row "{name}"', lambda: (lambda r: r if r is not None and has_state(
                r, pyatspi.STATE_SHOWING) else None)(find_menu_item(window, name)), timeout=5)
            press(row)
        wait_for("the menu closed", lambda: not has_state(row, pyatspi.STATE_SHOWING), timeout=5)

    def told(name, description):
        marker.clearCache()
        return marker.name == name and marker.description == description

    choose("MACRO", "MACRO #1 <Macro1>")
    wait_for('the marker told as "MACRO #1 <Macro1>" with that description',
             lambda: told("MACRO #1 <Macro1>", "MACRO #1 <Macro1>"), timeout=5)
    choose("RIGHT CLICK")
    wait_for('the marker told as "RIGHT CLICK" without a description', lambda: told("RIGHT CLICK", ""), timeout=5)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def pixels_of_colour(extents, rgb):
    """How many pixels of the screen within extents (x, y, width, height) show rgb exactly,
    read back from the X server as drawn."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ctypes.c_void_p, [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype, x11.XDefaultRootWindow.argtypes = ctypes.c_ulong, [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise Failed("the X display cannot be opened to read the screen")
    try:
        x, y, width, height = extents
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, width, height, 0xFFFFFFFF, 2)
        if not image or image.contents.bits_per_pixel != 32:
            raise Failed("the screen cannot be read as 32-bit pixels")
        shown = image.contents
        data = ctypes.string_at(shown.data, shown.bytes_per_line * shown.height)
        x11.XDestroyImage(image)
    finally:
        x11.XCloseDisplay(display)
    wanted = bytes((rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF))  # blue, green, red in memory
    return sum(1 for row in range(height) for column in range(width)
               if data[row * shown.bytes_per_line + column * 4:row * shown.bytes_per_line + column * 4 + 3] == wanted)


def a_light_colour_is_chosen_through_the_bus(window, env):
    """The swatch SKY BLUE toggled as a screen reader toggles it chooses the colour as a click
    does: it alone reads checked, the mouse gets the colour, the picture shows it."""
    import pyatspi

    colours = ("RED", "ORANGE", "YELLOW", "GREEN", "INDIGO", "SKY BLUE", "PURPLE")
    press(find_control(window, "LIGHT"))
    swatches = {colour: find_control(window, colour, ("check box",)) for colour in colours}
    sky = swatches["SKY BLUE"]
    wait_for('the swatch "SKY BLUE" shown', lambda: has_state(sky, pyatspi.STATE_SHOWING), timeout=3)
    if is_pressed(sky):
        raise Failed('"SKY BLUE" reads checked before it was chosen')
    frame = sky
    while frame.parent is not None and frame.parent.getRoleName() != "application":
        frame = frame.parent
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    area = (extents.x, extents.y, extents.width, extents.height)
    sky_blue = 0x00ACFD
    before = pixels_of_colour(area, sky_blue)
    virtual_mouse(env, "log", "--clear")
    press(sky)

    def checked():
        return [colour for colour, swatch in swatches.items() if is_pressed(swatch)]

    wait_for('"SKY BLUE" the only checked swatch', lambda: checked() == ["SKY BLUE"], timeout=5)
    wait_for("the colour 00 AC FD at the mouse", lambda: any(
        step == "7@1104" and payload[:3] == b"\x00\xac\xfd" for step, payload in received(env)), timeout=5)
    # The swatch itself was sky blue before; the picture's light now is too.
    wait_for("the picture shown in sky blue",
             lambda: pixels_of_colour(area, sky_blue) > before + 400, timeout=3)


SCENARIOS = (profile_button_switches_the_mouse, apply_on_the_dpi_page_reaches_mouse_and_driver,
             mouse_profile_switch_during_apply_wins, mouse_profile_key_presses_the_profile_button,
             a_function_is_chosen_through_the_menu_alone, colours_and_the_current_level_are_told_apart,
             hidden_controls_are_not_offered_and_the_test_area_is_named, a_markers_description_follows_its_function,
             a_light_colour_is_chosen_through_the_bus)


def run(processes):
    env = processes.env
    start_display(processes)
    start_accessibility_bus(processes)

    mouse = processes.start("virtual-mouse", [os.path.join(PROGRAM_DIR, "virtual-mouse"), "serve"])
    wait_for("virtual mouse", lambda: mouse.poll() is None and subprocess.run(
        [os.path.join(PROGRAM_DIR, "virtual-mouse"), "driver"], env=env, capture_output=True).returncode == 0)
    processes.start("QUORVMON", [os.path.join(PROGRAM_DIR, "QUORVMON")])
    config = processes.start("QUORV", [os.path.join(PROGRAM_DIR, "QUORV")])
    # The monitor hands the driver its table at its first check, about 3 s after start.
    wait_for("the monitor's first CPI table", lambda: virtual_mouse(env, "driver").startswith("cpi-unit 99"), 10)
    window = wait_for("QUORV on the accessibility bus", lambda: find_application(config.pid), timeout=15)
    wait_for("QUORV's window", lambda: window.childCount > 0, timeout=10)

    failed = 0
    for scenario in SCENARIOS:
        began = time.monotonic()
        try:
            scenario(window, env)
            print(f"PASS {scenario.__name__} ({time.monotonic() - began:.1f} s)", flush=True)
        except Failed as error:
            failed += 1
            print(f"FAIL {scenario.__name__}: {error}", flush=True)
    print(f"{len(SCENARIOS) - failed} passed, {failed} failed")
    return failed


def main():
    if not os.access(os.path.join(PROGRAM_DIR, "QUORV"), os.X_OK):
        print(f"QUORV_PROGRAM_DIR ({PROGRAM_DIR!r}) holds no QUORV program")
        return 1
    # A timeout's SIGTERM still runs the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    root = tempfile.mkdtemp(prefix="quorv-atspi-")
    processes = Processes(root, private_environment(root))
    status = 1
    try:
        status = 1 if run(processes) else 0
    except Skipped as reason:
        print(f"SKIP: {reason}")
        status = SKIP
    except Failed as error:
        print(f"FAIL: {error}")
    finally:
        processes.end_all()
        if status == 1:
            for name in ("QUORV", "QUORVMON", "virtual-mouse"):
                if os.path.exists(os.path.join(root, name + ".log")):
                    print(f"--- {name} output (last lines)\n" + processes.log_of(name)[-2000:])
        shutil.rmtree(root, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
