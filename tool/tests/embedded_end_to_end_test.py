#!/usr/bin/env python3
"""Runs quenlow tag --write-embedded and untag on image files the test makes,
and reads them back with exiftool, ImageMagick, djxl, libheif's heif-convert
and heif-info (and ffmpeg for a sequence's frames) and list_blocks.py: the
keywords are there, and nothing else changed. With --wine, the Windows program
runs under wine; its paths are compared with / for \\.

usage: embedded_end_to_end_test.py [--wine WINE] QUENLOW EXAMPLES_DIR SEED_DIR
(SEED_DIR: files of every format, for those that are never written)
"""
import fcntl
import hashlib
import json
import os
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import heif_fixtures
import heif_layout
import list_blocks
from heif_layout import box
from sidecar_end_to_end_test import posix_paths
from tiff_container_test import camera_tiff

TOOL = []  # the program, after wine for the Windows one
WINDOWS = False
EXAMPLES = ''
SEEDS = ''

KEYWORD_TAGS = ['XMP-lr:HierarchicalSubject', 'XMP-digiKam:TagsList', 'XMP-dc:Subject', 'IPTC:Keywords']
# What the example rules give a 4:3 landscape image, in the three XMP forms.
OURS = [['形状|向き|横長', '形状|縦横比|4:3'], ['形状/向き/横長', '形状/縦横比/4:3'], ['横長', '4:3']]
ADDED = '  +形状|向き|横長  +形状|縦横比|4:3'
# What a write may change besides the keywords: the writer's name, the IPTC
# record's versions and character set, the digest, the extended XMP's name,
# where the primary image ends and so where an appended image starts in the
# file (both checked on their own), HEIF's mdat box that gains the packet (the
# items in it are checked on their own), the free box that meta grows into,
# and what the file system says.
MAY_CHANGE = {'XMP-x:XMPToolkit', 'IPTC:CodedCharacterSet', 'IPTC:EnvelopeRecordVersion',
              'IPTC:ApplicationRecordVersion', 'Photoshop:IPTCDigest', 'File:CurrentIPTCDigest',
              'XMP-xmpNote:HasExtendedXMP', 'MPImage1:MPImageLength', 'MPImage2:MPImageStart', 'File:FileSize',
              'QuickTime:MediaDataSize', 'QuickTime:MediaDataOffset', 'QuickTime:MediaData', 'Composite:AvgBitrate',
              'QuickTime:Free', 'SourceFile'}
HEIF = ('.heic', '.heif', '.hif', '.avif')
# The blocks that change: the keywords' and what announces them, and the MPF
# index's size of the primary image and offsets (checked on their own).
KEYWORD_BLOCKS = ('FFE1 http://ns.adobe.com/xap/1.0/', 'FFE1 http://ns.adobe.com/xmp/extension/',
                  'FFED Photoshop 3.0', 'iTXt XML:com.adobe.xmp', 'XMP ', 'VP8X', 'MPF primary image size',
                  'MPF offset', 'xml ', 'brob xml ', 'resource 8BIM 1028', 'resource 8BIM 1060',
                  'resource 8BIM 1061')
# What wrapping a bare JPEG XL codestream into a container adds: the signature
# and file type boxes, as exiftool and list_blocks.py see them.
WRAPPING_TAGS = {'File:FileType': 'JXL', 'Jpeg2000:MajorBrand': 'jxl ', 'Jpeg2000:MinorVersion': '0.0.0',
                 'Jpeg2000:CompatibleBrands': ['jxl ']}
WRAPPING_BLOCKS = [('JXL ', 4, hashlib.sha256(b'\r\n\x87\n').hexdigest()),
                   ('ftyp', 12, hashlib.sha256(b'jxl \0\0\0\0jxl ').hexdigest())]


def run(*args, cwd, user=None):
    """Exit status, stdout and stderr; user: a user id to run the tool as."""
    prefix = ['setpriv', f'--reuid={user}', f'--regid={user}', '--clear-groups'] if user is not None else []
    done = subprocess.run([*prefix, *TOOL, *args], capture_output=True, cwd=cwd, timeout=120)
    out, err = done.stdout.decode('utf-8'), done.stderr.decode('utf-8')
    if WINDOWS:
        out, err = posix_paths(out), posix_paths(err.replace('\r\n', '\n'))
    return done.returncode, out, err


def attributes(path, change=''):
    """A file's attribute letters (R, H, ...) as Windows under wine shows them,
    after a change given as attrib takes it (+h, +r)."""
    wine, folder, name = TOOL[0], os.path.dirname(path), os.path.basename(path)
    if change:
        subprocess.run([wine, 'cmd', '/c', 'attrib', change, name], cwd=folder, check=True, capture_output=True)
    out = subprocess.run([wine, 'cmd', '/c', 'attrib', name], cwd=folder, check=True, capture_output=True).stdout
    return {word for word in out.decode('utf-8').split() if len(word) == 1}


def exiftool(*args):
    out = subprocess.run(['exiftool', '-j', '-a', '-G1', '-s', '-n', *args], capture_output=True, check=True).stdout
    return json.loads(out)


def keywords(path):
    """The XMP keyword lists and the IPTC keywords as exiftool reads them."""
    found = exiftool(*(f'-{tag}' for tag in KEYWORD_TAGS), path)[0]
    lists = []
    for tag in KEYWORD_TAGS:
        value = found.get(tag, [])
        lists.append([str(v) for v in (value if isinstance(value, list) else [value])])
    return lists


def everything_else(path):
    """exiftool's full dump with unknown tags, less the keywords, what may
    change and the file system's dates. A simple WebP becomes extended to hold
    XMP: its type and flags count as they were but for the XMP flag."""
    dump = exiftool('-u', '-charset', 'iptc=UTF8', path)[0]
    dump = {tag: value for tag, value in dump.items()
            if tag not in MAY_CHANGE and tag not in KEYWORD_TAGS and not tag.startswith('System:')}
    flags = dump.pop('RIFF:WebP_Flags', 0) & ~0x04
    if flags:
        dump['RIFF:WebP_Flags'] = flags
    if dump.get('File:FileType') == 'Extended WEBP':
        dump['File:FileType'] = 'WEBP'
    return dump


def pixels(path):
    """ImageMagick's pixel signature, a line per page (a PSD's layers too); a
    DNG read as the TIFF it is, as ImageMagick would hand it to a raw decoder;
    a JPEG XL file as djxl decodes it. Of HEIF, heif-convert's pixels of every
    top-level image; of an image sequence, which it does not take,
    ImageMagick's of the primary image and ffmpeg's of every frame."""
    if path.endswith('.jxl'):
        with tempfile.TemporaryDirectory() as folder:
            decoded = os.path.join(folder, 'decoded.ppm')
            subprocess.run(['djxl', path, decoded], capture_output=True, check=True)
            return pixels(decoded)
    if path.endswith(HEIF):
        with open(path, 'rb') as f:
            sequence = f.read(12)[8:] in (b'avis', b'msf1')
        if sequence:
            frames = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-map', '0:v', '-f', 'framemd5', '-'],
                                    capture_output=True, check=True).stdout
            return subprocess.run(['identify', '-format', '%#\n', path], capture_output=True, check=True).stdout + frames
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(['heif-convert', path, os.path.join(folder, 'image.png')], capture_output=True, check=True)
            return b''.join(subprocess.run(['identify', '-format', '%#\n', os.path.join(folder, name)],
                                           capture_output=True, check=True).stdout
                            for name in sorted(os.listdir(folder)))
    source = 'tiff:' + path if path.endswith('.dng') else path
    return subprocess.run(['identify', '-format', '%#\n', source], capture_output=True, check=True).stdout


def rebuilt_jpeg(path):
    """The JPEG that djxl rebuilds from a JPEG XL file's reconstruction data."""
    with tempfile.TemporaryDirectory() as folder:
        rebuilt = os.path.join(folder, 'rebuilt.jpg')
        subprocess.run(['djxl', path, rebuilt], capture_output=True, check=True)
        with open(rebuilt, 'rb') as f:
            return f.read()


def other_blocks(path):
    return [block for block in list_blocks.blocks(path) if not block[0].startswith(KEYWORD_BLOCKS)]


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def snapshot(folder):
    """Every file under a folder with its bytes' digest."""
    return {os.path.relpath(os.path.join(root, name), folder): digest(os.path.join(root, name))
            for root, _, names in os.walk(folder) for name in names}


# Fixtures, built from the bytes up where a writer could harm them.

def segment(marker, payload):
    return struct.pack('>BBH', 0xFF, marker, len(payload) + 2) + payload


def exif_with_makernote():
    """An Exif block whose makernote is an IFD with offsets from the TIFF
    header to data that lies after the makernote: moved by a byte, the
    makernote points into the wrong place."""
    make = b'Quenlow Test Camera\0'
    serial, lens = b'SERIAL-0123456789\0', b'Quenlow 50mm f/1.8 test lens\0'
    # Offsets from the TIFF header: IFD0 at 8, then its Make, the Exif IFD,
    # the makernote, and the makernote's data.
    make_at = 8 + 2 + 3 * 12 + 4
    exif_at = make_at + len(make)
    note_at = exif_at + 2 + 12 + 4
    data_at = note_at + 8 + 2 + 2 * 12 + 4
    note = b'QNLW\0\0\0\0' + struct.pack('<H', 2)
    note += struct.pack('<HHII', 1, 2, len(serial), data_at)
    note += struct.pack('<HHII', 2, 2, len(lens), data_at + len(serial))
    note += struct.pack('<I', 0)
    tiff = b'II*\0' + struct.pack('<I', 8)
    tiff += struct.pack('<H', 3) + struct.pack('<HHII', 0x10F, 2, len(make), make_at)
    tiff += struct.pack('<HHIHH', 0x112, 3, 1, 1, 0) + struct.pack('<HHII', 0x8769, 4, 1, exif_at)
    tiff += struct.pack('<I', 0) + make
    tiff += struct.pack('<H', 1) + struct.pack('<HHII', 0x927C, 7, len(note), note_at) + struct.pack('<I', 0)
    tiff += note + serial + lens
    return segment(0xE1, b'Exif\0\0' + tiff)


def icc_profile():
    """A small display profile with a description tag."""
    description = b'desc' + b'\0' * 4 + struct.pack('>I', 13) + b'Quenlow test\0' + b'\0' * 79
    count = struct.pack('>I', 1) + b'desc' + struct.pack('>II', 128 + 4 + 12, len(description))
    body = count + description
    header = struct.pack('>I', 128 + len(body)) + b'none' + bytes([2, 0x10, 0, 0]) + b'mntrRGB XYZ '
    header += struct.pack('>6H', 2024, 1, 1, 0, 0, 0) + b'acsp' + b'\0' * 28
    header += struct.pack('>iii', 63190, 65536, 54061) + b'\0' * 48
    profile = header + body
    return segment(0xE2, b'ICC_PROFILE\0\1\1' + profile)


def iim(datasets):
    return b''.join(struct.pack('>BBBH', 0x1C, record, number, len(value)) + value
                    for record, number, value in datasets)


def photoshop(resources):
    out = b''
    for rid, data in resources:
        out += b'8BIM' + struct.pack('>H', rid) + b'\0\0' + struct.pack('>I', len(data)) + data
        out += b'\0' * (len(data) % 2)
    return segment(0xED, b'Photoshop 3.0\0' + out)


def xmp_packet(size):
    """A packet of exactly size bytes: a long description and a user's keyword."""
    head = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n<x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag>'
            '</dc:subject><dc:description><rdf:Alt><rdf:li xml:lang="x-default">').encode()
    tail = ('</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>\n'
            '<?xpacket end="w"?>').encode()
    return head + b'w' * (size - len(head) - len(tail)) + tail


def old_packet(encoding, description):
    """A packet with a user's keyword in an encoding of old (tools wrote UTF-16
    around 2004): description holds the rdf:Description's attributes."""
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n<x:xmpmeta xmlns:x="adobe:ns:meta/">\n'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n'
            f' <rdf:Description {description} xmlns:dc="http://purl.org/dc/elements/1.1/">\n'
            '  <dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>\n'
            ' </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end="w"?>').encode(encoding)


OLD_ABOUT = 'uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b'


def mpf(primary_before, second, behind=b''):
    """A primary image with an MPF index after its Exif block, and a second
    image after it: the index's offset to it counts from the index's header.
    behind: segments between the index and the rest of the primary image."""
    def index(primary_size, offset):
        # Version, number of images, the entries of both.
        entries = struct.pack('>IIIHH', 0x20030000, primary_size, 0, 0, 0)
        entries += struct.pack('>IIIHH', 0x00020002, len(second), offset, 0, 0)
        body = struct.pack('>H', 3)
        body += struct.pack('>HHI', 0xB000, 7, 4) + b'0100'
        body += struct.pack('>HHII', 0xB001, 4, 1, 2)
        body += struct.pack('>HHII', 0xB002, 7, len(entries), 8 + 2 + 36 + 4)
        body += struct.pack('>I', 0) + entries
        return segment(0xE2, b'MPF\0' + b'MM\0*' + struct.pack('>I', 8) + body)
    head, rest = primary_before[:2] + exif_with_makernote(), behind + primary_before[2:]
    probe = index(0, 0)
    primary_size = len(head) + len(probe) + len(rest)
    header_at = len(head) + 8
    return head + index(primary_size, primary_size - header_at) + rest + second


def convert(*args):
    subprocess.run(['convert', *args], check=True)


def boxes(data):
    """A JPEG XL container's boxes as (type, content, the whole box)."""
    return [(kind, data[content:end], data[start:end]) for kind, start, content, end in heif_layout.boxes(data)]


def brotli(data, *options):
    return subprocess.run(['brotli', '-c', *options], input=data, capture_output=True, check=True).stdout


def plain_xmp(path, folder):
    """A copy of a JPEG XL file whose brob box of XMP is a plain xml box, for
    exiftool, which reads no brob box; other files as they are."""
    with open(path, 'rb') as f:
        data = f.read()
    if not path.endswith('.jxl') or b'brobxml ' not in data:
        return path
    out = b''.join(box(b'xml ', brotli(content[4:], '-d')) if kind == b'brob' and content.startswith(b'xml ')
                   else whole for kind, content, whole in boxes(data))
    copy = os.path.join(folder, os.path.basename(path))
    with open(copy, 'wb') as f:
        f.write(out)
    return copy


def psd_resource(signature, rid, data, name=b'\0\0', pad=True):
    out = signature + struct.pack('>H', rid) + name + struct.pack('>I', len(data)) + data
    return out + b'\0' * (len(data) % 2 if pad else 0)


def psd_with_resources(data, resources):
    """A PSD file's bytes with another image resource section."""
    at = 26 + 4 + struct.unpack('>I', data[26:30])[0]
    end = at + 4 + struct.unpack('>I', data[at:at + 4])[0]
    return data[:at] + struct.pack('>I', len(resources)) + resources + data[end:]


def make_fixtures(folder):
    """The files the tests write into, all 320x240 (4:3, landscape)."""
    path, read, write = heif_fixtures.folder_files(folder)

    convert('-size', '320x240', 'gradient:navy-orange', '-quality', '90', path('base.jpg'))
    convert('-size', '160x120', 'gradient:green-white', '-quality', '80', path('second.jpg'))
    base = read('base.jpg')
    jfif = base[2:4 + struct.unpack('>H', base[4:6])[0]]
    after_jfif = base[2 + len(jfif):]
    write('camera.jpg', base[:2] + jfif + exif_with_makernote() + icc_profile() + after_jfif)
    write('iptc-only.jpg', base[:2] + jfif + photoshop([
        (0x03ED, bytes(range(16))),
        (0x0404, iim([(2, 0, b'\0\4'), (2, 25, b'harbour'), (2, 25, b'Anna'), (2, 120, b'A caption')]))]) +
        after_jfif)
    packet = xmp_packet(65400)
    write('near-64k.jpg', base[:2] + jfif + segment(0xE1, b'http://ns.adobe.com/xap/1.0/\0' + packet) + after_jfif)
    write('extended.jpg', base)
    # about without the rdf: prefix, as RDF once allowed, in either byte order; and an instance ID, over which
    # the XMP toolkit would put one made of a uuid: about.
    for name, encoding, description in [
            ('utf16-about.jpg', 'utf-16-be', f'about="{OLD_ABOUT}"'),
            ('utf16le-about.jpg', 'utf-16-le', f"about = '{OLD_ABOUT}'"),
            ('instance.jpg', 'utf-8', f'rdf:about="{OLD_ABOUT}" xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/" '
                                      'xmpMM:InstanceID="uuid:0d5c3f4e-1b2a-4c3d-9e8f-7a6b5c4d3e2f"')]:
        xmp = segment(0xE1, b'http://ns.adobe.com/xap/1.0/\0' + old_packet(encoding, description))
        write(name, base[:2] + jfif + xmp + after_jfif)
    with open(path('long.txt'), 'w') as f:
        f.write('long ' * 20000)
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-XMP-dc:Description<=' + path('long.txt'),
                    path('extended.jpg')], check=True)
    os.remove(path('long.txt'))
    write('mpf.jpg', mpf(base, read('second.jpg')))
    write('mpf-xmp-behind.jpg', mpf(base, read('second.jpg'),
                                    segment(0xE1, b'http://ns.adobe.com/xap/1.0/\0' + xmp_packet(3000))))
    os.remove(path('second.jpg'))
    write('truncated.jpg', read('camera.jpg')[:-300])
    convert('-size', '320x240', 'gradient:red-blue', path('photo.png'))
    convert('-size', '320x240', 'gradient:red-blue', path('opaque.png'))
    convert('-size', '320x240', 'gradient:red-blue', '-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '50%',
            path('alpha.png'))
    subprocess.run(['cwebp', '-quiet', path('opaque.png'), '-o', path('simple.webp')], check=True)
    subprocess.run(['cwebp', '-quiet', '-lossless', path('opaque.png'), '-o', path('lossless.webp')], check=True)
    subprocess.run(['cwebp', '-quiet', path('alpha.png'), '-o', path('alpha.webp')], check=True)
    write('exif.bin', exif_with_makernote()[10:])
    subprocess.run(['webpmux', '-set', 'exif', path('exif.bin'), path('alpha.webp'), '-o', path('extended.webp')],
                   check=True, capture_output=True)
    for name in ('opaque.png', 'alpha.png', 'alpha.webp', 'exif.bin'):
        os.remove(path(name))

    # TIFF: a camera's, with a makernote, IPTC as LONGs and a thumbnail; a
    # DNG-like one, big-endian, its raw images in SubIFDs at twice IFD0's
    # size; and pages as ImageMagick writes them, with exiftool's keywords
    # and the Photoshop resources' digest of IPTC.
    convert('-size', '16x12', 'gradient:', path('thumbnail.jpg'))
    camera_tiff(path('camera.tif'), 'II', dng=False, thumbnail=path('thumbnail.jpg'), size=(16, 12))
    camera_tiff(path('dng-like.dng'), 'MM', dng=True, thumbnail=None, size=(16, 12))
    os.remove(path('thumbnail.jpg'))
    convert('-size', '320x240', 'gradient:navy-orange', '(', '-size', '160x120', 'plasma:', ')', '-compress', 'lzw',
            '-define', 'tiff:rows-per-strip=16', path('pages.tif'))
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=harbour', '-IPTC:Keywords=harbour',
                    '-Exif:DateTimeOriginal=2024:01:02 03:04:05', path('pages.tif')], check=True)
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-IPTCDigest=new', path('pages.tif')], check=True)
    heif_fixtures.make(folder)

    # JPEG XL: a bare codestream; exiftool's container (jxlc, then Exif and
    # xml); cjxl's of a JPEG with XMP (the codestream in parts, reconstruction
    # data between them, Exif and XMP in brob boxes) and of one without; one
    # whose tight packet leaves no room; a brob box of XMP before a codestream
    # box that runs to the end of the file.
    def cjxl(source, name, *options):
        subprocess.run(['cjxl', source, path(name), *options], check=True, capture_output=True)

    convert('-size', '320x240', 'gradient:red-blue', path('jxl.png'))
    cjxl(path('jxl.png'), 'codestream.jxl')
    cjxl(path('jxl.png'), 'exiftool.jxl', '--container=1')
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=harbour', '-Exif:Artist=Anna',
                    path('exiftool.jxl')], check=True)
    write('for-jxl.jpg', base)
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=harbour', '-Exif:Artist=Anna',
                    path('for-jxl.jpg')], check=True)
    cjxl(path('for-jxl.jpg'), 'from-jpeg.jxl')
    cjxl(path('base.jpg'), 'from-plain-jpeg.jxl')
    write('for-jxl.jpg', base[:2] + jfif + segment(0xE1, b'http://ns.adobe.com/xap/1.0/\0' + xmp_packet(3000)) +
          after_jfif)
    cjxl(path('for-jxl.jpg'), 'tight.jxl')
    cjxl(path('jxl.png'), 'container.jxl', '--container=1')
    start, codestream = read('container.jxl')[:32], boxes(read('container.jxl'))[2][1]
    write('brob.jxl', start + box(b'brob', b'xml ' + brotli(xmp_packet(3000))) + struct.pack('>I4s', 0, b'jxlc') +
          codestream)
    for name in ('jxl.png', 'for-jxl.jpg', 'container.jxl'):
        os.remove(path(name))

    # PSD and PSB as ImageMagick writes them (a layer and the composite
    # image), with exiftool's IPTC and XMP; one with resources of other
    # signatures, of odd lengths, the last without its pad, and an IPTC
    # record after the XMP packet.
    convert('-size', '320x240', 'gradient:navy-orange', path('photo.psd'))
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-IPTC:Keywords=harbour', '-XMP-dc:Subject=harbour',
                    '-IPTC:Caption-Abstract=A caption', path('photo.psd')], check=True)
    convert('-size', '320x240', 'gradient:red-blue', 'PSB:' + path('large.psb'))
    subprocess.run(['exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=quay', path('large.psb')], check=True)
    convert('-size', '320x240', 'gradient:green-white', path('resources.psd'))
    write('resources.psd', psd_with_resources(read('resources.psd'), b''.join([
        psd_resource(b'8BIM', 1005, bytes(16)), psd_resource(b'MeSa', 1000, b'odd', b'\x03abc'),
        psd_resource(b'8BIM', 1060, xmp_packet(3001)), psd_resource(b'8BIM', 1028, iim([(2, 25, b'quay')])),
        psd_resource(b'PHUT', 2000, b'xyz', pad=False)])))



# HEIF files by their layout, as heif_fixtures.py builds them.
HEIF_LAYOUTS = ['canon-like.hif', 'grid.avif', 'iphone-like.heic', 'libheif.heic',
                'long-ftyp.heic', 'mdat-start.heic', 'meta-after-mdat.heic', 'room-after-meta.heic',
                'sequence-xmp.avif', 'sequence.avif', 'several-mdat.heif', 'sony-like.hif', 'tone-map.heic',
                'trailer.heic']
WRITTEN = ['brob.jxl', 'camera.jpg', 'camera.tif', 'codestream.jxl', 'dng-like.dng', 'exiftool.jxl', 'extended.jpg',
           'extended.webp', 'from-jpeg.jxl', 'from-plain-jpeg.jxl', 'iptc-only.jpg', 'large.psb', 'lossless.webp',
           'mpf-xmp-behind.jpg', 'mpf.jpg', 'near-64k.jpg', 'pages.tif', 'photo.png', 'photo.psd', 'resources.psd',
           'simple.webp'] + HEIF_LAYOUTS
# Keywords the fixtures hold before: in XMP, and in IPTC where it differs.
USER_KEYWORDS = {'near-64k.jpg': ['harbour'], 'iptc-only.jpg': ['harbour'], 'mpf-xmp-behind.jpg': ['harbour'],
                 'camera.tif': ['old'], 'dng-like.dng': ['old'], 'pages.tif': ['harbour'], 'brob.jxl': ['harbour'],
                 'exiftool.jxl': ['harbour'], 'from-jpeg.jxl': ['harbour'], 'photo.psd': ['harbour'],
                 'large.psb': ['quay'], 'resources.psd': ['harbour', 'quay'], 'sony-like.hif': ['harbour'],
                 'canon-like.hif': ['harbour'], 'sequence-xmp.avif': ['harbour']}
USER_IPTC = {'iptc-only.jpg': ['harbour', 'Anna']}
WITH_IPTC = ('.jpg', '.tif', '.dng', '.psd', '.psb')


class EmbeddedTest(unittest.TestCase):
    maxDiff = None
    @classmethod
    def setUpClass(cls):
        cls.fixtures = tempfile.mkdtemp()
        make_fixtures(cls.fixtures)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.fixtures)

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        os.chmod(self.tmp, 0o755)
        self.images = os.path.join(self.tmp, 'images')
        shutil.copytree(self.fixtures, self.images)
        self.rules = os.path.join(EXAMPLES, 'rules.ini')

    def image(self, name):
        return os.path.join(self.images, name)

    def run_tool(self, *args, user=None):
        return run(*args, cwd=self.tmp, user=user)


class Tag(EmbeddedTest):
    def test_every_format_gets_the_keywords_and_nothing_else_changes(self):
        names = [name for name in WRITTEN]
        before = {name: (everything_else(plain_xmp(self.image(name), self.tmp)), pixels(self.image(name)),
                         other_blocks(self.image(name)))
                  for name in names}
        status, out, err = self.tag_files(*names)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [f'changed  images/{name}{ADDED}' for name in names] + [
            f'{len(names)} images read; in the files: {len(names)} changed, 0 unchanged, 0 skipped; 0 errors'])
        for name in names:
            path = self.image(name)
            subjects = USER_IPTC.get(name, USER_KEYWORDS.get(name, [])) + OURS[2]
            expected = [OURS[0], OURS[1], subjects, subjects if name.endswith(WITH_IPTC) else []]
            self.assertEqual(keywords(path), expected, name)
            old_dump, old_pixels, old_blocks = before[name]
            if name == 'codestream.jxl':
                old_dump, old_blocks = {**old_dump, **WRAPPING_TAGS}, old_blocks + WRAPPING_BLOCKS
            self.assertEqual(everything_else(path), old_dump, name)
            self.assertEqual(pixels(path), old_pixels, name)
            self.assertEqual(other_blocks(path), old_blocks, name)
            if name.endswith(HEIF):
                subprocess.run(['heif-info', path], capture_output=True, check=True)

        written = snapshot(self.images)
        status, out, _ = self.tag_files(*names, '--remove-stale')
        self.assertEqual(status, 0)
        self.assertEqual(out.splitlines()[-1],
                         f'{len(names)} images read; in the files: 0 changed, {len(names)} unchanged, 0 skipped; 0 errors')
        self.assertEqual(snapshot(self.images), written, 'a second run changes no byte')

    def test_packets_too_large_for_a_segment_go_to_extended_xmp(self):
        for name in ('near-64k.jpg', 'extended.jpg'):
            description = exiftool('-XMP-dc:Description', self.image(name))[0]['XMP-dc:Description']
            self.tag_files(name)
            found = exiftool('-XMP-dc:Description', '-XMP-xmpNote:HasExtendedXMP', '-Warning', self.image(name))[0]
            self.assertEqual(found.get('XMP-dc:Description'), description, name)
            self.assertNotIn('ExifTool:Warning', found, name)
            extension = [b for b in list_blocks.blocks(self.image(name))
                         if b[0] == 'FFE1 http://ns.adobe.com/xmp/extension/']
            self.assertTrue(extension, name)
            with open(self.image(name), 'rb') as f:
                data = f.read()
            # The extended packet's name is the MD5 of the packet the chunks make.
            guid = found['XMP-xmpNote:HasExtendedXMP']
            chunks, at = {}, 2
            while data[at + 1] != 0xDA:
                length = struct.unpack('>H', data[at + 2:at + 4])[0]
                payload = data[at + 4:at + 2 + length]
                if payload.startswith(b'http://ns.adobe.com/xmp/extension/\0' + guid.encode()):
                    chunks[struct.unpack('>I', payload[71:75])[0]] = payload[75:]
                at += 2 + length
            packet = b''.join(chunks[offset] for offset in sorted(chunks))
            self.assertEqual(hashlib.md5(packet).hexdigest().upper(), guid, name)

    def test_an_old_packet_keeps_what_it_describes(self):
        for name in ('utf16-about.jpg', 'utf16le-about.jpg', 'instance.jpg'):
            path = self.image(name)
            before = everything_else(path)
            self.assertEqual(before.get('XMP-rdf:About'), OLD_ABOUT, name)
            status, _, err = self.tag_files(name)
            self.assertEqual((status, err), (0, ''), name)
            subjects = ['harbour'] + OURS[2]
            self.assertEqual(keywords(path), [OURS[0], OURS[1], subjects, subjects], name)
            # rdf:about and the instance ID among them.
            self.assertEqual(everything_else(path), before, name)

    def test_a_jpeg_xl_file_rebuilds_its_jpeg_with_the_keywords(self):
        # The rebuilt JPEG differs in its XMP segment alone, which keeps its
        # size and holds the keywords; where the JPEG had none, it is rebuilt
        # as it was.
        for name in ('from-jpeg.jxl', 'from-plain-jpeg.jxl'):
            path = self.image(name)
            old = rebuilt_jpeg(path)
            self.assertEqual(self.tag_files(name)[0], 0, name)
            new = rebuilt_jpeg(path)
            with tempfile.TemporaryDirectory() as folder:
                for kind, data in (('old', old), ('new', new)):
                    with open(os.path.join(folder, kind + '.jpg'), 'wb') as f:
                        f.write(data)
                old_blocks, new_blocks = (list_blocks.blocks(os.path.join(folder, kind + '.jpg'))
                                          for kind in ('old', 'new'))
                found = keywords(os.path.join(folder, 'new.jpg'))[2]
            if name == 'from-plain-jpeg.jxl':
                self.assertEqual(new, old, name)
                continue
            self.assertEqual(len(new), len(old), name)
            self.assertEqual([(b[0], b[1]) for b in new_blocks], [(b[0], b[1]) for b in old_blocks], name)
            self.assertEqual([b for b in new_blocks if not b[0].startswith(KEYWORD_BLOCKS)],
                             [b for b in old_blocks if not b[0].startswith(KEYWORD_BLOCKS)], name)
            self.assertEqual(found, ['harbour', *OURS[2]], name)

    def test_a_jpeg_xl_file_whose_packet_has_no_room_is_skipped(self):
        before = snapshot(self.images)
        status, out, err = self.tag_files('tight.jxl')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [
            'skipped  images/tight.jxl  (JPEG XL: its XMP packet must keep its size for the JPEG it rebuilds, '
            '3000 bytes, and the keywords need 3583; its keywords belong in a sidecar, --write-xmp)',
            '1 image read; in the files: 0 changed, 0 unchanged, 1 skipped; 0 errors'])
        self.assertEqual(snapshot(self.images), before)

    def test_images_after_the_primary_image_stay_where_the_mpf_index_says(self):
        # Segments before the index move it with the images; those behind it move the images alone.
        for name in ('mpf.jpg', 'mpf-xmp-behind.jpg'):
            path = self.image(name)
            second = subprocess.run(['exiftool', '-b', '-MPImage2', path], capture_output=True, check=True).stdout
            self.assertTrue(second.startswith(b'\xff\xd8'), name)
            self.tag_files(name)
            self.assertEqual(keywords(path)[2][-2:], OURS[2], name)
            self.assertEqual(subprocess.run(['exiftool', '-b', '-MPImage2', path], capture_output=True,
                                            check=True).stdout, second, name)
            # The index gives the primary image's new length, and the second image's start.
            with open(path, 'rb') as f:
                data = f.read()
            found = exiftool('-MPImage1:MPImageLength', '-MPImage2:MPImageStart', path)[0]
            self.assertEqual(found['MPImage1:MPImageLength'], len(data) - len(second), name)
            self.assertEqual(found['MPImage2:MPImageStart'], len(data) - len(second), name)

    def test_untag_takes_out_the_rules_keywords_alone(self):
        with open(self.image('camera.jpg'), 'rb') as f:
            original = f.read()
        self.tag_files('camera.jpg', 'iptc-only.jpg', 'photo.png')
        status, out, err = self.run_tool('untag', '--write-embedded', self.rules, 'images/camera.jpg',
                                         'images/iptc-only.jpg', 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [
            'changed  images/camera.jpg  -形状|向き|横長  -形状|縦横比|4:3',
            'changed  images/iptc-only.jpg  -形状|向き|横長  -形状|縦横比|4:3',
            'changed  images/photo.png  -形状|向き|横長  -形状|縦横比|4:3',
            '3 images read; in the files: 3 changed, 0 unchanged, 0 skipped; 0 errors'])
        with open(self.image('camera.jpg'), 'rb') as f:
            self.assertEqual(f.read(), original, 'a file without keywords before is as it was')
        self.assertEqual(keywords(self.image('iptc-only.jpg')), [[], [], ['harbour', 'Anna'], ['harbour', 'Anna']])
        self.assertEqual(keywords(self.image('photo.png')), [[], [], [], []])

    def test_sidecar_and_file_together_and_back(self):
        status, out, err = self.run_tool('tag', '--write-xmp', '--write-embedded', self.rules, 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [
            f'created  images/photo.png.xmp{ADDED}', f'changed  images/photo.png{ADDED}',
            '1 image read; sidecars: 1 created, 0 changed, 0 removed, 0 unchanged; 0 errors',
            '1 image read; in the files: 1 changed, 0 unchanged, 0 skipped; 0 errors'])
        self.assertEqual(keywords(self.image('photo.png.xmp'))[:3], OURS)
        self.assertEqual(keywords(self.image('photo.png'))[:3], OURS)

        status, out, err = self.run_tool('untag', '--write-xmp', '--write-embedded', self.rules, 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        # The sidecar held nothing else, and goes.
        self.assertEqual(out.splitlines()[:2], ['removed  images/photo.png.xmp  -形状|向き|横長  -形状|縦横比|4:3',
                                                'changed  images/photo.png  -形状|向き|横長  -形状|縦横比|4:3'])
        self.assertFalse(os.path.exists(self.image('photo.png.xmp')))
        self.assertEqual(digest(self.image('photo.png')), digest(os.path.join(self.fixtures, 'photo.png')))

    def tag_files(self, *names_and_options):
        options = [a for a in names_and_options if a.startswith('--')]
        names = ['images/' + a for a in names_and_options if not a.startswith('--')]
        return self.run_tool('tag', '--write-embedded', *options, self.rules, *names)


def heif_layout_of(path):
    """What a write into a HEIF file may keep: its size, its top-level boxes' types, its iloc's version and
    field sizes, and each item's construction method, place in the file and fields."""
    with open(path, 'rb') as f:
        data = f.read()
    heif = heif_layout.parse(data)
    return {'size': len(data), 'top': [kind for kind, *_ in heif_layout.top_level(data)[0]],
            'iloc': (heif.iloc_version, heif.iloc_sizes), 'xmp': heif.xmp_ids(), 'data': data,
            'items': {i: (item.method, item.places, item.stored) for i, item in heif.items.items()}}


class Heif(EmbeddedTest):
    def tag_files(self, *names):
        return self.run_tool('tag', '--write-embedded', self.rules, *('images/' + name for name in names))

    def test_a_write_moves_as_little_as_it_can(self):
        before = {name: heif_layout_of(self.image(name)) for name in HEIF_LAYOUTS}
        status, _, err = self.tag_files(*HEIF_LAYOUTS)
        self.assertEqual((status, err), (0, ''))
        for name in HEIF_LAYOUTS:
            old, new = before[name], heif_layout_of(self.image(name))
            self.assertEqual((new['top'], new['iloc']), (old['top'], old['iloc']), name)
            self.assertEqual(len(new['xmp']), 1, name)
            packet = new['items'][new['xmp'][0]][1][0][1]
            kept = {i: item for i, item in new['items'].items() if i in old['items']}
            if name in ('sony-like.hif', 'canon-like.hif'):
                # The packet over the old one, at its length.
                self.assertEqual((new['size'], kept), (old['size'], old['items']), name)
            elif name == 'room-after-meta.heic':
                # meta grows into the free box after it.
                self.assertEqual((new['size'], kept), (old['size'] + packet, old['items']), name)
            for i, (method, places, (base, offsets)) in kept.items():
                old_base, old_offsets = old['items'][i][2]
                # Positions stay in the fields that held them: base_offset (libheif's, an mdat box's start)
                # or the extent offsets.
                self.assertEqual(base == 0, old_base == 0, (name, i))
                if old_base != 0:
                    self.assertEqual(offsets, old_offsets, (name, i))
                if name == 'mdat-start.heic':
                    self.assertEqual(new['data'][base + 4:base + 8], b'mdat', name)
        sony = heif_layout_of(self.image('sony-like.hif'))
        self.assertEqual(sony['items'][sony['xmp'][0]][1][0][1], 57344)
        self.assertEqual({at % 4096 for _, places, _ in sony['items'].values() for at, _ in places}, {0})
        iphone = heif_layout_of(self.image('iphone-like.heic'))
        self.assertEqual(iphone['items'][1][0], 1, 'the grid stays in idat')
        self.assertEqual(iphone['data'][iphone['data'].index(b'mdat') - 4:][:4], b'\0\0\0\1', '16-byte mdat header')

    def test_brands_after_the_first_128_bytes_are_read(self):
        # heif-convert takes no file whose major brand is not HEIF's; heif-info reads it.
        path = self.image('brands-last.heic')
        old_blocks = other_blocks(path)
        status, out, err = self.tag_files('brands-last.heic')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[0], f'changed  images/brands-last.heic{ADDED}')
        self.assertEqual(keywords(path)[:3], OURS)
        self.assertEqual(other_blocks(path), old_blocks)
        subprocess.run(['heif-info', path], capture_output=True, check=True)

    def test_untag_leaves_a_file_without_xmp_before_as_it_was(self):
        names = [name for name in HEIF_LAYOUTS if name not in USER_KEYWORDS]
        originals = {name: digest(self.image(name)) for name in names}
        self.tag_files(*names)
        status, out, err = self.run_tool('untag', '--write-embedded', self.rules, *('images/' + n for n in names))
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[-1], f'{len(names)} images read; in the files: {len(names)} changed, '
                                               '0 unchanged, 0 skipped; 0 errors')
        self.assertEqual({name: digest(self.image(name)) for name in names}, originals)
        # A packet that stays keeps its place and length.
        sony = heif_layout_of(self.image('sony-like.hif'))
        self.run_tool('untag', '--write-embedded', self.rules, 'images/sony-like.hif')
        self.assertEqual(keywords(self.image('sony-like.hif'))[2], ['harbour'])
        self.assertEqual(heif_layout_of(self.image('sony-like.hif'))['items'], sony['items'])

    def test_a_deflated_packet_is_read_and_written_plain(self):
        heif_fixtures.deflated(self.images, 'deflated.heic')
        path = self.image('deflated.heic')
        old_pixels = pixels(path)
        status, out, err = self.tag_files('deflated.heic')
        self.assertEqual((status, err), (0, ''))
        found = exiftool('-XMP-dc:Subject', '-XMP-dc:Description', path)[0]
        self.assertEqual(found['XMP-dc:Subject'], ['harbour', *OURS[2]])
        self.assertEqual(found['XMP-dc:Description'], 'A harbour at dusk')
        with open(path, 'rb') as f:
            heif = heif_layout.parse(f.read())
        self.assertEqual([heif.items[i].encoding for i in heif.xmp_ids()], [None])
        self.assertEqual(pixels(path), old_pixels)

    def test_what_cannot_be_written_safely_is_skipped_and_a_file_it_cannot_tell_an_error(self):
        reasons = heif_fixtures.refused(self.images)
        before = snapshot(self.images)
        # A file that libheif does not read (construction method 2) untag takes, which reads no header first.
        tagged = [name for name in sorted(reasons) if name != 'method-2.heic']
        status, out, err = self.tag_files(*tagged)
        self.assertEqual(status, 1)
        self.assertEqual(err.splitlines(), [f'quenlow: images/{name}: {reasons[name][0]}; left as it was'
                                            for name in tagged if not reasons[name][1]])
        status, untag_out, untag_err = self.run_tool('untag', '--write-embedded', self.rules, 'images/method-2.heic')
        self.assertEqual((status, untag_err), (0, ''))
        self.assertEqual([line for line in (out + untag_out).splitlines() if line.startswith('skipped')],
                         [f'skipped  images/{name}  (HEIF: {reasons[name][0]}; its keywords belong in a sidecar, '
                          '--write-xmp)' for name in tagged + ['method-2.heic'] if reasons[name][1]])
        self.assertEqual(snapshot(self.images), before)


class Safety(EmbeddedTest):
    def test_dry_run_tells_and_writes_nothing(self):
        before = snapshot(self.images)
        status, out, err = self.run_tool('tag', '--write-embedded', '--dry-run', self.rules, 'images/camera.jpg',
                                         'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [
            f'would change  images/camera.jpg{ADDED}', f'would change  images/photo.png{ADDED}',
            '2 images read; in the files: 2 to change, 0 unchanged, 0 skipped; 0 errors; dry run, nothing written'])
        self.assertEqual(snapshot(self.images), before)

    def test_files_that_cannot_be_written_are_left_as_they_were(self):
        if WINDOWS:
            self.assertIn('R', attributes(self.image('camera.jpg'), '+r'))
        else:
            os.chmod(self.image('camera.jpg'), 0o444)
        before = snapshot(self.images)
        status, out, err = self.run_tool('tag', '--write-embedded', self.rules, 'images/camera.jpg',
                                         'images/truncated.jpg', 'images/photo.png')
        self.assertEqual(status, 1)
        self.assertEqual(err.splitlines(), [
            'quenlow: images/camera.jpg: is read-only; left as it was',
            'quenlow: images/truncated.jpg: ends before the end of its image (cut short?); left as it was'])
        self.assertEqual(out.splitlines()[-1], '3 images read; in the files: 1 changed, 0 unchanged, 0 skipped; 2 errors')
        after = snapshot(self.images)
        self.assertEqual({k: v for k, v in after.items() if k != 'photo.png'},
                         {k: v for k, v in before.items() if k != 'photo.png'})
        self.assertEqual(sorted(os.listdir(self.images)), sorted(before), 'no temporary file is left')

    def test_a_folder_the_user_may_not_write(self):
        if WINDOWS:
            self.skipTest('no file permissions that bind root under wine')
        user = 65534 if os.geteuid() == 0 else None
        os.chmod(self.images, 0o555)
        self.addCleanup(os.chmod, self.images, 0o755)
        before = snapshot(self.images)
        status, _, err = self.run_tool('tag', '--write-embedded', self.rules, 'images/photo.png', user=user)
        self.assertEqual((status, err), (1, 'quenlow: images/photo.png: cannot write: Permission denied; '
                                            'left as it was\n'))
        self.assertEqual(snapshot(self.images), before)

    def test_the_time_is_new_unless_kept_and_the_file_keeps_what_the_system_says_of_it(self):
        old = 1_000_000_000
        for name in ('camera.jpg', 'photo.png'):
            os.utime(self.image(name), (old, old))
        if WINDOWS:
            self.assertIn('H', attributes(self.image('photo.png'), '+h'))
        status, _, err = self.run_tool('tag', '--write-embedded', self.rules, 'images/camera.jpg')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(keywords(self.image('camera.jpg'))[2], OURS[2])
        self.assertGreater(os.stat(self.image('camera.jpg')).st_mtime, old)
        status, _, err = self.run_tool('tag', '--write-embedded', '--keep-mtime', self.rules, 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(keywords(self.image('photo.png'))[2], OURS[2])
        self.assertEqual(os.stat(self.image('photo.png')).st_mtime, old)
        if WINDOWS:
            self.assertIn('H', attributes(self.image('photo.png')))
        else:
            self.assertEqual(stat.S_IMODE(os.stat(self.image('photo.png')).st_mode),
                             stat.S_IMODE(os.stat(os.path.join(self.fixtures, 'photo.png')).st_mode))

    def test_a_link_stays_a_link(self):
        os.symlink('camera.jpg', self.image('link.jpg'))
        status, _, err = self.run_tool('tag', '--write-embedded', self.rules, 'images/link.jpg')
        self.assertEqual((status, err), (0, ''))
        self.assertTrue(os.path.islink(self.image('link.jpg')))
        self.assertEqual(keywords(self.image('camera.jpg'))[2], OURS[2])

    def test_a_file_reached_through_a_linked_folder_is_written_once(self):
        # Each file twice in a row, under names that only the file system knows to be one.
        os.symlink('images', os.path.join(self.tmp, 'linked'))
        names = [f'{folder}/{name}' for name in WRITTEN for folder in ('images', 'linked')]
        status, out, err = self.run_tool('tag', '--write-embedded', '--jobs', '8', self.rules, *names)
        self.assertEqual((status, err), (0, ''))
        said = [line.split('  ')[:2] for line in out.splitlines()[:-1]]
        for name in WRITTEN:
            self.assertEqual(sorted(what for what, path in said if path.split('/', 1)[1] == name),
                             ['changed', 'unchanged'], name)
            self.assertEqual(keywords(self.image(name))[0], OURS[0], name)

    def large_write(self, *signals):
        """Starts writing into a large JPEG and sends the signals once its
        temporary file is there: the process, and whether they came in time."""
        with open(self.image('camera.jpg'), 'rb') as f:
            old = f.read() + bytes(48 << 20)  # a trailer after the image: a write long enough to be caught
        with open(self.image('large.jpg'), 'wb') as f:
            f.write(old)
        writer = subprocess.Popen([*TOOL, 'tag', '--write-embedded', self.rules, 'images/large.jpg'],
                                  cwd=self.tmp, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        while writer.poll() is None:
            if any(name.startswith('.large.jpg.quenlow-') for name in os.listdir(self.images)):
                for i, signal_number in enumerate(signals):
                    time.sleep(0.005 if i else 0)  # a signal sent while the same is pending merges with it
                    writer.send_signal(signal_number)
                return writer, hashlib.sha256(old).hexdigest(), True
        return writer, hashlib.sha256(old).hexdigest(), False

    def temporaries(self):
        return [name for name in os.listdir(self.images) if name.startswith('.')]

    def test_a_signal_lets_the_write_in_flight_end_and_a_second_ends_it_at_once(self):
        if WINDOWS:
            self.skipTest('POSIX signals; a Windows program gets Ctrl-C as a console event')
        caught = 0
        for signal_number, status in [(signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)]:
            writer, _, in_time = self.large_write(signal_number)
            out, err = writer.communicate(timeout=120)
            self.assertEqual(self.temporaries(), [])
            if not in_time:
                continue
            caught += 1
            self.assertEqual(writer.returncode, status, err)
            self.assertEqual(out.decode().splitlines(), [
                f'changed  images/large.jpg{ADDED}',
                '1 image read; in the files: 1 changed, 0 unchanged, 0 skipped; 0 errors; interrupted, 0 images not read'])
            self.assertEqual(err.decode(), 'quenlow: interrupted after 1 of 1 images\n')
            self.assertEqual(keywords(self.image('large.jpg'))[0], OURS[0])
        old_kept = 0
        for _ in range(3):
            writer, old, in_time = self.large_write(signal.SIGINT, signal.SIGINT)
            writer.communicate(timeout=120)
            self.assertEqual(self.temporaries(), [])
            if in_time:
                caught += 1
                self.assertEqual(writer.returncode, -signal.SIGINT)
                old_kept += digest(self.image('large.jpg')) == old
        self.assertGreater(caught, 3, 'few writes were caught with their temporary file')
        self.assertGreater(old_kept, 0, 'a second signal never ended a write')

    def test_a_temporary_file_that_a_killed_run_left_is_removed_by_the_next(self):
        killed = False
        for _ in range(5):
            writer, old, killed = self.large_write(signal.SIGKILL)
            writer.communicate(timeout=120)
            if killed:
                break
        self.assertTrue(killed, 'no write was killed with its temporary file')
        self.assertEqual(digest(self.image('large.jpg')), old)
        [left] = self.temporaries()
        status, out, err = self.run_tool('tag', '--write-embedded', self.rules, 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[0], f'removed  images/{left}  (left by an interrupted run)')
        self.assertEqual(self.temporaries(), [])

    def test_only_our_temporary_files_that_no_writer_holds_are_removed(self):
        # A user's files named much like ours, a link and a folder named as ours are, and one that a writer holds.
        for name in ['.photo.png.AbC123', '.photo.png.quenlow-AbC12', 'photo.png.quenlow-AbC123',
                     '.photo.png.quenlow-AbC123.bak', '.photo.png.quenlow-Ab-123', '.quenlow-AbC123']:
            with open(self.image(name), 'w') as f:
                f.write('the user\'s')
        os.mkdir(self.image('.folder.png.quenlow-AbC123'))
        # Under wine a link is a plain file, and a lock of Linux no hold of Windows: files_test has its own.
        if not WINDOWS:
            os.symlink('photo.png', self.image('.link.png.quenlow-AbC123'))
            held = open(self.image('.held.png.quenlow-AbC123'), 'w')
            self.addCleanup(held.close)
            fcntl.flock(held, fcntl.LOCK_EX)
        with open(self.image('.dead.png.quenlow-x1Y2z3'), 'w') as f:
            f.write('left')
        before = set(os.listdir(self.images))
        status, out, err = self.run_tool('tag', '--write-embedded', '--dry-run', self.rules, 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[0], 'would remove  images/.dead.png.quenlow-x1Y2z3  (left by an interrupted run)')
        self.assertEqual(set(os.listdir(self.images)), before)
        status, out, err = self.run_tool('tag', '--write-embedded', self.rules, 'images/photo.png')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[:2], ['removed  images/.dead.png.quenlow-x1Y2z3  (left by an interrupted run)',
                                                f'changed  images/photo.png{ADDED}'])
        self.assertEqual(set(os.listdir(self.images)), before - {'.dead.png.quenlow-x1Y2z3'})

    def test_other_formats_are_skipped_untouched(self):
        # Camera raw files built as TIFF, whatever their name, and TIFF and DNG named as each other.
        renamed = {'tiff.nef': 'tiff.tif', 'cr2.tif': 'cr2.cr2', 'dng.tif': 'dng.dng', 'tiff.dng': 'tiff.tif'}
        videos = ['movie.mp4', 'fragmented.mp4', 'portrait.mov', 'anamorphic.mkv', 'clip.webm']
        skipped = ['bigtiff-reduced-first.tif', 'bmp.bmp', 'cr2.cr2', 'gif.gif', 'orf.orf', *renamed, *videos]
        for name in skipped:
            shutil.copy(os.path.join(SEEDS, renamed.get(name, name)), self.image(name))

        before = snapshot(self.images)
        # untag reads no size: the file's first bytes alone tell a video.
        for command in ['tag', 'untag']:
            status, out, err = self.run_tool(command, '--write-embedded', self.rules,
                                             *('images/' + name for name in skipped))
            self.assertEqual((status, err), (0, ''))
            lines = out.splitlines()
            self.assertEqual(len(lines), len(skipped) + 1)
            for name, line in zip(skipped, lines):
                kind = 'video' if name in videos else ''
                self.assertTrue(line.startswith(f'skipped  images/{name}  ({kind}') and
                                line.endswith(': its keywords belong in a sidecar, --write-xmp)'), line)
            self.assertEqual(lines[-1], f'{len(skipped)} images read; in the files: 0 changed, 0 unchanged, '
                                        f'{len(skipped)} skipped; 0 errors')
            self.assertEqual(snapshot(self.images), before)

    def test_iso_media_files_but_heif_are_skipped_untouched(self):
        # Canon's CR3, which holds a table of absolute offsets, and a video; made here without a header to
        # read, so untag, which needs none, takes them.
        movie = heif_layout.box(b'moov', heif_layout.box(b'mvhd', bytes(100))) + heif_layout.box(b'mdat', bytes(16))
        for name, brands in (('raw.cr3', b'crx \0\0\0\1crx isom'), ('video.mp4', b'isom\0\0\2\0isomiso2mp41')):
            with open(self.image(name), 'wb') as f:
                f.write(heif_layout.box(b'ftyp', brands) + movie)
        before = snapshot(self.images)
        status, out, err = self.run_tool('untag', '--write-embedded', self.rules, 'images/raw.cr3', 'images/video.mp4')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[:2], [
            'skipped  images/raw.cr3  (camera raw: its keywords belong in a sidecar, --write-xmp)',
            'skipped  images/video.mp4  (video: its keywords belong in a sidecar, --write-xmp)'])
        self.assertEqual(snapshot(self.images), before)


if __name__ == '__main__':
    ARGS = sys.argv[1:]
    if ARGS[:1] == ['--wine']:
        TOOL, WINDOWS, ARGS = [os.path.abspath(ARGS[1])], True, ARGS[2:]
    TOOL, (EXAMPLES, SEEDS) = TOOL + [os.path.abspath(ARGS[0])], (os.path.abspath(a) for a in ARGS[1:3])
    unittest.main(argv=sys.argv[:1], verbosity=1)
