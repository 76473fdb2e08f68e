#!/usr/bin/env python3
"""Runs quenlow on a generated corpus of every format it reads: each good file
with the size and orientation its generator gave it, each broken one an error
line; and checks the corpus itself against exiftool's reading of it, and
ImageMagick's and djxl's where exiftool reads none or a wrong one; the videos
against ffprobe's.

usage: corpus_test.py QUENLOW MAKE_CORPUS RULES WORK_DIR
       corpus_test.py --table MAKE_CORPUS TABLE_DIR
With --table, for the Windows program where this script cannot run (the 32-bit
one in its emulated system): the corpus in a folder of TABLE_DIR whose name no
ANSI code page holds, and beside it expected.txt, the same table as the lines
that corpus_table_test.sh makes of the program's output.
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

TOOL = MAKE_CORPUS = RULES = WORK = ''
CORPUS = ''
EXPECTED = {}

# Files exiftool 12.57 reports no size for, or a wrong one: TGA has no
# signature and is taken for something else; PAM it does not know; a comment
# right after a PNM's magic stops it; it finds no codestream in partial boxes
# or after JPEG reconstruction data; it reads OS/2 2.x BMP headers with the
# 16-bit sizes of OS/2 1.x; a GIF's zero logical screen it gives as it is.
EXIFTOOL_CANNOT_NAMES = {'container.jxl', 'partial-boxes.jxl', 'comments-everywhere.pgm', 'bmp-os2-16.bmp',
                         'bmp-os2-64.bmp', 'zero-screen.gif'}
EXIFTOOL_CANNOT_EXTENSIONS = ('.tga', '.pam')
# Of those, ImageMagick 6.9 reads all but JPEG XL and the 16-byte OS/2 2.x
# BMP header (it takes the colour table for the missing fields).
IMAGEMAGICK_CANNOT = {'container.jxl', 'partial-boxes.jxl', 'bmp-os2-16.bmp'}


def exiftool_cannot(name):
    return name in EXIFTOOL_CANNOT_NAMES or name.endswith(EXIFTOOL_CANNOT_EXTENSIONS)


def run(*args):
    done = subprocess.run([TOOL, *args], capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode('utf-8'), done.stderr.decode('utf-8')


def shown(stored, orientation):
    width, height = stored
    return [height, width] if 5 <= orientation <= 8 else [width, height]


def quarter_turn(orientation):
    return 5 <= orientation <= 8


def videos():
    return sorted(name for name, e in EXPECTED['good'].items() if e.get('video'))


def ffprobe(name):
    """The first video stream as ffprobe reads it, or None; and its exit status."""
    done = subprocess.run(['ffprobe', '-v', 'error', '-show_streams', '-of', 'json', os.path.join(CORPUS, name)],
                          capture_output=True, text=True)
    streams = json.loads(done.stdout or '{}').get('streams', [])
    return next((s for s in streams if s['codec_type'] == 'video'), None), done.returncode


# ffprobe's rotation of a display matrix (degrees counterclockwise) as an EXIF orientation.
ROTATIONS = {0: 1, 90: 8, -90: 6, 180: 3, -180: 3}


class Corpus(unittest.TestCase):
    def tag(self, *options):
        status, out, err = run('tag', '--format', 'json', *options, RULES, CORPUS)
        sizes = {os.path.basename(image['image']): [image['width'], image['height']] for image in json.loads(out)}
        return status, sizes, err

    def test_every_good_file_has_its_shown_size_and_every_broken_one_an_error(self):
        status, sizes, err = self.tag()
        good = EXPECTED['good']
        self.assertEqual(sizes, {name: shown(e['stored'], e['orientation']) for name, e in good.items()})
        failed = sorted(os.path.basename(line.split(': ')[1]) for line in err.splitlines())
        self.assertEqual(failed, EXPECTED['broken'])
        for line in err.splitlines():
            self.assertRegex(line, r'^quenlow: \S+: (not an image|the header gives an impossible size|'
                                   r'a video file cut short|a media file with no video track)')
        self.assertEqual(status, 1)

    def test_stored_size_ignores_the_orientation(self):
        _, sizes, _ = self.tag('--stored-size')
        self.assertEqual(sizes, {name: e['stored'] for name, e in EXPECTED['good'].items()})

    def test_explain_shows_both_sizes_and_the_orientation(self):
        status, out, _ = run('explain', RULES, os.path.join(CORPUS, 'jpeg-orientation-6.jpg'))
        lines = out.splitlines()
        self.assertTrue(lines[0].startswith('image ') and lines[0].endswith(': 48x64, ratio 0.75'), lines[0])
        self.assertEqual(lines[1], '  stored 64x48, orientation 6: shown turned a quarter, width and height exchanged')
        self.assertEqual(status, 0)
        status, out, _ = run('explain', RULES, os.path.join(CORPUS, 'portrait.mov'))
        lines = out.splitlines()
        self.assertTrue(lines[0].startswith('video ') and lines[0].endswith(': 48x64, ratio 0.75'), lines[0])
        self.assertEqual(lines[1], '  stored 64x48 (the video\'s display size, pixel aspect applied, before any turn), '
                                   'orientation 6: shown turned a quarter, width and height exchanged')
        self.assertEqual(status, 0)

    def test_a_named_file_is_read_by_its_content_whatever_its_name(self):
        for source, name, size in [('raw.nef', 'photo.txt', '240x320  縦長 '), ('plain.png', 'not-a-video.mp4', '64x48  '),
                                   ('matrix-270.mp4', 'video.jpg', '48x64  縦長 ')]:
            renamed = os.path.join(WORK, name)
            shutil.copy(os.path.join(CORPUS, source), renamed)
            status, out, _ = run('tag', RULES, renamed)
            self.assertTrue(out.startswith(f'{renamed}  {size}'), out)
            self.assertEqual(status, 0)

    def test_an_item_right_after_the_metadata_box_does_not_crash_libheif(self):
        # libheif 1.15.1 aborts when a read of an item's data fails; this
        # file's item starts where its meta box ends. Found by fuzzing.
        crash = os.path.join(os.path.dirname(MAKE_CORPUS), '..', 'fuzz', 'corpus', 'avif-item-at-meta-end.avif')
        status, out, err = run('tag', RULES, crash)
        self.assertEqual((status, err), (0, ''))
        self.assertIn('  6x8  ', out)

    def test_the_corpus_is_what_exiftool_reads(self):
        names = sorted(name for name in EXPECTED['good'] if not exiftool_cannot(name) and name not in videos())
        done = subprocess.run(['exiftool', '-j', '-n', '-q', '-FileType', '-ImageWidth', '-ImageHeight',
                               '-ExifImageWidth', '-ExifImageHeight', '-Orientation', '-Rotation',
                               *[os.path.join(CORPUS, name) for name in names]],
                              capture_output=True, check=True)
        for tags in json.loads(done.stdout):
            name = os.path.basename(tags['SourceFile'])
            expected = EXPECTED['good'][name]
            kind = tags['FileType']
            # Canon's RAW files keep the full size in the EXIF IFD; CR2's IFD0
            # holds a preview. exiftool takes the made-up CR3 for a CRX video.
            prefix = 'Exif' if kind in ('CR2', 'CR3', 'CRX') else ''
            self.assertEqual([tags[prefix + 'ImageWidth'], tags[prefix + 'ImageHeight']], expected['stored'], name)
            if kind in ('HEIC', 'AVIF'):
                # The file's own rotation turns it; its EXIF orientation does not.
                self.assertEqual(tags.get('Rotation', 0) in (90, 270), quarter_turn(expected['orientation']), name)
            elif kind == 'HDR':
                # The resolution line's order: X first stores columns, a quarter turn.
                self.assertEqual(tags['Orientation'][1], 'X' if quarter_turn(expected['orientation']) else 'Y', name)
            elif not kind.startswith('JXL'):
                # (Of JPEG XL exiftool gives an Exif box's orientation, not the codestream's; djxl's test checks it.)
                orientation = tags.get('Orientation', 1)
                self.assertEqual(orientation if isinstance(orientation, int) else 1, expected['orientation'], name)

    def test_what_exiftool_cannot_read_is_what_imagemagick_reads(self):
        names = sorted(name for name in EXPECTED['good'] if exiftool_cannot(name) and name not in IMAGEMAGICK_CANNOT)
        done = subprocess.run(['identify', '-ping', '-format', '%w %h\n',
                               *[os.path.join(CORPUS, name) + '[0]' for name in names]],
                              capture_output=True, check=True, text=True)
        sizes = [[int(side) for side in line.split()] for line in done.stdout.splitlines()]
        self.assertEqual(dict(zip(names, sizes)), {name: EXPECTED['good'][name]['stored'] for name in names})

    def test_jpeg_xl_is_shown_as_its_decoder_shows_it(self):
        # djxl turns the picture as the codestream's orientation says.
        for name in sorted(name for name in EXPECTED['good'] if name.endswith('.jxl')):
            decoded = os.path.join(WORK, name + '.png')
            subprocess.run(['djxl', os.path.join(CORPUS, name), decoded], capture_output=True, check=True)
            done = subprocess.run(['identify', '-format', '%w %h', decoded], capture_output=True, check=True,
                                  text=True)
            expected = EXPECTED['good'][name]
            self.assertEqual([int(side) for side in done.stdout.split()],
                             shown(expected['stored'], expected['orientation']), name)


    def test_videos_are_what_ffprobe_shows(self):
        # Players show the coded size with the sample aspect ratio, turned by the display matrix's rotation.
        for name in videos():
            stream, _ = ffprobe(name)
            aspect = stream.get('sample_aspect_ratio', '1:1')
            num, den = (int(n) for n in aspect.split(':')) if aspect != '0:1' else (1, 1)
            stored = [round(stream['width'] * num / den), stream['height']]
            rotation = next((int(d['rotation']) for d in stream.get('side_data_list', []) if 'rotation' in d), 0)
            expected = EXPECTED['good'][name]
            self.assertEqual((stored, ROTATIONS[rotation]), (expected['stored'], expected['orientation']), name)
        # The broken ones: no video stream, or none that ffprobe reads.
        for name in ['audio-only.mp4', 'cut.mp4', 'cut.mkv']:
            stream, status = ffprobe(name)
            self.assertTrue(stream is None or status != 0, name)


def write_table(make_corpus, folder):
    shutil.rmtree(folder, ignore_errors=True)
    # Japanese, Korean and accented letters.
    corpus = os.path.join(folder, 'コーパス 말뭉치 é')
    subprocess.run([make_corpus, corpus], check=True)
    table = os.path.join(corpus, 'expected.json')
    with open(table) as f:
        expected = json.load(f)
    os.remove(table)
    lines = []
    for name, e in expected['good'].items():
        lines.append('shown %s %dx%d' % (name, *shown(e['stored'], e['orientation'])))
        lines.append('stored %s %dx%d' % (name, *e['stored']))
    lines += ['error ' + name for name in expected['broken']]
    with open(os.path.join(folder, 'expected.txt'), 'w') as f:
        f.write(''.join(line + '\n' for line in sorted(lines)))


if __name__ == '__main__':
    if sys.argv[1] == '--table':
        write_table(*sys.argv[2:4])
        sys.exit()
    TOOL, MAKE_CORPUS, RULES, WORK = (os.path.abspath(a) for a in sys.argv[1:5])
    CORPUS = os.path.join(WORK, 'corpus')
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    subprocess.run([MAKE_CORPUS, CORPUS], check=True)
    with open(os.path.join(CORPUS, 'expected.json')) as f:
        EXPECTED = json.load(f)
    os.remove(os.path.join(CORPUS, 'expected.json'))
    unittest.main(argv=sys.argv[:1], verbosity=1)
