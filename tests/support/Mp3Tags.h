#pragma once

#include <QByteArray>

// Tags as taggers write them around the audio frames of an MP3 file, built
// byte by byte so a test can lay a file out the way users' files are.
namespace Mp3Tags {

// An ID3v2.3 tag with a title and a front-cover picture of `pictureBytes`
// bytes of JPEG-looking data; it goes before the first frame.
QByteArray id3v2(const QByteArray& title, int pictureBytes);
// The 128-byte ID3v1 tag that ends a file.
QByteArray id3v1(const QByteArray& title);
// An APEv2 tag (header, items, footer) with a title and a cover item of
// `coverBytes` bytes; it goes after the last frame (before any ID3v1 tag).
QByteArray apev2(const QByteArray& title, int coverBytes);

} // namespace Mp3Tags
