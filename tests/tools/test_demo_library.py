"""The demo library's plan, tag reader, mastering rule and refusals; nothing
here renders audio (test_demo_library_render.py does)."""

import os
import subprocess
import sys
import tempfile
import unittest

DEMO = os.environ.get("AFFECTUNE_DEMO_TOOLS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "demo"))
sys.path.insert(0, DEMO)

import demo_library as demo  # noqa: E402  (puts tools/corpus on the path)
import compose  # noqa: E402
import design  # noqa: E402
import midifile as mf  # noqa: E402
import render  # noqa: E402

SCRIPT = os.path.join(DEMO, "demo_library.py")
SIGNS = {1: (1, 1), 2: (1, -1), 3: (-1, -1), 4: (-1, 1)}  # (arousal, valence)


def run(args, env=None):
    return subprocess.run([sys.executable, "-B", SCRIPT] + args, capture_output=True,
                          text=True, env=env)


class PlanTest(unittest.TestCase):
    def test_twenty_clips_five_per_quadrant_with_distinct_names(self):
        clips = demo.plan()
        self.assertEqual(len(clips), 20)
        for q in demo.QUADRANTS:
            self.assertEqual(sum(1 for c in clips if c.design.quadrant == q), 5)
        self.assertEqual(len({c.design.title for c in clips}), 20)
        self.assertEqual(len({c.file_name for c in clips}), 20)
        for c in clips:
            self.assertTrue(c.file_name.endswith(".mp3"))
            self.assertFalse(set(c.file_name) & set('/\\:*?"<>|'), c.file_name)
        self.assertTrue(any(not c.file_name.isascii() for c in clips))

    def test_every_design_earns_a_label_in_its_quadrant(self):
        for c in demo.plan():
            arousal, valence = design.labels(c.point)
            sa, sv = SIGNS[c.design.quadrant]
            with self.subTest(c.design.title):
                # well inside the quadrant, not on an axis
                self.assertGreaterEqual(sa * arousal, 0.2)
                self.assertGreaterEqual(sv * valence, 0.2)

    def test_fast_quadrants_are_faster_and_louder_by_design(self):
        clips = demo.plan()
        fast = [c.design for c in clips if c.design.quadrant in (1, 2)]
        slow = [c.design for c in clips if c.design.quadrant in (3, 4)]
        self.assertGreater(min(d.bpm for d in fast), 1.5 * max(d.bpm for d in slow))
        self.assertGreater(min(d.velocity for d in fast), max(d.velocity for d in slow) + 30)
        self.assertEqual({d.percussion for d in slow}, {"none"})
        self.assertNotIn("none", {d.percussion for d in fast})

    def test_default_clips_last_30_to_60_seconds(self):
        for c in demo.plan():
            bars = compose.bar_count(c.point.bpm, c.seconds)
            composed = bars * 240 / c.point.bpm + compose.TAIL_SECONDS
            with self.subTest(c.design.title):
                # fluidsynth adds the ring-out, measured at 1.5-10 s for these programs
                self.assertGreaterEqual(composed, 30.0)
                self.assertLessEqual(composed, 50.0)

    def test_a_short_run_takes_the_quadrants_in_turn_and_the_same_music(self):
        four, full = demo.plan(4, 5.0), demo.plan()
        self.assertEqual([c.design.quadrant for c in four], [1, 2, 3, 4])
        for short, long in zip(four, full):
            self.assertEqual(short.point, long.point)
            self.assertEqual(short.file_name, long.file_name)
        self.assertTrue(any(not c.design.title.isascii() for c in four))
        with self.assertRaises(ValueError):
            demo.plan(21)

    def test_the_midi_is_the_same_every_time_and_plays_the_design(self):
        for a, b in zip(demo.plan(), demo.plan()):
            first = mf.serialize(compose.compose(a.point, a.design.program, a.seconds))
            self.assertEqual(first, mf.serialize(compose.compose(b.point, b.design.program,
                                                                 b.seconds)))
            events = mf.parse(first).tracks[0]
            tempo = [e.msg for e in events if e.msg[:2] == b"\xff\x51"]
            self.assertEqual(round(60_000_000 / int.from_bytes(tempo[0][2:], "big")),
                             a.design.bpm)
            programs = {e.msg[1] for e in events if mf.is_channel_message(e.msg)
                        and mf.kind(e.msg) == 0xC0}
            self.assertEqual(programs, {a.design.program})


def id3(version, frames):
    """An ID3v2 tag of (frame id, encoding byte, payload) frames."""
    body = b""
    for fid, enc, payload in frames:
        data = bytes([enc]) + payload
        size = len(data)
        raw = (bytes([(size >> s) & 0x7F for s in (21, 14, 7, 0)]) if version == 4
               else size.to_bytes(4, "big"))
        body += fid + raw + b"\0\0" + data
    body += b"\0" * 16  # padding
    n = len(body)
    return b"ID3" + bytes([version, 0, 0]) + bytes([(n >> s) & 0x7F for s in (21, 14, 7, 0)]) + body


class TagReaderTest(unittest.TestCase):
    def read(self, data):
        with tempfile.NamedTemporaryFile(suffix=".mp3", delete=False) as f:
            f.write(data + b"\xff\xfb\x90\x00")
        try:
            return demo.read_id3_text(f.name)
        finally:
            os.remove(f.name)

    def test_utf16_frames_of_version_3(self):
        tag = id3(3, [(b"TIT2", 1, "桜の風\0".encode("utf-16")),
                      (b"TPE1", 0, b"Affectune Demo"),
                      (b"APIC", 0, b"\x00image/png\x00\x03\x00"),
                      (b"TALB", 1, "Café".encode("utf-16"))])
        self.assertEqual(self.read(tag), {"TIT2": "桜の風", "TPE1": "Affectune Demo",
                                          "TALB": "Café"})

    def test_utf8_frames_of_version_4_with_syncsafe_sizes(self):
        long_title = "Nachtstück " * 20  # a frame longer than 127 bytes
        tag = id3(4, [(b"TIT2", 3, long_title.encode("utf-8")), (b"TALB", 2,
                                                                 "Fjäll".encode("utf-16-be"))])
        self.assertEqual(self.read(tag), {"TIT2": long_title, "TALB": "Fjäll"})

    def test_a_file_without_a_tag(self):
        self.assertEqual(self.read(b""), {})


class MasteringTest(unittest.TestCase):
    def test_soft_music_is_raised_but_stays_softer(self):
        loud = render.Level(40.0, -22.0, -3.0)
        soft = render.Level(40.0, -44.0, -26.0)
        rule = demo.LOUDNESS
        loud_after = loud.rms_db + render.master_gain_db(loud, rule)
        soft_after = soft.rms_db + render.master_gain_db(soft, rule)
        self.assertGreater(render.master_gain_db(soft, rule), render.master_gain_db(loud, rule))
        self.assertAlmostEqual(loud_after - soft_after, rule.kept * 22.0, places=6)

    def test_the_peak_never_passes_the_master_peak(self):
        spiky = render.Level(40.0, -30.0, -2.0)  # a loud peak over quiet music
        gain = render.master_gain_db(spiky, demo.LOUDNESS)
        self.assertAlmostEqual(spiky.peak_db + gain, render.MASTER_PEAK_DB)


class RefusalTest(unittest.TestCase):
    def test_refuses_a_folder_inside_the_repository(self):
        target = os.path.join(demo.REPO, "demo-music-test-refusal")
        proc = run([target, "--count", "1", "--seconds", "5"])
        self.assertEqual(proc.returncode, 2)
        self.assertIn("inside the repository", proc.stderr)
        self.assertFalse(os.path.exists(target))

    def test_missing_tools_are_named_and_nothing_is_written(self):
        with tempfile.TemporaryDirectory() as empty:
            out = os.path.join(empty, "music")
            env = dict(os.environ, PATH=os.path.join(empty, "no-tools"))
            proc = run([out], env=env)
            self.assertEqual(proc.returncode, 2)
            for tool in ("fluidsynth", "lame", "sox", "install-deps.sh"):
                self.assertIn(tool, proc.stderr)
            self.assertFalse(os.path.exists(out))

    def test_refuses_more_than_two_workers_and_bad_counts(self):
        for args in (["--workers", "3"], ["--count", "0"], ["--count", "21"],
                     ["--seconds", "1"]):
            with self.subTest(args):
                proc = run([tempfile.gettempdir() + "/never-made"] + args)
                self.assertEqual(proc.returncode, 2)
                self.assertFalse(os.path.exists(tempfile.gettempdir() + "/never-made"))


if __name__ == "__main__":
    unittest.main()
