#!/usr/bin/python3
"""End-to-end tests of the faces the installed program draws in, on a private X desktop: in each
locale the tests use, its window looks as with the system's fontconfig configuration, which a
start line in Japanese is drawn from.

    fonts_test.py PROGRAM LOCALES [TEST...]

LOCALES is where scripts/make-locales.sh compiles the tests' locales.
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run goes into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import START_LINE, poll  # noqa: E402
from e2e_case import SessionTest, main  # noqa: E402

# The file fontconfig loads when nothing says otherwise; named by the user, the program leaves
# fontconfig to load it, as it always did.
SYSTEMS_CONFIGURATION = {"FONTCONFIG_FILE": "/etc/fonts/fonts.conf"}
SHIPPED = ("/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/liberation/")


def mapped(pid):
    """(faces, caches): the font files that process `pid` has mapped, the faces it draws in,
    collections of faces too; and fontconfig's cache files, one for each directory of faces its
    configuration holds."""
    with open(f"/proc/{pid}/maps") as f:
        files = {fields[5] for fields in (line.split(None, 5) for line in f) if len(fields) == 6}
    files = {name.strip() for name in files}
    return ({name for name in files if re.search(r"\.(ttf|ttc|otf|otc|pfb|pcf(\.gz)?)$", name, re.I)},
            {name for name in files if re.search(r"\.cache-\d+$", name)})


def faces_holding(character):
    """The font files of the system's configuration that hold `character`."""
    listed = subprocess.run(["fc-list", f":charset={ord(character):x}", "file"], check=True,
                            capture_output=True, text=True,
                            env={k: v for k, v in os.environ.items()
                                 if not k.startswith("FONTCONFIG_")}).stdout
    return {line.strip().rstrip(":") for line in listed.splitlines() if line.strip()}


class FontsTest(SessionTest):

    # Each locale the tests use (None: their own environment's), and whether the program's own
    # configuration, with its two faces, draws its window.
    CASES = [(None, True), ("it_IT.UTF-8", True), ("de_DE.UTF-8", True), ("en_US.UTF-8", True),
             ("fi_FI.UTF-8", True), ("it_IT.ISO-8859-1", True), ("ja_JP.UTF-8", False)]

    def picture(self, env):
        """(start line, its pixels and the button's, the faces drawn in, the caches mapped) of
        the program started with env, once its window shows them still."""
        program = self.launch(env=env)
        program.wait_window(self.START_TIMEOUT)
        start, _ = program.wait_lines(self.START_TIMEOUT)
        Atspi = self.session.atspi.Atspi
        label = next(node for role, name, node in program.accessible_nodes()
                     if role == Atspi.Role.LABEL and START_LINE.match(name))
        boxes = [node.get_extents(Atspi.CoordType.SCREEN) for node in (label, program.button())]
        path = os.path.join(self.session.directory, "part.png")

        def pixels():
            parts = []
            for box in boxes:
                self.session.screenshot(path, (box.x, box.y, box.width, box.height))
                parts.append(subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                            capture_output=True).stdout)
            return parts

        def still():
            first = pixels()
            time.sleep(0.2)
            return first if pixels() == first else None

        picture = poll("a window drawn still", still, 10, interval=0)
        faces, caches = mapped(program.pid)
        program.press_button()
        self.assert_ends_cleanly(program)
        return start, picture, faces, caches

    def assert_same_pixels(self, ours, systems, what):
        if ours != systems:
            differing = sum(a != b for a, b in zip(ours, systems)) + abs(len(ours) - len(systems))
            self.fail(f"{what} differs from the system configuration's in {differing} of "
                      f"{max(len(ours), len(systems))} bytes")

    def test_each_locale_is_drawn_as_with_the_systems_configuration(self):
        for locale, own in self.CASES:
            with self.subTest(locale=locale or "the tests' own"):
                env = {"LOCPATH": self.parameters.locales, "LC_ALL": locale} if locale else {}
                start, ours, faces, caches = self.picture(env)
                _, systems, _, system_caches = self.picture({**env, **SYSTEMS_CONFIGURATION})
                self.assert_same_pixels(ours[0], systems[0], f"the start line {start!r}")
                self.assert_same_pixels(ours[1], systems[1], "the button")
                self.assertTrue(faces, "no face mapped")
                # Drawn with the program's own configuration, of its faces' directories only, or
                # with the system's.
                if own:
                    self.assertLess(caches, system_caches)
                    self.assertTrue(all(face.startswith(SHIPPED) for face in faces), faces)
                    continue
                self.assertEqual(caches, system_caches)
                others = [c for c in start if ord(c) > 0x7F]
                self.assertTrue(others, f"{start!r}: is the locale {locale} in {env['LOCPATH']}?")
                systems_faces = {face for face in faces if not face.startswith(SHIPPED)}
                for character in others:
                    self.assertTrue(faces_holding(character) & systems_faces,
                                    f"{character!r} is drawn from none of {faces}")

    def test_the_toolkits_texts_in_another_face_keep_the_systems_configuration(self):
        """Qt draws texts of its own for the program (an error box, on Wayland a title bar) in
        the theme's font, or in Qt's default, the system's sans-serif: where the program's own
        configuration would give such a font another face than the system's does, the system's
        configuration is used. WenQuanYi Micro Hei stands for a face the program does not ship
        (GNOME's Cantarell, KDE's Noto Sans)."""
        other = "WenQuanYi Micro Hei"
        # GTK's own accessibility bridge off: it registers the process a second time, and
        # libatspi, reading the applications while both announce themselves, could deadlock.
        gnome = {"XDG_CURRENT_DESKTOP": "GNOME", "NO_AT_BRIDGE": "1"}
        # Each case: what it is, the theme, the files in XDG_CONFIG_HOME, and whether the
        # program's own configuration draws.
        cases = [
            ("GNOME's theme in its default font", gnome, {}, True),
            ("GNOME's theme in a face the program lacks", gnome,
             {"gtk-3.0/settings.ini": f"[Settings]\ngtk-font-name = {other} 10\n"}, False),
            ("the user's sans-serif another face", {},
             {"fontconfig/fonts.conf": "<fontconfig><alias><family>sans-serif</family><prefer>"
                                       f"<family>{other}</family></prefer></alias></fontconfig>"},
             False),
        ]
        for number, (what, theme, files, own) in enumerate(cases):
            with self.subTest(what):
                home = os.path.join(self.session.directory, f"config-{number}")
                for name, text in files.items():
                    os.makedirs(os.path.dirname(os.path.join(home, name)), exist_ok=True)
                    with open(os.path.join(home, name), "w") as f:
                        f.write(text)
                env = {**theme, "XDG_CONFIG_HOME": home}
                _, ours, _, caches = self.picture(env)
                _, systems, _, system_caches = self.picture({**env, **SYSTEMS_CONFIGURATION})
                self.assert_same_pixels(ours[0], systems[0], "the start line")
                if own:
                    self.assertLess(caches, system_caches)
                else:
                    self.assertEqual(caches, system_caches)


if __name__ == "__main__":
    main("program", "locales")
