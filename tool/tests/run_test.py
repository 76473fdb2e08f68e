#!/usr/bin/env python3
"""How a run of quenlow meets its terminal, its output and an interruption:
progress that never comes between results on a terminal, output that cannot
be written (a full disk, a closed pipe), and Ctrl-C, SIGTERM or SIGHUP in the
middle of a run that writes sidecars or lists images. The runs are made slow
with the slow-file shim (1 ms before every open and read). With --wine, the
Windows program runs under wine, for what wine can show of it.

usage: run_test.py QUENLOW EXAMPLES_DIR SLOW_FILES_LIBRARY
       run_test.py --wine WINE QUENLOW EXAMPLES_DIR
(the shim does not reach wine's file calls: there a sidecar's flush to the disk
is what makes a run slow enough)
"""
import json
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = []  # the program, after wine for the Windows one
WINDOWS = False
EXAMPLES = ''
SLOW = ''
COPIES = 25  # of the 12 example images: 300 images


def make_library(folder):
    """COPIES folders of the example images, and near the end a file that is
    no image."""
    for copy in range(COPIES):
        shutil.copytree(os.path.join(EXAMPLES, 'images'), os.path.join(folder, f'd{copy:02}'))
    with open(os.path.join(folder, f'd{COPIES - 5:02}', 'zz-broken.jpg'), 'wb') as f:
        f.write(b'not an image\n')


def slowly():
    """The environment that makes files slow."""
    if not SLOW:
        return os.environ
    # Under AddressSanitizer the shim comes before the sanitizer's runtime,
    # which it does not mind: the shim allocates nothing.
    options = ':'.join(filter(None, [os.environ.get('ASAN_OPTIONS'), 'verify_asan_link_order=0']))
    return dict(os.environ, LD_PRELOAD=SLOW, SLOW_FILES_DELAY_US='1000', ASAN_OPTIONS=options)


def screen(raw):
    """The lines a terminal shows for what was written to it: a carriage return
    goes back to the line's start, and what follows overwrites it."""
    lines, line, column = [], [], 0
    for char in raw.decode('utf-8'):
        if char == '\n':
            lines.append(''.join(line).rstrip())
            line, column = [], 0
        elif char == '\r':
            column = 0
        else:
            line[column:column + 1] = [char]
            column += 1
    if line:
        lines.append(''.join(line).rstrip())
    return lines


class Library(unittest.TestCase):
    """A library of 301 images, the listing that tag gives of it and the line
    that tells of its broken image."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.rules = os.path.join(EXAMPLES, 'rules.ini')
        self.library = os.path.join(self.tmp, 'library')
        os.mkdir(self.library)
        make_library(self.library)
        listing = subprocess.run(self.tool('tag', self.rules, '.'), cwd=self.library, capture_output=True)
        self.listing = listing.stdout.decode('utf-8').splitlines()
        self.broken = listing.stderr.decode('utf-8').replace('\r\n', '\n')
        self.images = [line.split('  ')[0] for line in self.listing]
        self.assertEqual((len(self.images), listing.returncode), (300, 1))

    def tool(self, *args):
        return [*TOOL, *args]

    def temporaries(self):
        return [name for _, _, files in os.walk(self.library) for name in files if name.startswith('.')]


class Progress(Library):
    def setUp(self):
        if WINDOWS:
            self.skipTest('the Windows program tells a console by its handle, not by a terminal')
        super().setUp()

    def run_on_terminal(self, stdout_to_terminal):
        """tag over the library, slowly, with stderr on a terminal of its own and
        stdout there too or in a file: what the terminal got, and the file's."""
        master, slave = pty.openpty()
        out_path = os.path.join(self.tmp, 'out')
        with open(out_path, 'wb') as out:
            process = subprocess.Popen(self.tool('tag', '--jobs', '1', self.rules, '.'), cwd=self.library,
                                       env=slowly(), stdout=slave if stdout_to_terminal else out, stderr=slave)
        os.close(slave)
        raw = b''
        while True:
            ready, _, _ = select.select([master], [], [], 60)
            self.assertTrue(ready, 'the run took more than a minute')
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's last writer has gone
                break
            if not chunk:
                break
            raw += chunk
        os.close(master)
        self.assertEqual(process.wait(timeout=60), 1)
        with open(out_path, 'rb') as f:
            return raw.replace(b'\r\n', b'\n'), f.read().decode('utf-8')

    def test_with_the_results_on_the_terminal_no_progress_comes_between_them(self):
        terminal, _ = self.run_on_terminal(True)
        self.assertFalse(b' of 301 images' in terminal, 'a progress line among the results')
        # The broken image's line in its place among the results.
        at = max(i for i, image in enumerate(self.images) if image < f'./d{COPIES - 5:02}/zz') + 1
        self.assertEqual(screen(terminal), self.listing[:at] + self.broken.splitlines() + self.listing[at:])

    def test_with_the_results_in_a_file_progress_shows_and_is_cleared_before_each_line(self):
        terminal, out = self.run_on_terminal(False)
        self.assertRegex(terminal, rb'\rquenlow: \d+ of 301 images')
        self.assertEqual(out.splitlines(), self.listing)
        # The error line whole from its first column, and nothing left of the progress at the end.
        self.assertEqual(screen(terminal), self.broken.splitlines() + [''])


class OutputFailures(Library):
    def run_into(self, stdout, command):
        done = subprocess.run(self.tool(*command), cwd=self.library, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=120)
        return done.returncode, done.stderr.decode('utf-8').replace('\r\n', '\n')

    def commands(self):
        """Every kind of output: listings in each format, the lines of writing
        runs, reports, help, and what the commands that change rules print."""
        rules = os.path.join(self.tmp, 'rules.ini')
        shutil.copy(self.rules, rules)
        return [('tag', rules, '.'), ('tag', '--format', 'csv', rules, '.'), ('tag', '--format', 'json', rules, '.'),
                ('tag', '--write-xmp', rules, '.'), ('untag', '--write-xmp', rules, '.'),
                ('show', rules), ('show', '--format', 'json', rules), ('check', rules), ('explain', rules, '4x3'),
                ('stats', rules, '.'), ('stats', '--format', 'json', rules, '.'), ('--help',), ('tag', '--help'),
                ('add', rules, 'x', '> 1:1'), ('new', os.path.join(self.tmp, 'new.ini'))]

    def test_a_full_disk_is_an_error_of_every_command(self):
        for command in self.commands():
            with open('/dev/full', 'wb') as full:
                status, err = self.run_into(full, command)
            self.assertEqual(status, 2, command)
            # Problems met before it stay; wine's text of the reason is in the language of its locale.
            *before, last = err.splitlines()
            self.assertEqual(set(before), set(self.broken.splitlines()) & set(before), (command, err))
            self.assertTrue(last.startswith('quenlow: cannot write the output: '), (command, err))
            if not WINDOWS:
                self.assertEqual(last, 'quenlow: cannot write the output: No space left on device')
            self.assertEqual(self.temporaries(), [], command)

    def test_a_closed_pipe_ends_every_command_quietly(self):
        for command in self.commands():
            reader, writer = os.pipe()
            os.close(reader)
            status, err = self.run_into(writer, command)
            os.close(writer)
            # Quiet but for the problems met before: the run stops at the first line it cannot write.
            self.assertIn((status, err), [(0, ''), (1, self.broken)], command)
            self.assertEqual(self.temporaries(), [], command)

    def test_head_takes_the_first_lines_and_the_run_ends(self):
        if WINDOWS:
            self.skipTest('the shell pipe to a Windows program goes through wine')
        # More than a pipe holds, so that the reader is gone before the last write.
        done = subprocess.run(['bash', '-c', 'set -o pipefail; "$@" | head -n 2', '_',
                               *self.tool('tag', '--jobs', '1', self.rules, *['.'] * 10)],
                              cwd=self.library, capture_output=True, timeout=120)
        self.assertEqual(done.stdout.decode('utf-8').splitlines(), self.listing[:2])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(set(done.stderr.decode('utf-8').splitlines()), set(self.broken.splitlines()))


class Interruptions(Library):
    """Under wine SIGINT comes to the program as Ctrl-C; SIGTERM and SIGHUP
    end it as wine ends a process, with no Windows event for them."""

    def interrupt(self, signal_number, args, after_lines=None):
        """Runs the tool slowly with stdout in a file and sends the signal once
        the file holds so many lines, or else once stderr has its first line:
        the exit status, the output and stderr."""
        out_path = os.path.join(self.tmp, 'out')
        with open(out_path, 'wb') as out:
            process = subprocess.Popen(self.tool(*args), cwd=self.library, env=slowly(), stdout=out,
                                       stderr=subprocess.PIPE)
            err = b''
            start = time.monotonic()
            while process.poll() is None and time.monotonic() - start < 60:
                if after_lines is None:
                    err += process.stderr.readline()
                    break
                with open(out_path, 'rb') as f:
                    if f.read().count(b'\n') >= after_lines:
                        break
                time.sleep(0.005)
            self.assertIsNone(process.poll(), 'the run ended before the signal')
            process.send_signal(signal_number)
            err += process.communicate(timeout=60)[1]
        with open(out_path, 'rb') as f:
            return process.returncode, f.read().decode('utf-8'), err.decode('utf-8')

    def test_an_interrupted_run_of_sidecar_writes_names_every_sidecar_it_wrote(self):
        signals = [(signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)]
        for signal_number, status in signals[:1] if WINDOWS else signals:
            got, out, err = self.interrupt(signal_number, ['tag', '--write-xmp', '--jobs', '8', self.rules, '.'], 20)
            self.assertEqual((got, err.splitlines()[-1:]), (status, [f'quenlow: interrupted after {out.count(chr(10)) - 1} of 301 images']), err)
            self.assertTrue(out.endswith('\n'))
            *lines, summary = out.splitlines()
            done = len(lines)
            self.assertEqual(summary, f'{done} images read; sidecars: {done} created, 0 changed, 0 removed, 0 unchanged; '
                                      f'0 errors; interrupted, {301 - done} images not read')
            # The first images, in order, each with its sidecar, and no other sidecar.
            created = [re.fullmatch(r'created  (\S+)\.xmp  \+.*', line).group(1) for line in lines]
            self.assertEqual(created, self.images[:done])
            on_disk = sorted(os.path.relpath(os.path.join(root, name), self.library)
                             for root, _, files in os.walk(self.library) for name in files if name.endswith('.xmp'))
            self.assertEqual(on_disk, sorted(os.path.normpath(image.replace('\\', '/')) + '.xmp' for image in created))
            read = json.loads(subprocess.run(['exiftool', '-j', '-XMP-dc:Subject', *on_disk], cwd=self.library,
                                             capture_output=True, check=True).stdout)
            self.assertEqual([sidecar.get('Subject') is not None for sidecar in read], [True] * done)
            self.assertEqual(self.temporaries(), [])
            for sidecar in on_disk:
                os.remove(os.path.join(self.library, sidecar))

    def test_an_interrupted_listing_holds_the_first_images_whole(self):
        if WINDOWS:
            self.skipTest('without the shim a listing is over before a signal comes')
        # Once the broken image near the end is met.
        status, out, err = self.interrupt(signal.SIGINT, ['tag', '--format', 'csv', '--jobs', '1', self.rules, '.'])
        self.assertEqual(err.splitlines()[0], self.broken.strip())
        match = re.fullmatch(r'quenlow: interrupted after (\d+) of 301 images', err.splitlines()[-1])
        self.assertEqual((status, bool(match)), (130, True), err)
        done = int(match.group(1))
        self.assertLess(done, 301)
        rows = out.split('\r\n')
        self.assertEqual(rows[0], 'image,width,height,attribute,category')
        self.assertEqual(rows[-1], '', 'whole records only')
        # The broken image among those done, with no record.
        self.assertEqual(list(dict.fromkeys(row.split(',')[0] for row in rows[1:-1])), self.images[:done - 1])

    def test_an_interrupted_stats_reports_the_images_read(self):
        if WINDOWS:
            self.skipTest('without the shim stats is over before a signal comes')
        status, out, err = self.interrupt(signal.SIGINT, ['stats', '--format', 'json', '--jobs', '1', self.rules, '.'])
        match = re.fullmatch(r'quenlow: interrupted after (\d+) of 301 images', err.splitlines()[-1])
        self.assertEqual((status, bool(match)), (130, True), err)
        report = json.loads(out)
        self.assertEqual((report['images'], report['unreadable']), (int(match.group(1)) - 1, 1))


if __name__ == '__main__':
    ARGS = sys.argv[1:]
    if ARGS[:1] == ['--wine']:
        TOOL, WINDOWS, ARGS = [os.path.abspath(ARGS[1])], True, ARGS[2:]
    TOOL, EXAMPLES = TOOL + [os.path.abspath(ARGS[0])], os.path.abspath(ARGS[1])
    SLOW = os.path.abspath(ARGS[2]) if len(ARGS) > 2 else ''
    unittest.main(argv=sys.argv[:1], verbosity=1)
