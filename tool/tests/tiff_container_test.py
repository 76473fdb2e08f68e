#!/usr/bin/env python3
"""Replaces the keyword blocks of TIFF files that ImageMagick, exiftool and
this test make (strips, tiles, pages, Exif with a makernote, a thumbnail, a
DNG-like file with sub-images) and reads the results with exiftool, Exiv2 and
ImageMagick: the new keywords read back, everything else as it was.

usage: tiff_container_test.py DRIVER
"""
import functools
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

DRIVER = ''
KEYWORDS = ['形状', '横長x', 'quenlow test']
# The one complaint of exiftool's check that our files add: it expects IPTC
# as LONGs, which pad the record and so change the digest readers compute.
IPTC_TYPE_WARNING = 'Non-standard format (undef) for IFD0 0x83bb IPTC-NAA'


def run(*args):
    return subprocess.run(args, capture_output=True, check=True)


def xmp_packet(keywords):
    items = ''.join(f'<rdf:li>{k}</rdf:li>' for k in keywords)
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            f'<dc:subject><rdf:Bag>{items}</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>'
            '<?xpacket end="w"?>').encode()


def iptc_record(keywords):
    """UTF-8 (1:90), record version 4 (2:00), a keyword each (2:25)."""
    datasets = [(1, 90, b'\x1b%G'), (2, 0, b'\x00\x04')] + [(2, 25, k.encode()) for k in keywords]
    return b''.join(struct.pack('>BBBH', 0x1C, r, d, len(v)) + v for r, d, v in datasets)


def photoshop_resources(record):
    """One image resource: the IPTC record's digest (0x0425)."""
    return b'8BIM' + struct.pack('>HHI', 0x0425, 0, 16) + hashlib.md5(record).digest()


class TiffMaker:
    """A TIFF file laid out by hand: each directory followed by its values.
    An entry is (tag, type, values): bytes or text for types 1, 2 and 7,
    numbers otherwise (a rational as two), or At(offset, count) for data
    already in the file."""
    FORMATS = {1: 'B', 2: 'B', 3: 'H', 4: 'I', 5: 'II', 7: 'B'}

    class At:
        def __init__(self, offset, count):
            self.offset, self.count = offset, count

    def __init__(self, order):
        self.e = '<' if order == 'II' else '>'
        self.data = bytearray(order.encode() + struct.pack(self.e + 'HI', 42, 0))

    def add(self, raw):
        if len(self.data) % 2:
            self.data += b'\0'
        self.data += raw
        return len(self.data) - len(raw)

    def directory(self, entries):
        at = self.add(bytes(2 + 12 * len(entries) + 4))
        table = struct.pack(self.e + 'H', len(entries))
        for tag, kind, values in entries:
            if isinstance(values, TiffMaker.At):
                table += struct.pack(self.e + 'HHII', tag, kind, values.count, values.offset)
                continue
            if kind in (1, 2, 7):
                raw = values.encode() + b'\0' if isinstance(values, str) else bytes(values)
                count = len(raw)
            else:
                count = len(values) // (2 if kind == 5 else 1)
                raw = struct.pack(self.e + self.FORMATS[kind][0] * len(values), *values)
            field = raw.ljust(4, b'\0') if len(raw) <= 4 else struct.pack(self.e + 'I', self.add(raw))
            table += struct.pack(self.e + 'HHI', tag, kind, count) + field
        self.data[at:at + len(table)] = table
        return at

    def link(self, first):
        self.data[4:8] = struct.pack(self.e + 'I', first)

    def chain(self, directory, following):
        count = struct.unpack(self.e + 'H', self.data[directory:directory + 2])[0]
        at = directory + 2 + 12 * count
        self.data[at:at + 4] = struct.pack(self.e + 'I', following)


def camera_tiff(path, order, dng, thumbnail, size=(8, 8)):
    """An image as cameras and raw converters write them: Exif with a makernote
    whose offsets count from the file's start, Interop, GPS, an old XMP packet
    and IPTC stored as LONGs; a DNG-like file adds sub-images (twice and one and
    a half times the size of IFD0's) in two strips each, DNG tags and private
    data, another a JPEG thumbnail in IFD1."""
    width, height = size
    tiff = TiffMaker(order)
    preview = tiff.add(bytes(i % 256 for i in range(width * height * 3)))
    makernote = tiff.directory([(6, 2, 'Test Image Type'), (7, 2, 'Firmware 1.0.0'), (9, 2, 'Owner Name')])
    makernote_size = len(tiff.data) - makernote
    interop = tiff.directory([(1, 2, 'R98'), (2, 7, b'0100')])
    exif = tiff.directory([(33434, 5, [1, 250]), (36867, 2, '2024:05:06 07:08:09'),
                           (37500, 7, TiffMaker.At(makernote, makernote_size)), (40965, 4, [interop])])
    gps = tiff.directory([(0, 1, [2, 3, 0, 0]), (1, 2, 'N'), (2, 5, [35, 1, 40, 1, 3000, 100])])
    old_iptc = iptc_record(['old'])
    old_iptc += bytes(-len(old_iptc) % 4)
    entries = [(254, 4, [1 if dng else 0]), (256, 4, [width]), (257, 4, [height]), (258, 3, [8, 8, 8]),
               (259, 3, [1]), (262, 3, [2]), (271, 2, 'Canon'), (272, 2, 'Test Model'), (273, 4, [preview]),
               (277, 3, [3]), (278, 4, [height]), (279, 4, [width * height * 3]), (284, 3, [1]),
               (700, 1, xmp_packet(['old'])),
               (33723, 4, TiffMaker.At(tiff.add(old_iptc), len(old_iptc) // 4)), (34665, 4, [exif]),
               (34853, 4, [gps])]
    if dng:
        subs = []
        for sub_width, sub_height in ((width * 2, height * 2), (width * 3 // 2, height * 3 // 2)):
            strip = sub_width * sub_height * 3 // 2
            strips = [tiff.add(bytes((i * 7 + sub_width) % 256 for i in range(strip))) for _ in range(2)]
            subs.append(tiff.directory([
                (254, 4, [0]), (256, 4, [sub_width]), (257, 4, [sub_height]), (258, 3, [8, 8, 8]), (259, 3, [1]),
                (262, 3, [2]), (273, 4, strips), (277, 3, [3]), (278, 4, [sub_height // 2]),
                (279, 4, [strip] * 2), (284, 3, [1])]))
        entries += [(330, 4, subs), (50706, 1, [1, 4, 0, 0]), (50708, 2, 'Test Model'),
                    (50740, 1, b'QuenlowTestPrivate\0' + bytes(range(40)))]
        entries.sort()
    ifd0 = tiff.directory(entries)
    tiff.link(ifd0)
    if thumbnail:
        with open(thumbnail, 'rb') as f:
            jpeg = f.read()
        ifd1 = tiff.directory([(254, 4, [1]), (256, 4, [16]), (257, 4, [12]), (259, 3, [6]), (262, 3, [1]),
                               (513, 4, [tiff.add(jpeg)]), (514, 4, [len(jpeg)])])
        tiff.chain(ifd0, ifd1)
    with open(path, 'wb') as out:
        out.write(tiff.data)


@functools.lru_cache
def exiftool_dump(path):
    """Everything exiftool reads, binary values, the makernote's and DNG's
    private data included."""
    return json.loads(run('exiftool', '-j', '-n', '-b', '-a', '-G1', '-s', '-all', '-MakerNotes', '-DNGPrivateData',
                          path).stdout)[0]


def everything_else(dump):
    """The dump less the keyword blocks, the digest of IPTC, the file system's
    facts and warnings (checked apart)."""
    return {k: v for k, v in dump.items()
            if not k.startswith(('XMP', 'IPTC:', 'Photoshop:', 'System:'))
            and k not in ('SourceFile', 'File:CurrentIPTCDigest', 'ExifTool:Warning')}


@functools.lru_cache
def warnings(path):
    """exiftool's complaints, its checks of the structure included."""
    return set(run('exiftool', '-api', 'validate=1', '-warning', '-a', '-s3', path).stdout.decode().splitlines())


def as_list(value):
    return [str(v) for v in value] if isinstance(value, list) else [str(value)]


def image_data(dump):
    """The ranges of strips, tiles and thumbnails that exiftool finds."""
    ranges = []
    for key, value in dump.items():
        group, _, name = key.partition(':')
        lengths = {'StripOffsets': 'StripByteCounts', 'TileOffsets': 'TileByteCounts',
                   'ThumbnailOffset': 'ThumbnailLength'}.get(name)
        if lengths:
            offsets = [int(v) for v in str(value).split()]
            sizes = [int(v) for v in str(dump[f'{group}:{lengths}']).split()]
            ranges += zip(offsets, sizes)
    return ranges


@functools.lru_cache
def exiv2_dump(path):
    """Exiv2's reading, the library behind digiKam and our own headers, less
    the keyword blocks."""
    lines = subprocess.run(['exiv2', '-pa', path], capture_output=True).stdout.decode().splitlines()
    keyword_tags = ('Xmp.', 'Iptc.', 'Exif.Image.XMLPacket ', 'Exif.Image.IPTCNAA ', 'Exif.Image.ImageResources ')
    return [line for line in lines if not line.startswith(keyword_tags)]


@functools.lru_cache
def pages(path):
    """ImageMagick's pixel signature of each page, and its complaints."""
    done = subprocess.run(['identify', '-format', '%#\n', path], capture_output=True, check=True)
    return done.stdout.decode().split(), done.stderr.decode()


class TiffContainer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix='tiff_container_')
        cls.tmp = cls.folder.name
        cls.blocks = {'xmp': xmp_packet(KEYWORDS), 'iptc': iptc_record(KEYWORDS)}
        cls.blocks['photoshop'] = photoshop_resources(cls.blocks['iptc'])
        for name, data in cls.blocks.items():
            with open(os.path.join(cls.tmp, name), 'wb') as out:
                out.write(data)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def make_fixtures(self):
        """name: path of each fixture."""
        made = {}
        gradient = ['-size', '40x64', 'gradient:red-blue']
        # Strips, with Exif, GPS and keyword blocks as exiftool writes them.
        made['strips'] = self.path('strips.tif')
        run('convert', *gradient, '-compress', 'lzw', '-define', 'tiff:rows-per-strip=8', made['strips'])
        run('exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=old', '-IPTC:Keywords=old',
            '-IPTCDigest=new', '-Exif:DateTimeOriginal=2024:01:02 03:04:05', '-GPSLatitude=35.5',
            '-GPSLatitudeRef=N', made['strips'])
        made['tiles big-endian'] = self.path('tiles.tif')
        run('convert', *gradient, '-define', 'tiff:tile-geometry=16x16', '-endian', 'MSB', made['tiles big-endian'])
        made['pages'] = self.path('pages.tif')
        run('convert', *gradient, '(', '-size', '40x64', 'plasma:', ')', '(', '-size', '24x24', 'xc:green', ')',
            made['pages'])
        run('exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=old', made['pages'])
        thumbnail = self.path('thumbnail.jpg')
        run('convert', '-size', '16x12', 'gradient:', thumbnail)
        made['camera'] = self.path('camera.tif')
        camera_tiff(made['camera'], 'II', dng=False, thumbnail=thumbnail)
        made['DNG-like big-endian'] = self.path('dng-like.tif')
        camera_tiff(made['DNG-like big-endian'], 'MM', dng=True, thumbnail=None)
        return made

    def write(self, source, target, *blocks):
        done = subprocess.run([DRIVER, source, target, *blocks], capture_output=True)
        self.assertEqual((done.returncode, done.stderr.decode()), (0, ''))
        with open(target, 'rb') as f:
            return f.read()

    def assert_only_keywords_changed(self, old_path, new_path, iptc):
        old, new = exiftool_dump(old_path), exiftool_dump(new_path)
        self.assertEqual(as_list(new.get('XMP-dc:Subject')), KEYWORDS)
        if iptc:
            self.assertEqual(as_list(new.get('IPTC:Keywords')), KEYWORDS)
            digest = hashlib.md5(self.blocks['iptc']).hexdigest()
            self.assertEqual((new.get('Photoshop:IPTCDigest'), new.get('File:CurrentIPTCDigest')), (digest, digest))
        else:
            self.assertEqual([k for k in new if k.startswith(('IPTC:', 'Photoshop:'))], [])
        self.assertEqual(everything_else(new), everything_else(old))
        self.assertEqual(exiv2_dump(new_path), exiv2_dump(old_path))
        self.assertLessEqual(warnings(new_path), warnings(old_path) | {IPTC_TYPE_WARNING})

        ranges = image_data(old)
        self.assertTrue(ranges)
        with open(old_path, 'rb') as f:
            old_bytes = f.read()
        with open(new_path, 'rb') as f:
            new_bytes = f.read()
        for offset, size in ranges:
            self.assertEqual(new_bytes[offset:offset + size], old_bytes[offset:offset + size], offset)
        self.assertEqual(pages(new_path), pages(old_path))

    def test_keywords_replace_and_nothing_else_changes(self):
        for name, original in self.make_fixtures().items():
            with self.subTest(name):
                written = self.path(name + '.written.tif')
                blocks = [f'{b}={self.path(b)}' for b in self.blocks]
                data = self.write(original, written, *blocks)
                self.assert_only_keywords_changed(original, written, iptc=True)

                # The same blocks again: the same bytes.
                again = self.path(name + '.again.tif')
                self.assertEqual(self.write(written, again, *blocks), data)

                # IPTC and the resources taken out: the file does not grow.
                removed = self.path(name + '.removed.tif')
                self.assertLessEqual(len(self.write(written, removed, 'iptc=', 'photoshop=')), len(data))
                self.assert_only_keywords_changed(original, removed, iptc=False)


if __name__ == '__main__':
    DRIVER = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=1)
