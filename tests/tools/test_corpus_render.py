"""Renders two designed clips through fluidsynth, sox and lame.

Exits with 77 (CTest's skip) when the rendering tools are not installed.
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("AFFECTUNE_CORPUS_TOOLS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "corpus")))

import arrange  # noqa: E402
import compose  # noqa: E402
import design  # noqa: E402
import midifile  # noqa: E402
import produced  # noqa: E402
import render  # noqa: E402

SKIP = 77


class RenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        base = design.sample_points(1, 1)[0]
        cls.points = {
            "loud": base._replace(bpm=170.0, velocity=118, expression=125, duty=0.3,
                                  notes_per_beat=4),
            "soft": base._replace(bpm=56.0, velocity=42, expression=90, duty=1.0,
                                  notes_per_beat=0.5),
        }
        cls.tmp = tempfile.mkdtemp()
        cls.results = {}
        for name, point in cls.points.items():
            mid = os.path.join(cls.tmp, name + ".mid")
            midifile.write(mid, compose.compose(point, 0))
            cls.results[name] = render.render_one(render.Job(mid, mid[:-4] + ".mp3"),
                                                  keep_wav=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_clips_render_to_mp3_of_the_composed_length(self):
        for name, result in self.results.items():
            with self.subTest(name):
                self.assertIsNone(result.error)
                point = self.points[name]
                composed = compose.bar_count(point.bpm) * 240 / point.bpm + compose.TAIL_SECONDS
                # fluidsynth lets the voices die away for a moment after the end.
                self.assertGreaterEqual(result.level.seconds, composed - 0.05)
                self.assertLess(result.level.seconds, composed + 3.0)
                self.assertGreater(result.level.rms_db, render.SILENCE_DB)
                self.assertGreater(os.path.getsize(result.job.mp3), 20_000)
                self.assertFalse(os.path.exists(result.job.mp3[:-4] + ".raw.wav"))

    def test_every_clip_is_mastered_to_one_peak(self):
        for name, result in self.results.items():
            with self.subTest(name):
                mastered = render.measure(result.job.mp3[:-4] + ".wav")
                self.assertAlmostEqual(mastered.peak_db, render.MASTER_PEAK_DB, delta=0.2)
                self.assertAlmostEqual(mastered.seconds, result.level.seconds, delta=0.01)

    def test_loud_fast_clip_is_louder_than_soft_slow_one(self):
        loud, soft = self.results["loud"].level, self.results["soft"].level
        self.assertGreater(loud.rms_db, soft.rms_db + 10.0)
        self.assertLess(loud.peak_db, 0.0)

    def test_produced_master_reaches_the_level_of_its_dynamics(self):
        # The default sound font: the others come with the model builder's packages only.
        masters = {}
        for name, point in self.points.items():
            prod = arrange.production(point)._replace(font=render.SOUND_FONT)
            mid = os.path.join(self.tmp, name + "-produced.mid")
            midifile.write(mid, arrange.arrange(point, prod))
            seconds = compose.bar_count(point.bpm, arrange.CLIP_SECONDS) * 240 / point.bpm + 0.4
            target = produced.master_rms_db(point, prod)
            job = render.Job(mid, mid[:-4] + ".mp3", loudness=render.Produced(
                prod.reverb, prod.room, target, seconds, produced.master_treble_db(point)),
                font=prod.font)
            result = render.render_one(job)
            with self.subTest(name):
                self.assertIsNone(result.error)
                master = render.measure(job.mp3)
                masters[name] = master
                # cut where the music ends: no silent ring-out (MP3 adds a frame or two)
                self.assertAlmostEqual(master.seconds, seconds, delta=0.1)
                self.assertLess(master.peak_db, 0.0)
                # the loud clip needs the limiter, which takes back part of the gain
                self.assertLess(abs(master.rms_db - target), 1.0)
        self.assertGreater(masters["loud"].rms_db, masters["soft"].rms_db + 8.0)

    def test_a_broken_midi_file_is_reported(self):
        bad = os.path.join(self.tmp, "bad.mid")
        with open(bad, "wb") as f:
            f.write(b"not a MIDI file")
        result = render.render_one(render.Job(bad, bad[:-4] + ".mp3"))
        self.assertIsNotNone(result.error)
        self.assertFalse(os.path.exists(bad[:-4] + ".mp3"))


if __name__ == "__main__":
    try:
        render.check_tools()
    except render.RenderError as e:
        print("SKIPPED: cannot render: %s" % e)
        sys.exit(SKIP)
    unittest.main()
