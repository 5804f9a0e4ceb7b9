"""The icons and the default tracking image are in the resources tree, as
PNG files with transparency at the sizes they were drawn for."""

import os
import struct
import sys
import unittest

RESOURCES = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")

ICONS = ("application_icon", "x", "play", "pause", "stop", "first", "last", "volume",
         "volume_mute", "shuffle", "shuffle_alt", "lock_closed", "lock_open",
         "magnifying_glass_plus", "magnifying_glass_less", "magnifying_glass_box", "trash")
RGBA = 6


def png_header(path):
    """(width, height, colour type) from a PNG file's IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(29)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(path + " is not a PNG file")
    width, height, _, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, colour


class ShippedImagesTest(unittest.TestCase):
    def test_every_icon_is_a_transparent_png(self):
        for name in ICONS:
            with self.subTest(name):
                width, height, colour = png_header(os.path.join(RESOURCES, "icons", name + ".png"))
                self.assertEqual(colour, RGBA)
                self.assertEqual(width, height)
                self.assertIn(width, (16, 32, 64))

    def test_default_tracking_image_has_the_tracking_image_size(self):
        path = os.path.join(RESOURCES, "moodtrack", "default.PNG")
        self.assertEqual(png_header(path), (431, 141, RGBA))

    def test_directories_the_programs_write_into_exist(self):
        for d in (("mer_data", "song_data_cache"), ("moodtrack",)):
            self.assertTrue(os.path.isdir(os.path.join(RESOURCES, *d)), d)


if __name__ == "__main__":
    unittest.main()
