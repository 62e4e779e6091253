#!/usr/bin/env python3
"""The artwork script as a command: each usage line of its help, its checks and its refusals."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "make_art.py")


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class MakeArt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One drawing into a folder serves the tests that need the files.
        cls.tmp = tempfile.mkdtemp()
        cls.out = os.path.join(cls.tmp, "art")
        os.mkdir(cls.out)
        cls.written = run(cls.out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_writes_every_picture_at_each_dpi_and_the_icon(self):
        self.assertEqual(self.written.returncode, 0, self.written.stderr)
        names = sorted(os.listdir(self.out))
        self.assertEqual(len(names), 12 * 3 + 1)
        self.assertIn("mainicon.ico", names)
        for name in ("titlebar_96.png", "title_144.png", "popupclose_192.png"):
            self.assertIn(name, names)
        with open(os.path.join(self.out, "mainicon.ico"), "rb") as f:
            ico = f.read()
        self.assertEqual(ico[:6], b"\0\0\1\0\6\0")  # an icon of six images

    def test_check_accepts_what_it_wrote_and_names_each_difference(self):
        folder = os.path.join(self.tmp, "changed")
        shutil.copytree(self.out, folder)
        self.assertEqual(run("--check", folder).returncode, 0)
        with open(os.path.join(folder, "close_96.png"), "r+b") as f:
            f.seek(40)
            f.write(b"\xff")
        os.remove(os.path.join(folder, "help_144.png"))
        with open(os.path.join(folder, "stray.png"), "wb") as f:
            f.write(b"x")
        result = run("--check", folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("close_96.png: differs from what the script draws", result.stderr)
        self.assertIn("help_144.png: missing", result.stderr)
        self.assertIn("stray.png: not drawn by this script", result.stderr)

    def test_preview_writes_a_png_and_never_overwrites(self):
        sheet = os.path.join(self.tmp, "sheet.png")
        self.assertEqual(run("--preview", sheet).returncode, 0)
        with open(sheet, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        with open(sheet, "wb") as f:
            f.write(b"keep")
        result = run("--preview", sheet)
        self.assertEqual(result.returncode, 1)
        self.assertIn("exists; not overwritten", result.stderr)
        with open(sheet, "rb") as f:
            self.assertEqual(f.read(), b"keep")

    def test_refuses_what_it_cannot_use(self):
        cases = [
            (("--frobnicate", self.out), 2, "unrecognized arguments"),
            ((), 2, "one of the arguments"),
            ((os.path.join(self.tmp, "no-such-folder"),), 1, "is not a folder"),
            (("--check", os.path.join(self.tmp, "no-such-folder")), 1, "is not a folder"),
            (("--font", os.path.join(self.tmp, "no-font.ttf"), self.out), 1, "cannot read the font"),
            (("--font", SCRIPT, self.out), 1, "cannot read the font"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)

    def test_a_failed_write_is_an_error(self):
        folder = os.path.join(self.tmp, "blocked")
        os.mkdir(folder)
        os.mkdir(os.path.join(folder, "close_144.png"))  # a folder where a file must go
        result = run(folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write close_144.png", result.stderr)


if __name__ == "__main__":
    unittest.main()
