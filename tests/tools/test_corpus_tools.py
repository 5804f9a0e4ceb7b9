"""The corpus tools without rendering: MIDI files, the program rewrite, the
design and its labels, the composer."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("AFFECTUNE_CORPUS_TOOLS", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "corpus")))

import arrange  # noqa: E402
import compose  # noqa: E402
import design  # noqa: E402
import manifest  # noqa: E402
import produced  # noqa: E402
import midifile as mf  # noqa: E402
import render  # noqa: E402
import retimbre  # noqa: E402
import tempo_manifest  # noqa: E402


def chunk(tag, body):
    return tag + len(body).to_bytes(4, "big") + body


def header(ntracks, fmt=1, division=96):
    return chunk(b"MThd", fmt.to_bytes(2, "big") + ntracks.to_bytes(2, "big")
                 + division.to_bytes(2, "big"))


# Two tracks as a sequencer writes them, with running status and a long delta.
TRACK_A = bytes([0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   # tempo
                 0x00, 0xC0, 0x05,                          # program 5, channel 0
                 0x00, 0x90, 60, 100, 0x00, 64, 90,          # two note-ons, running status
                 0x81, 0x00, 0x80, 60, 0, 0x00, 64, 0,        # delta 128
                 0x10, 0xC1, 0x20,                          # channel 1 changes late
                 0x00, 0x91, 48, 80, 0x60, 0x81, 48, 0,
                 0x00, 0xFF, 0x2F, 0x00])
TRACK_B = bytes([0x00, 0xC9, 0x10,                          # percussion program
                 0x00, 0xB2, 0x00, 0x05,                    # bank select, channel 2
                 0x00, 0x99, 36, 120, 0x30, 0x89, 36, 0,
                 0x00, 0x92, 72, 70, 0x30, 0x82, 72, 0,
                 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,         # system exclusive
                 0x00, 0xFF, 0x2F, 0x00])
FIXTURE = header(2) + chunk(b"MTrk", TRACK_A) + chunk(b"MTrk", TRACK_B)


def notes(midi):
    return sorted((e.tick, e.msg) for t in midi.tracks for e in t
                  if mf.kind(e.msg) in (0x80, 0x90) and mf.is_channel_message(e.msg))


def programs(midi):
    return [(e.tick, mf.channel(e.msg), e.msg[1]) for t in midi.tracks for e in t
            if mf.is_channel_message(e.msg) and mf.kind(e.msg) == 0xC0]


class MidiFileTest(unittest.TestCase):
    def test_reads_running_status_and_long_deltas(self):
        midi = mf.parse(FIXTURE)
        self.assertEqual((midi.format, midi.division, len(midi.tracks)), (1, 96, 2))
        self.assertIn((0, bytes([0x90, 64, 90])), notes(midi))
        self.assertIn((128, bytes([0x80, 64, 0])), notes(midi))
        self.assertEqual(programs(midi), [(0, 0, 5), (144, 1, 32), (0, 9, 16)])

    def test_write_then_read_gives_the_same_events(self):
        midi = mf.parse(FIXTURE)
        self.assertEqual(mf.parse(mf.serialize(midi)), midi)

    def test_end_of_track_follows_events_added_after_it(self):
        midi = mf.parse(FIXTURE)
        midi.tracks[0].append(mf.Event(5000, bytes([0xFF, 0x01, 0x41])))
        track = mf.parse(mf.serialize(midi)).tracks[0]
        self.assertEqual(track[-1], mf.Event(5000, mf.END_OF_TRACK + b""))
        self.assertEqual(sum(1 for e in track if e.msg[:2] == mf.END_OF_TRACK), 1)

    def test_broken_files_are_refused(self):
        cases = {
            "empty": b"",
            "no header": chunk(b"MTrk", TRACK_A),
            "chunk cut short": FIXTURE[:-5],
            "track count": header(3) + chunk(b"MTrk", TRACK_A),
            "data without status": header(1) + chunk(b"MTrk", bytes([0x00, 60, 100])),
            "delta at the end": header(1) + chunk(b"MTrk", bytes([0x00, 0xC0, 0x01, 0x00])),
            "note cut short": header(1) + chunk(b"MTrk", bytes([0x00, 0x90, 60])),
        }
        for name, data in cases.items():
            with self.subTest(name), self.assertRaises(mf.MidiError):
                mf.parse(data)


class RetimbreTest(unittest.TestCase):
    def setUp(self):
        self.original = mf.parse(FIXTURE)
        self.changed = retimbre.set_program(self.original, 48)

    def test_notes_are_untouched(self):
        self.assertEqual(notes(self.changed), notes(self.original))

    def test_every_melodic_program_change_names_the_program(self):
        melodic = [p for p in programs(self.changed) if p[1] != mf.PERCUSSION_CHANNEL]
        self.assertTrue(melodic)
        self.assertTrue(all(p[2] == 48 for p in melodic), melodic)

    def test_every_melodic_channel_starts_with_the_program(self):
        at_start = {c for t, c, p in programs(self.changed) if t == 0 and p == 48}
        self.assertEqual(at_start, {0, 1, 2})

    def test_percussion_and_banks(self):
        self.assertIn((0, 9, 16), programs(self.changed))
        banks = [e.msg for t in self.changed.tracks for e in t
                 if mf.is_channel_message(e.msg) and mf.kind(e.msg) == 0xB0 and e.msg[1] == 0]
        self.assertEqual(banks, [bytes([0xB2, 0, 0])])

    def test_program_out_of_range(self):
        for bad in (-1, 128):
            with self.subTest(bad), self.assertRaises(ValueError):
                retimbre.set_program(self.original, bad)


def seconds(midi):
    """Length of a single-tempo file in seconds."""
    tempo = next(e for e in midi.tracks[0] if e.msg[:2] == bytes([0xFF, 0x51]))
    end = max(e.tick for t in midi.tracks for e in t)
    return end / midi.division * int.from_bytes(tempo.msg[2:], "big") / 1e6


class DesignTest(unittest.TestCase):
    def test_same_seed_same_design(self):
        self.assertEqual(design.sample_points(30, 7), design.sample_points(30, 7))
        self.assertNotEqual(design.sample_points(30, 7), design.sample_points(30, 8))

    def test_cues_cover_their_ranges_evenly(self):
        points = design.sample_points(40, 3)
        self.assertEqual(sum(p.mode == "major" for p in points), 20)
        self.assertEqual(sum(p.harmony == "dissonant" for p in points), 20)
        self.assertEqual({sum(p.notes_per_beat == d for p in points)
                          for d in design.NOTES_PER_BEAT}, {10})
        bpm = sorted(p.bpm for p in points)
        self.assertLess(bpm[0], 55)
        self.assertGreater(bpm[-1], 165)
        for p in points:
            self.assertEqual(len(set(prog // 8 for prog in p.programs)), design.PROGRAMS_PER_POINT)

    def test_labels_stay_in_the_plane(self):
        for p in design.sample_points(200, 11):
            for value in design.labels(p):
                self.assertTrue(-1.0 <= value <= 1.0, p)

    def test_cue_directions(self):
        base = design.sample_points(1, 5)[0]._replace(bpm=90.0, velocity=80, register=66,
                                                     duty=0.6, notes_per_beat=1,
                                                     percussion="light")
        # cue change, expected sign of the arousal change, of the valence change
        cases = [
            ({"bpm": 160.0}, +1, None),
            ({"velocity": 115}, +1, None),
            ({"notes_per_beat": 4}, +1, None),
            ({"duty": 0.3}, +1, None),
            ({"register": 80}, +1, +1),
            ({"mode": "major" if base.mode == "minor" else "minor"}, 0,
             +1 if base.mode == "minor" else -1),
            ({"harmony": "dissonant" if base.harmony == "consonant" else "consonant"},
             None, -1 if base.harmony == "consonant" else +1),
            ({"bpm": 52.0}, -1, -1),
            ({"percussion": "full"}, +1, 0),
            ({"percussion": "none"}, -1, 0),
        ]
        a0, v0 = design.labels(base)
        for change, arousal_sign, valence_sign in cases:
            a1, v1 = design.labels(base._replace(**change))
            with self.subTest(change):
                for sign, before, after in ((arousal_sign, a0, a1), (valence_sign, v0, v1)):
                    if sign is not None:
                        self.assertEqual((after > before) - (after < before), sign)


class ComposeTest(unittest.TestCase):
    def test_clip_length_and_notes_follow_the_point(self):
        for p in design.sample_points(24, 2):
            midi = mf.parse(mf.serialize(compose.compose(p, p.programs[0])))
            bars = compose.bar_count(p.bpm)
            with self.subTest(point=p.index):
                self.assertAlmostEqual(seconds(midi), bars * 240 / p.bpm + compose.TAIL_SECONDS,
                                       delta=0.01)
                # the whole bars nearest the clip length: off by half a bar at most
                self.assertLessEqual(abs(bars * 240 / p.bpm - compose.CLIP_SECONDS),
                                     120 / p.bpm + 1e-9)
                melody = [e for e in midi.tracks[0] if mf.is_note_on(e.msg)
                          and mf.channel(e.msg) == compose.MELODY]
                self.assertEqual(len(melody), round(bars * 4 * p.notes_per_beat))
                for e in melody:
                    self.assertLessEqual(abs(e.msg[1] - p.register), 10)
                    self.assertLessEqual(abs(e.msg[2] - p.velocity), 14)
                self.assertEqual({prog for t, c, prog in programs(midi)}, {p.programs[0]})

    def test_every_note_is_released_before_it_sounds_again(self):
        for p in design.sample_points(12, 9):
            p = p._replace(duty=1.0)  # legato: each note ends where the next begins
            sounding = set()
            for e in compose.compose(p, 0).tracks[0]:
                key = (mf.channel(e.msg), e.msg[1]) if len(e.msg) == 3 else None
                if mf.is_note_on(e.msg):
                    self.assertNotIn(key, sounding, (p, e))
                    sounding.add(key)
                elif mf.kind(e.msg) == 0x80:
                    sounding.remove(key)
            self.assertEqual(sounding, set(), p)

    def test_drum_part_follows_the_percussion_cue(self):
        base = design.sample_points(1, 6)[0]._replace(bpm=120.0, notes_per_beat=4)
        bars = compose.bar_count(base.bpm)
        hits = {}
        for level in design.PERCUSSION:
            midi = compose.compose(base._replace(percussion=level), 0)
            hits[level] = [e.msg[1] for e in midi.tracks[0]
                           if mf.is_note_on(e.msg) and mf.channel(e.msg) == compose.DRUMS]
        self.assertEqual(hits["none"], [])
        self.assertEqual(sorted(set(hits["light"])), [compose.KICK, compose.CLOSED_HAT])
        self.assertEqual(hits["light"].count(compose.CLOSED_HAT), bars * 4)
        self.assertIn(compose.SNARE, hits["full"])
        self.assertEqual(hits["full"].count(compose.CLOSED_HAT), bars * 16)

    def test_written_file_is_readable(self):
        p = design.sample_points(1, 4)[0]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "clip.mid")
            mf.write(path, compose.compose(p, 61))
            self.assertEqual(mf.read(path), mf.parse(mf.serialize(compose.compose(p, 61))))


def note_list(midi, chan=None):
    return [(e.tick, mf.channel(e.msg), e.msg[1], e.msg[2]) for e in midi.tracks[0]
            if mf.is_note_on(e.msg) and (chan is None or mf.channel(e.msg) == chan)]


def notes_by_channel(midi):
    notes = {}
    for e in midi.tracks[0]:
        if mf.is_note_on(e.msg):
            notes.setdefault(mf.channel(e.msg), []).append(e.msg[1])
    return notes


class ArrangeTest(unittest.TestCase):
    def test_every_part_plays_in_its_register(self):
        for p in design.sample_points(30, 11):
            prod = arrange.production(p)
            notes = notes_by_channel(arrange.arrange(p, prod))
            with self.subTest(point=p.index):
                self.assertTrue(all(abs(n - p.register) <= 10 for n in notes[arrange.MELODY]))
                self.assertTrue(all(28 <= n <= 64 for n in notes[arrange.BASS]))
                # the bass has its own part: the chords keep no note an octave under their root
                self.assertGreater(min(notes[arrange.CHORDS]), max(notes[arrange.BASS]) - 25)
                self.assertEqual(arrange.PAD in notes, prod.pad is not None)
                self.assertEqual(arrange.DRUMS in notes, p.percussion != "none")

    def test_full_kit_fills_before_every_fourth_bar(self):
        p = design.sample_points(1, 3)[0]._replace(bpm=160.0, percussion="full", notes_per_beat=2)
        midi = arrange.arrange(p, arrange.production(p))
        bars = compose.bar_count(p.bpm, arrange.CLIP_SECONDS)
        toms = [e.tick // (4 * compose.TICKS_PER_BEAT) for e in midi.tracks[0]
                if mf.is_note_on(e.msg) and mf.channel(e.msg) == arrange.DRUMS
                and e.msg[1] in arrange.TOMS]
        self.assertEqual(sorted(set(toms)), [b for b in range(3, bars - 1, 4)])

    def test_melody_is_the_designed_clips_melody(self):
        # the cues are played exactly as the designed clips play them
        for p in design.sample_points(30, 11):
            with self.subTest(point=p.index):
                self.assertEqual(note_list(arrange.arrange(p, arrange.production(p)), arrange.MELODY),
                                 note_list(compose.compose(p, 0, arrange.CLIP_SECONDS), compose.MELODY))

    def test_production_changes_no_note(self):
        cymbals = (arrange.RIDE, arrange.CLOSED_HAT)
        for p in design.sample_points(30, 11):
            a = arrange.production(p)
            b = a._replace(font=arrange.SOUND_FONTS[0], lead=0, chords=0, bass=32, ride=not a.ride,
                           volumes={k: 100 for k in a.volumes}, pans={k: 64 for k in a.pans})
            with self.subTest(point=p.index):
                self.assertEqual([n for n in note_list(arrange.arrange(p, a)) if n[2] not in cymbals],
                                 [n for n in note_list(arrange.arrange(p, b)) if n[2] not in cymbals])

    def test_production_is_fixed_by_the_seed_and_varies_over_points(self):
        points = design.sample_points(40, 5)
        self.assertEqual([arrange.production(p) for p in points],
                         [arrange.production(p) for p in design.sample_points(40, 5)])
        self.assertEqual({arrange.production(p).font for p in points}, set(arrange.SOUND_FONTS))
        self.assertGreater(len({arrange.production(p).lead for p in points}), 5)

    def test_master_level_follows_the_performed_dynamics(self):
        p = design.sample_points(1, 8)[0]
        prod = arrange.production(p)._replace(loudness_offset=0.0)
        levels = [produced.master_rms_db(p._replace(velocity=v), prod)
                  for v in range(design.VELOCITY[0], design.VELOCITY[1] + 1, 10)]
        self.assertEqual(levels, sorted(levels))
        self.assertAlmostEqual(levels[0], produced.QUIET_RMS_DB)
        self.assertAlmostEqual(levels[-1], produced.LOUD_RMS_DB)

    def test_mode_pairs_differ_in_mode_only(self):
        with tempfile.TemporaryDirectory() as tmp:
            entries, jobs = produced.prepare_modes(tmp, points=6, seed=3)
        self.assertEqual(len(entries), 12)
        for major, minor in zip(entries[0::2], entries[1::2]):
            with self.subTest(group=major["group"]):
                self.assertEqual((major["mode"], minor["mode"]), ("major", "minor"))
                self.assertEqual(major["group"], minor["group"])
                self.assertEqual(major["arousal"], minor["arousal"])
                self.assertAlmostEqual(float(major["valence"]) - float(minor["valence"]),
                                       2 * design.VALENCE_WEIGHTS["mode"], delta=1e-3)
                self.assertEqual((major["font"], major["programs"], major["reverb"]),
                                 (minor["font"], minor["programs"], minor["reverb"]))
        self.assertTrue(all(e["source"] == "modes-evaluation-only" for e in entries))

    def test_mode_pair_plays_the_same_rhythm_and_dynamics(self):
        for p in design.sample_points(20, 3):
            major, minor = (note_list(arrange.arrange(p._replace(mode=m),
                                                  arrange.production(p._replace(mode=m))))
                            for m in design.MODES)
            with self.subTest(point=p.index):
                self.assertEqual([(t, c, v) for t, c, _, v in major],
                                 [(t, c, v) for t, c, _, v in minor])
                self.assertNotEqual(major, minor)


class ManifestTest(unittest.TestCase):
    def test_failed_renders_stay_out_and_lines_end_plainly(self):
        entries = [{"path": "/c/%s.mp3" % n, "arousal": "1", "valence": "-1", "group": "g" + n,
                    "source": "vgmidi", "program": 48} for n in ("a", "b")]
        results = [render.Result(render.Job("a.mid", "/c/a.mp3"), render.Level(12.5, -30.0, -6.0), None),
                   render.Result(render.Job("b.mid", "/c/b.mp3"), None, "fluidsynth failed")]
        with tempfile.TemporaryDirectory() as tmp:
            failures = manifest.write_corpus(tmp, entries, results, ("program",))
            with open(os.path.join(tmp, "manifest.csv"), "rb") as f:
                lines = f.read().split(b"\n")
            with open(os.path.join(tmp, "levels.csv"), "rb") as f:
                levels = f.read().split(b"\n")
        self.assertEqual([r.job.midi for r in failures], ["b.mid"])
        self.assertEqual(lines, [b"path,arousal,valence,group,source,program",
                                 b"/c/a.mp3,1,-1,ga,vgmidi,48", b""])
        self.assertEqual(levels[1], b"/c/a.mp3,12.5,-30.0,-6.0")


class TempoManifestTest(unittest.TestCase):
    POINTS = design.sample_points(6, 11)

    def test_clips_get_the_tempo_and_drums_of_their_point(self):
        paths = ["/c/audio/g0003_p011.mp3", "/c/audio/g0000_p089.mp3"]
        rows = tempo_manifest.rows(paths, self.POINTS)
        self.assertEqual([r["bpm"] for r in rows], [self.POINTS[3].bpm, self.POINTS[0].bpm])
        self.assertEqual(rows[0]["category"],
                         tempo_manifest.CATEGORIES[self.POINTS[3].percussion])
        self.assertTrue(all("," not in r["category"] for r in rows))

    def test_clips_of_another_design_are_refused(self):
        for path in ("/c/audio/g0006_p011.mp3", "/c/audio/other.mp3"):
            with self.assertRaises(ValueError):
                tempo_manifest.rows([path], self.POINTS)

    def test_a_render_of_another_seed_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            table = os.path.join(tmp, "design.csv")
            manifest.write_csv(table, ("point", "bpm"),
                               [{"point": p.index, "bpm": p.bpm} for p in self.POINTS])
            tempo_manifest.check_design(table, self.POINTS)
            with self.assertRaises(ValueError):
                tempo_manifest.check_design(table, design.sample_points(6, 12))


if __name__ == "__main__":
    unittest.main()
