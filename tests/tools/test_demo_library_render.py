"""Runs the demo library command as a user would, four 5-second clips into a
temporary folder, and checks the files, their tags, lengths and loudness.

Exits with 77 (CTest's skip) when the rendering tools are not installed.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DEMO = os.environ.get("AFFECTUNE_DEMO_TOOLS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "demo"))
sys.path.insert(0, DEMO)

import demo_library as demo  # noqa: E402  (puts tools/corpus on the path)
import compose  # noqa: E402
import render  # noqa: E402

SKIP = 77
ARGS = ["--count", "4", "--seconds", "5"]


def make(out, workers):
    return subprocess.run([sys.executable, "-B", os.path.join(DEMO, "demo_library.py"), out,
                           "--workers", str(workers)] + ARGS, capture_output=True, text=True)


def decoded_level(mp3, scratch):
    """Length and levels of the MP3 itself, decoded by lame and measured by sox."""
    wav = os.path.join(scratch, "decoded.wav")
    subprocess.run(["lame", "--quiet", "--decode", mp3, wav], check=True)
    try:
        return render.measure(wav)
    finally:
        os.remove(wav)


class DemoRenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.out = os.path.join(cls.tmp, "démo music")  # a user's folder name
        cls.proc = make(cls.out, 2)
        cls.clips = demo.plan(4, 5.0)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_the_command_succeeds_and_prints_every_clip(self):
        self.assertEqual(self.proc.returncode, 0, self.proc.stderr)
        self.assertIn("4 of 4 clips", self.proc.stdout)
        for clip in self.clips:
            self.assertIn(clip.file_name, self.proc.stdout)
            self.assertIn(demo.QUADRANTS[clip.design.quadrant], self.proc.stdout)

    def test_the_folder_holds_the_mp3s_and_the_table_only(self):
        names = sorted(os.listdir(self.out))
        self.assertEqual(names, sorted([c.file_name for c in self.clips] + [demo.TABLE]))
        self.assertTrue(any(not n.isascii() for n in names))
        with open(os.path.join(self.out, demo.TABLE), encoding="utf-8") as f:
            rows = f.read().splitlines()
        self.assertEqual(len(rows), 5)
        self.assertTrue(rows[3].startswith("03 Nachtstück.mp3,Nachtstück,3,"))

    def test_every_file_carries_its_title_artist_and_album(self):
        for clip in self.clips:
            path = os.path.join(self.out, clip.file_name)
            with open(path, "rb") as f:
                self.assertEqual(f.read(3), b"ID3")
            tags = demo.read_id3_text(path)
            with self.subTest(clip.file_name):
                self.assertEqual(tags.get("TIT2"), clip.design.title)
                self.assertEqual(tags.get("TPE1"), "Affectune Demo")
                self.assertEqual(tags.get("TALB"), "Demo Library")

    def test_lengths_follow_the_composed_music(self):
        for clip in self.clips:
            bars = compose.bar_count(clip.point.bpm, clip.seconds)
            composed = bars * 240 / clip.point.bpm + compose.TAIL_SECONDS
            level = decoded_level(os.path.join(self.out, clip.file_name), self.tmp)
            with self.subTest(clip.file_name):
                self.assertGreaterEqual(level.seconds, composed - 0.05)
                self.assertLess(level.seconds, composed + 10.0)  # the ring-out

    def test_fast_clips_are_louder_than_slow_ones_and_nothing_clips(self):
        levels = {c.design.quadrant: decoded_level(os.path.join(self.out, c.file_name), self.tmp)
                  for c in self.clips}
        for fast in (1, 2):
            for slow in (3, 4):
                with self.subTest(fast=fast, slow=slow):
                    self.assertGreater(levels[fast].rms_db, levels[slow].rms_db + 3.0)
        for level in levels.values():
            self.assertLess(level.peak_db, -0.5)
            self.assertGreater(level.rms_db, -40.0)

    def test_a_second_run_with_one_worker_writes_the_same_bytes(self):
        again = os.path.join(self.tmp, "again")
        self.assertEqual(make(again, 1).returncode, 0)
        for clip in self.clips:
            with self.subTest(clip.file_name):
                self.assertEqual(digest(os.path.join(self.out, clip.file_name)),
                                 digest(os.path.join(again, clip.file_name)))


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


if __name__ == "__main__":
    try:
        render.check_tools()
    except render.RenderError as e:
        print("SKIPPED: cannot render: %s" % e)
        sys.exit(SKIP)
    unittest.main()
