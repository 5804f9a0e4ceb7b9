/*
 * Assembles ID3v1, ID3v2.3 and APEv2 tags from small helpers for sizes, frames and items. The two
 * families differ in byte order: ID3v2 sizes are big-endian, APE numbers little-endian. Sizes are
 * taken from the finished body, so the body is built before its header.
 */
#include "Mp3Tags.h"

#include <QtEndian>

namespace Mp3Tags {

namespace {

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// ID3v2 sizes keep the top bit of every byte clear.
QByteArray syncSafe(quint32 v)
{
    // Seven bits per byte, highest first: 300 becomes 00 00 02 2C, as 2 * 128 + 44 = 300.
    QByteArray b;
    for (int shift = 21; shift >= 0; shift -= 7)
        b.append(char((v >> shift) & 0x7f));
    return b;
}

// In version 2.3 a frame's size is a plain 32-bit number, unlike the tag's own sync-safe size. It
// leaves out the ten header bytes; the two zero bytes are the flags.
QByteArray id3Frame(const char* id, const QByteArray& body)
{
    return QByteArray(id) + bigEndian32(quint32(body.size())) + QByteArray(2, '\0') + body;
}

QByteArray apeHeader(quint32 size, quint32 items, quint32 flags)
{
    return QByteArray("APETAGEX") + littleEndian32(2000) + littleEndian32(size) +
           littleEndian32(items) + littleEndian32(flags) + QByteArray(8, '\0');
}

QByteArray apeItem(const QByteArray& key, const QByteArray& value)
{
    return littleEndian32(quint32(value.size())) + littleEndian32(0) + key + '\0' + value;
}

} // namespace

QByteArray id3v2(const QByteArray& title, int pictureBytes)
{
    // Starts with JPEG marker bytes, so the picture has four bytes even when fewer are asked for.
    QByteArray picture("\xff\xd8\xff\xe0", 4);
    for (int i = 0; picture.size() < pictureBytes; ++i)
        picture.append(char((i * 7919) & 0xff));
    const QByteArray frames =
        id3Frame("TIT2", '\0' + title) +
        id3Frame("APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + picture);
    return QByteArray("ID3\x03\0\0", 6) + syncSafe(quint32(frames.size())) + frames;
}

QByteArray id3v1(const QByteArray& title)
{
    QByteArray tag("TAG");
    // Cut or padded to 30 bytes, because readers find the fields by position: 3 + 30 + 94 + 1 =
    // 128.
    tag += title.left(30).leftJustified(30, '\0');
    tag += QByteArray(30 + 30 + 4 + 30, '\0'); // artist, album, year, comment
    tag += char(255);                          // no genre
    return tag;
}

QByteArray apev2(const QByteArray& title, int coverBytes)
{
    const QByteArray items = apeItem("Title", title) +
                             apeItem("Cover Art (Front)", QByteArray(coverBytes, '\x42'));
    // The header isn't counted. A 5-byte title and a 200-byte cover make items of 19 and 226
    // bytes, so the size is 277 while the whole tag takes 309.
    const quint32 size = quint32(items.size() + 32); // items and footer
    // The top bit says that the tag has a header; bit 29 marks this block as being the header and
    // is clear in the footer.
    return apeHeader(size, 2, 0xa0000000u) + items + apeHeader(size, 2, 0x80000000u);
}

} // namespace Mp3Tags
