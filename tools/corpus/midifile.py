"""Standard MIDI files read into plain event lists and written back.

A track is a list of Event(tick, msg) with absolute ticks. msg holds the whole
message without running status: a channel message is its status byte and data
bytes, a meta event is 0xFF, its type and its payload, a system exclusive event
is 0xF0 or 0xF7 followed by its payload. Writing never uses running status.
"""

import struct
from collections import namedtuple

Event = namedtuple("Event", "tick msg")
MidiFile = namedtuple("MidiFile", "format division tracks")

PERCUSSION_CHANNEL = 9  # channel 10 as musicians count
END_OF_TRACK = bytes([0xFF, 0x2F])

# Data byte count of each channel message kind (status high nibble).
_DATA_LENGTH = {0x80: 2, 0x90: 2, 0xA0: 2, 0xB0: 2, 0xC0: 1, 0xD0: 1, 0xE0: 2}


class MidiError(ValueError):
    """The bytes are not a standard MIDI file this module can read."""


def is_channel_message(msg):
    return 0x80 <= msg[0] < 0xF0


def kind(msg):
    return msg[0] & 0xF0


def channel(msg):
    return msg[0] & 0x0F


def is_note_on(msg):
    return kind(msg) == 0x90 and msg[2] > 0


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        return parse(data)
    except MidiError as e:
        raise MidiError("%s: %s" % (path, e)) from None


def parse(data):
    chunks = list(_chunks(data))
    if not chunks or chunks[0][0] != b"MThd" or len(chunks[0][1]) < 6:
        raise MidiError("no MIDI header")
    fmt, ntracks, division = struct.unpack(">HHH", chunks[0][1][:6])
    tracks = [_parse_track(body) for tag, body in chunks[1:] if tag == b"MTrk"]
    if len(tracks) != ntracks:
        raise MidiError("header announces %d tracks, found %d" % (ntracks, len(tracks)))
    return MidiFile(fmt, division, tracks)


def _chunks(data):
    pos = 0
    while pos + 8 <= len(data):
        tag = data[pos : pos + 4]
        (length,) = struct.unpack(">I", data[pos + 4 : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if len(body) != length:
            raise MidiError("chunk %r cut short" % tag)
        yield tag, body
        pos += 8 + length


def _read_varlen(data, pos):
    value = 0
    for _ in range(4):
        if pos >= len(data):
            raise MidiError("track ends inside a number")
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos
    raise MidiError("variable-length number longer than 4 bytes")


def _parse_track(body):
    events, pos, tick, running = [], 0, 0, None
    while pos < len(body):
        delta, pos = _read_varlen(body, pos)
        tick += delta
        if pos >= len(body):
            raise MidiError("track ends after a delta time")
        msg, pos, running = _parse_event(body, pos, running)
        events.append(Event(tick, msg))
    return events


def _parse_event(body, pos, running):
    status = body[pos]
    if status == 0xFF:
        if pos + 1 >= len(body):
            raise MidiError("meta event cut short")
        length, start = _read_varlen(body, pos + 2)
        return _take(body, start, length, bytes([0xFF, body[pos + 1]])), start + length, running
    if status in (0xF0, 0xF7):
        length, start = _read_varlen(body, pos + 1)
        return _take(body, start, length, bytes([status])), start + length, None
    if status >= 0x80:
        running, pos = status, pos + 1
    elif running is None:
        raise MidiError("data byte without a status")
    count = _DATA_LENGTH[running & 0xF0]
    if pos + count > len(body):
        raise MidiError("channel message cut short")
    return bytes([running]) + body[pos : pos + count], pos + count, running


def _take(body, start, length, head):
    if start + length > len(body):
        raise MidiError("event cut short")
    return head + body[start : start + length]


def write(path, midi):
    with open(path, "wb") as f:
        f.write(serialize(midi))


def serialize(midi):
    out = bytearray(b"MThd")
    out += struct.pack(">IHHH", 6, midi.format, len(midi.tracks), midi.division)
    for track in midi.tracks:
        body = _serialize_track(track)
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return bytes(out)


def _serialize_track(track):
    body, last = bytearray(), 0
    # One end-of-track, after everything, even when events were added past an old one.
    events = sorted((e for e in track if e.msg[:2] != END_OF_TRACK), key=lambda e: e.tick)
    end = max((e.tick for e in track), default=0)
    events.append(Event(end, END_OF_TRACK))
    for event in events:
        body += _varlen(event.tick - last)
        last = event.tick
        body += _serialize_msg(event.msg)
    return bytes(body)


def _serialize_msg(msg):
    if msg[0] == 0xFF:
        return msg[:2] + _varlen(len(msg) - 2) + msg[2:]
    if msg[0] in (0xF0, 0xF7):
        return msg[:1] + _varlen(len(msg) - 1) + msg[1:]
    return msg


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))
