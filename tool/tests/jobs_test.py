#!/usr/bin/env python3
"""Runs tag, untag and stats with one job and with eight on a library made of
the generated corpus (broken files included) and checks that everything comes
out the same: stdout, stderr, exit status, the picture stats draws, and the
sidecars and image files written, byte for byte. Run with a ThreadSanitizer
build of the tool, it also fails on any report of the sanitizer.

usage: jobs_test.py QUENLOW MAKE_CORPUS RULES WORK_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import unittest

TOOL = MAKE_CORPUS = RULES = WORK = ''
CORPUS = ''
COPIES = 6
SIDECARS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sidecars')


def with_xmp(jpeg, namespace):
    """The JPEG with an XMP packet in a namespace of its own, which Exiv2
    registers when it reads the file."""
    packet = ('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
              f'<rdf:Description rdf:about="" xmlns:t{namespace}="http://example.com/quenlow/{namespace}/" '
              f't{namespace}:note="{namespace}"/></rdf:RDF></x:xmpmeta>').encode()
    payload = b'http://ns.adobe.com/xap/1.0/\0' + packet
    return jpeg[:2] + b'\xFF\xE1' + struct.pack('>H', len(payload) + 2) + payload + jpeg[2:]


def make_library(folder):
    """Copies of the corpus, some images with sidecars already (one that does
    not parse) or with XMP inside, and a link to one of its images; with
    --xmp-name image.xmp the corpus's plain.* and raw.* files share sidecars."""
    shutil.rmtree(folder, ignore_errors=True)
    for copy in range(COPIES):
        target = os.path.join(folder, f'copy{copy}')
        shutil.copytree(CORPUS, target)
        shutil.copy(os.path.join(SIDECARS, 'edited.xmp'), os.path.join(target, 'plain.png.xmp'))
        shutil.copy(os.path.join(SIDECARS, 'structures.xmp'), os.path.join(target, 'plain.xmp'))
        with open(os.path.join(target, 'single.tif.xmp'), 'w') as f:
            f.write('<not xmp')
        with open(os.path.join(target, 'jpeg-orientation-1.jpg'), 'rb') as f:
            jpeg = f.read()
        with open(os.path.join(target, 'with-xmp.jpg'), 'wb') as f:
            f.write(with_xmp(jpeg, f'ns{copy}'))
        os.symlink('jpeg-orientation-6.jpg', os.path.join(target, 'link.jpg'))


def tree(folder):
    """Every file under the folder with its bytes and permissions."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                found[os.path.relpath(path, folder)] = (f.read(), os.stat(path).st_mode)
    return found


class Jobs(unittest.TestCase):
    def run_tool(self, jobs, arguments, before):
        """What one run gives: exit status, stdout, stderr, and the library and
        any picture after it; before: a run with one job that prepares the
        library."""
        library = os.path.join(WORK, 'library')
        make_library(library)
        if before:
            subprocess.run([TOOL, *before, RULES, 'library'], capture_output=True, cwd=WORK, timeout=600)
        svg = os.path.join(WORK, 'stats.svg')
        if os.path.exists(svg):
            os.remove(svg)
        command = [TOOL, arguments[0], '--jobs', str(jobs), *arguments[1:], RULES,
                   # The same folder twice, spelled two ways: its images meet their sidecars twice.
                   'library', os.path.join(library, 'copy0'), '640x480']
        done = subprocess.run(command, capture_output=True, cwd=WORK, timeout=600)
        self.assertNotIn(b'ThreadSanitizer', done.stderr, done.stderr.decode('utf-8', 'replace')[:4000])
        picture = open(svg, 'rb').read() if os.path.exists(svg) else None
        return done.returncode, done.stdout, done.stderr, picture, tree(library)

    def test_eight_jobs_give_what_one_gives(self):
        cases = [['tag'], ['tag', '--format', 'csv'], ['tag', '--format', 'json', '--stored-size'],
                 ['stats', '--svg', 'stats.svg'], ['stats', '--format', 'json', '--all-unmatched'],
                 ['tag', '--write-xmp'], ['tag', '--write-xmp', '--xmp-name', 'image.xmp', '--remove-stale'],
                 ['tag', '--write-xmp', '--xmp-name', 'image.xmp', '--dry-run'],
                 ['tag', '--write-embedded'], ['tag', '--write-embedded', '--dry-run'],
                 ['tag', '--write-embedded', '--write-xmp', '--remove-stale'],
                 ['untag', '--write-embedded', '--write-xmp']]
        tagged = ['tag', '--jobs', '1', '--write-embedded', '--write-xmp']
        for arguments in cases:
            with self.subTest(' '.join(arguments)):
                before = tagged if arguments[0] == 'untag' else None
                one = self.run_tool(1, arguments, before)
                eight = self.run_tool(8, arguments, before)
                self.assertEqual(one[0], 1, 'the broken files fail the run')
                self.assertTrue(one[1] and one[2], 'the run has output and errors')
                for what, a, b in zip(['status', 'stdout', 'stderr', 'picture', 'library'], one, eight):
                    self.assertTrue(a == b, f'{what} differs with eight jobs')


if __name__ == '__main__':
    TOOL, MAKE_CORPUS, RULES, WORK = (os.path.abspath(a) for a in sys.argv[1:5])
    CORPUS = os.path.join(WORK, 'corpus')
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    subprocess.run([MAKE_CORPUS, CORPUS], check=True)
    os.remove(os.path.join(CORPUS, 'expected.json'))
    # Sparse, 4.5 GiB: the library's copies and the comparison of its files would hold it whole.
    os.remove(os.path.join(CORPUS, 'moov-beyond-4-gib.mp4'))
    unittest.main(argv=sys.argv[:1], verbosity=1)
