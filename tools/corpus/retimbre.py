"""Give every melodic channel of a MIDI file one General MIDI program."""

import midifile as mf

BANK_SELECT_CONTROLLERS = (0, 32)


def set_program(midi, program):
    """A copy of midi in which every melodic channel plays program (0-127).

    Every program change outside the percussion channel names program, bank
    selects there go back to the General MIDI bank, and a channel that has no
    program change at tick 0 gets one, so notes before a later change do not
    fall back to the synthesizer's default. Notes and timing are untouched.
    """
    if not 0 <= program <= 127:
        raise ValueError("General MIDI program out of range: %r" % program)
    tracks = [[_rewrite(e, program) for e in track] for track in midi.tracks]
    for chan, index in _channels_missing_start_program(tracks).items():
        tracks[index].insert(0, mf.Event(0, bytes([0xC0 | chan, program])))
    return mf.MidiFile(midi.format, midi.division, tracks)


def _melodic(msg):
    return mf.is_channel_message(msg) and mf.channel(msg) != mf.PERCUSSION_CHANNEL


def _rewrite(event, program):
    msg = event.msg
    if not _melodic(msg):
        return event
    if mf.kind(msg) == 0xC0:
        return mf.Event(event.tick, bytes([msg[0], program]))
    if mf.kind(msg) == 0xB0 and msg[1] in BANK_SELECT_CONTROLLERS:
        return mf.Event(event.tick, bytes([msg[0], msg[1], 0]))
    return event


def _channels_missing_start_program(tracks):
    """Melodic channel -> index of the first track that uses it, for the
    channels without a program change at tick 0."""
    first_track, covered = {}, set()
    for index, track in enumerate(tracks):
        for event in track:
            if not _melodic(event.msg):
                continue
            chan = mf.channel(event.msg)
            first_track.setdefault(chan, index)
            if mf.kind(event.msg) == 0xC0 and event.tick == 0:
                covered.add(chan)
    return {c: i for c, i in first_track.items() if c not in covered}
