#!/usr/bin/env python3
"""Runs quenlow tag --write-xmp on copies of the example images and on sidecar
fixtures, and reads the sidecars back with exiftool and exiv2. With --wine, the
Windows program runs under wine; its paths are compared with / for \\.

usage: sidecar_end_to_end_test.py [--wine WINE] QUENLOW EXAMPLES_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import end_to_end_test as e2e
from end_to_end_test import PHOTO_PORTRAIT, PORTRAIT

TOOL = []  # the program, after wine for the Windows one
EXAMPLES = ''
WINDOWS = False
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sidecars')
SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fuzz', 'corpus')
KEYWORD_TAGS = ['XMP-lr:HierarchicalSubject', 'XMP-digiKam:TagsList', 'XMP-dc:Subject']
KEYWORD_NAMESPACES = {'http://ns.adobe.com/lightroom/1.0/', 'http://www.digikam.org/ns/1.0/',
                      'http://purl.org/dc/elements/1.1/'}


def posix_paths(text):
    """The Windows program's output with / between folders, as on Linux: the path
    leads each line of sidecars and follows 'quenlow: ' on each error line."""
    lines = []
    for line in text.splitlines(keepends=True):
        prefix = 'quenlow: ' if line.startswith('quenlow: ') else ''
        rest = line[len(prefix):]
        words = rest.split('  ', 2) if not prefix else None
        if prefix:
            path, _, reason = rest.partition(': ')
            line = prefix + path.replace('\\', '/') + ': ' + reason
        elif len(words) >= 2:
            words[1] = words[1].replace('\\', '/')
            line = '  '.join(words)
        lines.append(line)
    return ''.join(lines)


def run(*args, cwd, user=None):
    """Exit status, stdout and stderr; user: a user id to run the tool as."""
    prefix = ['setpriv', f'--reuid={user}', f'--regid={user}', '--clear-groups'] if user is not None else []
    done = subprocess.run([*prefix, *TOOL, *args], capture_output=True, cwd=cwd, timeout=120)
    out, err = done.stdout.decode('utf-8'), done.stderr.decode('utf-8')
    if WINDOWS:
        # Standard error is a text stream there.
        out, err = posix_paths(out), posix_paths(err.replace('\r\n', '\n'))
    return done.returncode, out, err


def exiftool(*args):
    """exiftool's reading of each file named, in order."""
    out = subprocess.run(['exiftool', '-j', '-n', '-struct', '-G1', '-a', *args],
                         capture_output=True, check=True).stdout
    return json.loads(out)


def keywords_of(*sidecars):
    """The three keyword lists of each sidecar as exiftool reads them."""
    result = []
    for found in exiftool(*(f'-{tag}' for tag in KEYWORD_TAGS), *sidecars):
        lists = []
        for tag in KEYWORD_TAGS:
            value = found.get(tag, [])
            lists.append([str(v) for v in (value if isinstance(value, list) else [value])])
        result.append(lists)
    return result


def keywords(sidecar):
    return keywords_of(sidecar)[0]


def everything_else(sidecar):
    """exiftool's full dump of the XMP, less the keywords and the name of the
    toolkit that wrote the packet, which a writer sets to its own."""
    dump = exiftool('-XMP:all', sidecar)[0]
    for tag in ['SourceFile', 'XMP-x:XMPToolkit', *KEYWORD_TAGS]:
        dump.pop(tag, None)
    return dump


def namespaces(sidecar):
    """The namespaces of the sidecar's elements and attributes, less those of
    the keywords: exiftool names a namespace it does not know by a number."""
    found = set()
    for element in ElementTree.parse(sidecar).iter():
        for name in [element.tag, *element.attrib]:
            if name.startswith('{'):
                found.add(name[1:name.index('}')])
    return found - KEYWORD_NAMESPACES


def expected_keywords(attributes):
    return [[c.replace('\\', '|') + '|' + a for a, c in attributes],
            [c.replace('\\', '/') + '/' + a for a, c in attributes],
            [a for a, _ in attributes]]


def snapshot(folder):
    """Every file under a folder with its bytes and modification time."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                files[os.path.relpath(path, folder)] = (f.read(), os.stat(path).st_mtime_ns)
    return files


class SidecarTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.rules = os.path.join(EXAMPLES, 'rules.ini')
        shutil.copytree(os.path.join(EXAMPLES, 'images'), os.path.join(self.tmp, 'images'))

    def tag(self, *args, user=None):
        return run('tag', '--write-xmp', *args, self.rules, 'images', cwd=self.tmp, user=user)

    def fixture(self, name, image):
        path = os.path.join(self.tmp, 'images', image + '.xmp')
        shutil.copy(os.path.join(FIXTURES, name), path)
        return path


class NewSidecars(SidecarTest):
    def test_every_image_gets_its_keywords_and_a_second_run_changes_nothing(self):
        images = snapshot(os.path.join(self.tmp, 'images'))
        status, out, err = self.tag()
        self.assertEqual((status, err), (0, ''))
        sidecars = [name.replace('examples/', '') + '.xmp' for name, _, _, _ in e2e.EXAMPLE_TAGS]
        expected = [expected_keywords(attributes) for _, _, _, attributes in e2e.EXAMPLE_TAGS]
        self.assertEqual(out.splitlines(), [
            f'created  {sidecar}  ' + '  '.join('+' + k for k in keys[0]) for sidecar, keys in zip(sidecars, expected)
        ] + ['12 images read; sidecars: 12 created, 0 changed, 0 removed, 0 unchanged; 0 errors'])
        self.assertEqual(keywords_of(*(os.path.join(self.tmp, sidecar) for sidecar in sidecars)), expected)

        exiv2 = subprocess.run(['exiv2', '-px', os.path.join(self.tmp, 'images/wide-16x9.png.xmp')],
                               capture_output=True, check=True).stdout.decode('utf-8')
        self.assertEqual([line.split(None, 3) for line in exiv2.splitlines()], [
            ['Xmp.lr.hierarchicalSubject', 'XmpBag', '2', '形状|向き|横長, 形状|縦横比|16:9'],
            ['Xmp.digiKam.TagsList', 'XmpSeq', '2', '形状/向き/横長, 形状/縦横比/16:9'],
            ['Xmp.dc.subject', 'XmpBag', '2', '横長, 16:9'],
        ])

        written = snapshot(self.tmp)
        status, out, err = self.tag('--remove-stale')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[-1], '12 images read; sidecars: 0 created, 0 changed, 0 removed, 12 unchanged; 0 errors')
        self.assertTrue(all(line.startswith('unchanged  ') for line in out.splitlines()[:-1]))
        self.assertEqual(snapshot(self.tmp), written)
        images_now = snapshot(os.path.join(self.tmp, 'images'))
        self.assertEqual({k: v for k, v in images_now.items() if not k.endswith('.xmp')}, images)

    def test_sidecar_named_without_the_image_extension(self):
        shutil.copy(os.path.join(self.tmp, 'images/square.gif'), os.path.join(self.tmp, 'images/square.png'))
        status, out, err = run('tag', '--write-xmp', '--xmp-name', 'image.xmp', self.rules,
                               'images/square.gif', 'images/square.png', cwd=self.tmp)
        self.assertEqual(out.splitlines()[:2], ['created  images/square.xmp  +形状|向き|正方形',
                                                'unchanged  images/square.xmp'])
        self.assertEqual(keywords(os.path.join(self.tmp, 'images/square.xmp'))[0], ['形状|向き|正方形'])
        self.assertEqual((status, err), (0, ''))

    def test_a_live_photo_and_its_video_share_one_sidecar(self):
        # A landscape picture and a video that its matrix turns upright, so that they get keywords of their
        # own. A video's sidecar holds its keywords as an image's does.
        live = os.path.join(self.tmp, 'live')
        os.makedirs(live)
        shutil.copy(os.path.join(SEEDS, 'exif.heic'), os.path.join(live, 'IMG_0001.HEIC'))
        shutil.copy(os.path.join(SEEDS, 'portrait.mov'), os.path.join(live, 'IMG_0001.MOV'))
        status, out, err = run('tag', '--write-xmp', self.rules, 'live', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        picture, video = keywords(os.path.join(live, 'IMG_0001.HEIC.xmp'))[0], keywords(
            os.path.join(live, 'IMG_0001.MOV.xmp'))[0]
        self.assertNotEqual(picture, video)
        self.assertIn('形状|向き|縦長', video)
        for _ in range(2):
            status, out, err = run('tag', '--write-xmp', '--xmp-name', 'image.xmp', '--remove-stale', self.rules,
                                   'live', cwd=self.tmp)
            self.assertEqual((status, err), (0, ''))
            self.assertEqual(sorted(keywords(os.path.join(live, 'IMG_0001.xmp'))[0]), sorted(set(picture + video)))
        # The second run found the sidecar as the first left it.
        self.assertEqual(out.splitlines()[:2], ['unchanged  live/IMG_0001.xmp'] * 2)

    def test_sidecar_names_that_differ_in_letter_case_alone(self):
        # IMG_1.xmp and img_1.xmp: one file on Windows, whose names ignore
        # letter case, where each image adds its keywords; two on Linux.
        folder = os.path.join(self.tmp, 'case')
        os.makedirs(folder)
        shutil.copy(os.path.join(self.tmp, 'images/wide-16x9.png'), os.path.join(folder, 'IMG_1.PNG'))
        shutil.copy(os.path.join(self.tmp, 'images/square.gif'), os.path.join(folder, 'img_1.gif'))
        wide, square = ['形状|向き|横長', '形状|縦横比|16:9'], ['形状|向き|正方形']
        for _ in range(2):
            status, out, err = run('tag', '--write-xmp', '--xmp-name', 'image.xmp', '--remove-stale', self.rules,
                                   'case', cwd=self.tmp)
            self.assertEqual((status, err), (0, ''))
            sidecars = sorted(name for name in os.listdir(folder) if name.endswith('.xmp'))
            if WINDOWS:
                self.assertEqual(sidecars, ['IMG_1.xmp'])
                self.assertEqual(sorted(keywords(os.path.join(folder, 'IMG_1.xmp'))[0]), sorted(wide + square))
            else:
                self.assertEqual(sidecars, ['IMG_1.xmp', 'img_1.xmp'])
                self.assertEqual([keywords(os.path.join(folder, name))[0] for name in sidecars], [wide, square])


class ExistingSidecars(SidecarTest):
    def test_everything_else_reads_back_the_same(self):
        cases = [
            # fixture, image, keywords after a run, after a run that removes stale ones
            ('edited.xmp', 'photo-3x2.jpg',
             [['places|harbour', '形状|向き|横長', '形状|向き|縦長', '形状|縦横比|3:2'],
              ['People/Anna', '形状/向き/横長', '形状/縦横比/3:2'],
              ['harbour', '横長', '縦長', '3:2']],
             [['places|harbour', '形状|向き|横長', '形状|縦横比|3:2'],
              ['People/Anna', '形状/向き/横長', '形状/縦横比/3:2'],
              ['harbour', '横長', '3:2']]),
            ('structures.xmp', 'square.gif',
             [['形状|向き|正方形'], ['形状/向き/正方形'], ['正方形']],
             [['形状|向き|正方形'], ['形状/向き/正方形'], ['正方形']]),
        ]
        for fixture, image, added, stale_removed in cases:
            sidecar = self.fixture(fixture, image)
            before, namespaces_before = everything_else(sidecar), namespaces(sidecar)
            status, _, err = run('tag', '--write-xmp', self.rules, 'images/' + image, cwd=self.tmp)
            self.assertEqual((status, err), (0, ''))
            self.assertEqual(keywords(sidecar), added, fixture)
            self.assertEqual(everything_else(sidecar), before, fixture)
            self.assertEqual(namespaces(sidecar), namespaces_before, fixture)
            run('tag', '--write-xmp', '--remove-stale', self.rules, 'images/' + image, cwd=self.tmp)
            self.assertEqual(keywords(sidecar), stale_removed, fixture)
            self.assertEqual(everything_else(sidecar), before, fixture)

    def test_an_old_utf16_sidecar_keeps_what_it_describes(self):
        # about without the rdf: prefix, as tools wrote it around 2004.
        sidecar = os.path.join(self.tmp, 'images/square.gif.xmp')
        with open(sidecar, 'wb') as f:
            f.write(('\ufeff<?xml version="1.0" encoding="UTF-16"?>\n<x:xmpmeta xmlns:x="adobe:ns:meta/">'
                     '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
                     '<rdf:Description about="uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b" '
                     'xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="3"/>'
                     '</rdf:RDF></x:xmpmeta>\n').encode('utf-16-be'))
        before = everything_else(sidecar)
        self.assertEqual(before['XMP-rdf:About'], 'uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b')
        status, _, err = run('tag', '--write-xmp', self.rules, 'images/square.gif', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(keywords(sidecar), [['形状|向き|正方形'], ['形状/向き/正方形'], ['正方形']])
        self.assertEqual(everything_else(sidecar), before)

    def test_dry_run_tells_and_writes_nothing(self):
        self.fixture('edited.xmp', 'photo-3x2.jpg')
        before = snapshot(self.tmp)
        status, out, err = run('tag', '--write-xmp', '--dry-run', '--remove-stale', self.rules,
                               'images/photo-3x2.jpg', 'images/square.gif', cwd=self.tmp)
        self.assertEqual(out.splitlines(), [
            # the digiKam form of 横長 was missing
            'would change  images/photo-3x2.jpg.xmp  +形状|向き|横長  +形状|縦横比|3:2  -形状|向き|縦長',
            'would create  images/square.gif.xmp  +形状|向き|正方形',
            '2 images read; sidecars: 1 to create, 1 to change, 0 to remove, 0 unchanged; 0 errors; dry run, nothing written',
        ])
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(snapshot(self.tmp), before)

    def test_a_sidecar_that_does_not_parse_is_left_as_it_was(self):
        sidecar = self.fixture('edited.xmp', 'photo-3x2.jpg')
        with open(sidecar, 'r+b') as f:
            f.truncate(700)
        before = snapshot(self.tmp)['images/photo-3x2.jpg.xmp']
        status, out, err = run('tag', '--write-xmp', self.rules, 'images/photo-3x2.jpg', 'images/square.gif',
                               cwd=self.tmp)
        self.assertEqual(status, 1)
        self.assertTrue(err.startswith('quenlow: images/photo-3x2.jpg.xmp: not a readable XMP packet'), err)
        self.assertEqual(snapshot(self.tmp)['images/photo-3x2.jpg.xmp'], before)
        self.assertEqual(out.splitlines()[-1], '2 images read; sidecars: 1 created, 0 changed, 0 removed, 0 unchanged; 1 error')


class Untag(SidecarTest):
    def test_a_sidecar_left_with_no_property_goes_and_one_with_others_keeps_them(self):
        edited = self.fixture('edited.xmp', 'photo-3x2.jpg')
        before = everything_else(edited)
        status, out, err = self.tag()
        self.assertEqual((status, err), (0, ''))
        ours = os.path.join(self.tmp, 'images/square.gif.xmp')

        status, out, err = run('untag', '--write-xmp', '--dry-run', self.rules, 'images/square.gif', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [
            'would remove  images/square.gif.xmp  -形状|向き|正方形',
            '1 image read; sidecars: 0 to create, 0 to change, 1 to remove, 0 unchanged; 0 errors; '
            'dry run, nothing written'])
        self.assertTrue(os.path.exists(ours))

        status, out, err = run('untag', '--write-xmp', self.rules, 'images', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertIn('removed  images/square.gif.xmp  -形状|向き|正方形', out.splitlines())
        self.assertIn('changed  images/photo-3x2.jpg.xmp  -形状|向き|横長  -形状|向き|縦長  -形状|縦横比|3:2',
                      out.splitlines())
        self.assertEqual(out.splitlines()[-1], '12 images read; sidecars: 0 created, 1 changed, 11 removed, '
                                               '0 unchanged; 0 errors')
        self.assertEqual(sorted(f for f in os.listdir(os.path.join(self.tmp, 'images')) if f.endswith('.xmp')),
                         ['photo-3x2.jpg.xmp'])
        # What is left reads, in both readers, with everything of the user's.
        self.assertEqual(keywords(edited), [['places|harbour'], ['People/Anna'], ['harbour']])
        self.assertEqual(everything_else(edited), before)
        subprocess.run(['exiv2', '-px', edited], capture_output=True, check=True)

        # A sidecar that tag --remove-stale leaves empty goes too, and a later run reads the folder.
        status, out, _ = self.tag()
        self.assertEqual(status, 0)
        rules = os.path.join(self.tmp, 'rules.ini')
        shutil.copy(self.rules, rules)
        run('disable', rules, '2', cwd=self.tmp)
        status, out, err = run('tag', '--write-xmp', '--remove-stale', rules, 'images/square.gif', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[0], 'removed  images/square.gif.xmp  -形状|向き|正方形')
        self.assertFalse(os.path.exists(ours))
        status, _, err = run('untag', '--write-xmp', self.rules, 'images', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))

        # What untag used to leave, a declaration alone, reads as a sidecar without keywords.
        with open(ours, 'w') as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n')
        status, out, err = run('tag', '--write-xmp', self.rules, 'images/square.gif', cwd=self.tmp)
        self.assertEqual((status, err, out.splitlines()[0]), (0, '', 'changed  images/square.gif.xmp  +形状|向き|正方形'))
        self.assertEqual(keywords(ours)[0], ['形状|向き|正方形'])


class LinkedSidecars(SidecarTest):
    def test_a_linked_sidecar_is_written_and_removed_in_its_place_and_the_link_stays(self):
        # The sidecars kept in a folder of their own, the images' names linked
        # to them: one the user edited, one of our keywords alone through a
        # second link.
        store = os.path.join(self.tmp, 'store')
        os.makedirs(store)
        edited = os.path.join(store, 'photo.xmp')
        shutil.copy(os.path.join(FIXTURES, 'edited.xmp'), edited)
        before = everything_else(edited)
        self.assertEqual(run('tag', '--write-xmp', self.rules, 'images/square.gif', cwd=self.tmp)[0], 0)
        ours = os.path.join(store, 'square.xmp')
        os.rename(os.path.join(self.tmp, 'images/square.gif.xmp'), ours)
        os.symlink('square.xmp', os.path.join(store, 'link.xmp'))
        links = {os.path.join(self.tmp, 'images/photo-3x2.jpg.xmp'): '../store/photo.xmp',
                 os.path.join(self.tmp, 'images/square.gif.xmp'): '../store/link.xmp'}
        for link, target in links.items():
            os.symlink(target, link)

        def links_stay():
            self.assertEqual({link: os.readlink(link) for link in links}, links)
            self.assertEqual(os.readlink(os.path.join(store, 'link.xmp')), 'square.xmp')

        images = ['images/photo-3x2.jpg', 'images/square.gif']
        status, out, err = run('tag', '--write-xmp', self.rules, *images, cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[:2], [
            'changed  images/photo-3x2.jpg.xmp  +形状|向き|横長  +形状|縦横比|3:2', 'unchanged  images/square.gif.xmp'])
        links_stay()
        self.assertEqual(keywords(edited)[2], ['harbour', '横長', '縦長', '3:2'])
        self.assertEqual(everything_else(edited), before)

        status, out, err = run('untag', '--write-xmp', self.rules, *images, cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines()[:2], [
            'changed  images/photo-3x2.jpg.xmp  -形状|向き|横長  -形状|向き|縦長  -形状|縦横比|3:2',
            'removed  images/square.gif.xmp  -形状|向き|正方形'])
        links_stay()
        self.assertEqual(keywords(edited), [['places|harbour'], ['People/Anna'], ['harbour']])
        self.assertEqual(sorted(os.listdir(store)), ['link.xmp', 'photo.xmp'])

        # The links left without a file lead the next sidecar there.
        if WINDOWS:
            return  # wine takes a link to nothing for no file at all
        status, out, err = run('tag', '--write-xmp', self.rules, 'images/square.gif', cwd=self.tmp)
        self.assertEqual((status, err, out.splitlines()[0]), (0, '', 'created  images/square.gif.xmp  +形状|向き|正方形'))
        links_stay()
        self.assertEqual(keywords(ours), [['形状|向き|正方形'], ['形状/向き/正方形'], ['正方形']])


class Names(SidecarTest):
    def test_folders_and_files_with_names_of_any_script(self):
        # Japanese, Korean and accented letters: no one ANSI code page holds them all.
        folder = os.path.join(self.tmp, '写真 사진 é')
        os.makedirs(folder)
        for name in ['縦向き-세로.jpg', 'ヨコ.png']:
            shutil.copy(os.path.join(self.tmp, 'images', 'portrait/phone-3x4.jpg' if name.endswith('.jpg') else
                                     'landscape-4x3.png'), os.path.join(folder, name))
        status, out, err = run('tag', '--write-xmp', self.rules, '写真 사진 é', cwd=self.tmp)
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(out.splitlines(), [
            'created  写真 사진 é/ヨコ.png.xmp  +形状|向き|横長  +形状|縦横比|4:3',
            'created  写真 사진 é/縦向き-세로.jpg.xmp  +形状|向き|縦長  +形状|縦横比|縦位置の写真',
            '2 images read; sidecars: 2 created, 0 changed, 0 removed, 0 unchanged; 0 errors',
        ])
        self.assertEqual(keywords(os.path.join(folder, '縦向き-세로.jpg.xmp')),
                         expected_keywords([PORTRAIT, PHOTO_PORTRAIT]))
        self.assertEqual(sorted(os.listdir(folder)), ['ヨコ.png', 'ヨコ.png.xmp', '縦向き-세로.jpg', '縦向き-세로.jpg.xmp'])


class Errors(SidecarTest):
    def test_an_unwritable_folder_is_reported_naming_the_sidecar(self):
        if WINDOWS:
            self.skipTest('no file permissions that bind root under wine')
        folder = os.path.join(self.tmp, 'images')
        # Root writes anywhere: then the tool runs as nobody, which can read but not write.
        user = 65534 if os.geteuid() == 0 else None
        os.chmod(self.tmp, 0o755)
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o755)
        status, out, err = run('tag', '--write-xmp', self.rules, 'images/square.gif', cwd=self.tmp, user=user)
        self.assertEqual((status, err), (1, 'quenlow: images/square.gif.xmp: cannot write: Permission denied\n'))
        self.assertEqual(sorted(os.listdir(folder)), sorted(os.listdir(os.path.join(EXAMPLES, 'images'))))

    def test_texts_that_do_not_convert_and_sizes_write_nothing(self):
        rules = os.path.join(self.tmp, 'rules.ini')
        # 0xFD converts from code page 932 neither here nor under wine, which takes a lone lead byte for ・.
        e2e.write_rules(rules, [{'_attName': b'ok', '_cmbA': 3}, {'_attName': b'bad\xfd', '_cmbA': 3}])
        status, out, err = run('tag', '--write-xmp', rules, 'images/landscape-4x3.png', '4x3', cwd=self.tmp)
        self.assertEqual(err.splitlines(), [
            'quenlow: images/landscape-4x3.png: the attribute "bad\\xFD" [] does not convert from the rule file\'s '
            'code page; its sidecar is not written',
            'quenlow: 4x3: a size has no sidecar',
        ])
        self.assertFalse(os.path.exists(os.path.join(self.tmp, 'images/landscape-4x3.png.xmp')))
        self.assertEqual((status, out), (1, '2 images read; sidecars: 0 created, 0 changed, 0 removed, 0 unchanged; 2 errors\n'))

    def test_options_that_do_not_go_together(self):
        for args in (['--dry-run'], ['--remove-stale'], ['--xmp-name', 'image.xmp'],
                     ['--write-xmp', '--format', 'json'], ['--write-xmp', '--xmp-name', 'photo.xmp']):
            status, out, err = run('tag', *args, self.rules, 'images', cwd=self.tmp)
            self.assertEqual((status, out), (2, ''), args)
            self.assertIn('see quenlow tag --help', err, args)


if __name__ == '__main__':
    ARGS = sys.argv[1:]
    if ARGS[:1] == ['--wine']:
        TOOL, WINDOWS, ARGS = [os.path.abspath(ARGS[1])], True, ARGS[2:]
    TOOL, EXAMPLES = TOOL + [os.path.abspath(ARGS[0])], os.path.abspath(ARGS[1])
    unittest.main(argv=sys.argv[:1], verbosity=1)
