#!/usr/bin/env python3
"""The conventions of the command line: --version, help, the errors of a
command line that does not read and the nearest word suggested for a mistyped
one; folders walked as photo libraries hold them; paths from standard input
and from lists; file names that are not UTF-8 in the output for scripts.
With --wine, the Windows program runs under wine.

usage: command_line_test.py [--wine WINE] QUENLOW SOURCE_DIR
"""
import base64
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

TOOL = []  # the program, after wine for the Windows one
SOURCE = ''  # the source tree: examples/ and plugin/version.h
WINDOWS = False


def no_such_file():
    """The system's text for a file that is not there, on the Japanese system that scripts/wine runs."""
    return 'ファイルが見つかりません。' if WINDOWS else 'No such file or directory'


def run(*args, cwd=None, stdin=None):
    """Exit status, stdout and stderr; both streams must be UTF-8."""
    done = subprocess.run([*TOOL, *args], capture_output=True, cwd=cwd or SOURCE, input=stdin, timeout=120)
    out, err = done.stdout.decode('utf-8'), done.stderr.decode('utf-8')
    if WINDOWS:
        # Standard error is a text stream there.
        err = err.replace('\r\n', '\n')
    return done.returncode, out, err


def version_h():
    """The version as plugin/version.h sets it, which acGetVersion gives."""
    with open(os.path.join(SOURCE, 'plugin/version.h')) as f:
        numbers = dict(re.findall(r'#define QUENLOW_VERSION_(MAJOR|MINOR|PATCH|BUILD) (\d+)', f.read()))
    return '.'.join(numbers[part] for part in ('MAJOR', 'MINOR', 'PATCH', 'BUILD'))


class Version(unittest.TestCase):
    def test_the_version_and_the_image_libraries(self):
        # The Windows builds' libraries are built from the source packages at
        # the versions of the Linux build's.
        expected = [f'quenlow {version_h()}']
        for name, package in [('Exiv2', 'exiv2'), ('libheif', 'libheif'), ('libjxl', 'libjxl'), ('zlib', 'zlib')]:
            found = subprocess.run(['pkg-config', '--modversion', package], capture_output=True, check=True)
            expected.append(f'{name} {found.stdout.decode().strip()}')
        for option in ('--version', '-V'):
            self.assertEqual(run(option), (0, '\n'.join(expected) + '\n', ''), option)


class Help(unittest.TestCase):
    COMMANDS = ['tag', 'explain', 'check', 'show', 'stats', 'new', 'add', 'set', 'remove', 'enable', 'disable',
                'move', 'untag', 'edit']

    def test_every_command_has_help_in_three_spellings(self):
        for command in self.COMMANDS:
            text = run(command, '--help')
            self.assertTrue(text[1].startswith(f'usage: quenlow {"enable" if command == "disable" else command} '),
                            command)
            self.assertEqual(text[::2], (0, ''), command)
            self.assertEqual(run(command, '-h'), text, command)
            self.assertEqual(run('help', command), text, command)
        self.assertIn("'2:3 <= r <= 3:4'  W:H OP r OP W:H", run('add', '--help')[1])

    def test_help_wins_over_options_that_do_not_go_together(self):
        # Each line is a usage error without --help.
        for args in (['tag', '--dry-run'], ['tag', '-0', RULES, '1x1'], ['untag', RULES, '1x1'],
                     ['tag', '--write-xmp', '--format', 'json'], ['stats', '--svg', '-', '--format', 'json'],
                     ['tag', '--files-from', '-', RULES, '-']):
            self.assertEqual(run(*args)[0], 2, args)
            self.assertEqual(run(*args, '--help'), run(args[0], '--help'), args)

    def test_edits_help_says_what_its_refusal_says(self):
        # The line that refuses edit elsewhere than Windows, on any system.
        self.assertIn(EDIT_ELSEWHERE[1] + '.', ' '.join(run('edit', '--help')[1].split()))

    def test_the_tools_help_names_every_command(self):
        status, out, err = run('help')
        self.assertTrue(out.startswith('usage: quenlow COMMAND'))
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(run('--help'), (status, out, err))
        self.assertEqual(run('-h'), (status, out, err))
        listed = re.findall(r'^  (\w+) ', out.split('\n\n')[1], re.MULTILINE)
        self.assertEqual(listed, self.COMMANDS + ['help'])


# Each command line that does not read: the message after "quenlow: ", and the
# command whose --help the line names ('' for the tool's). Exit status 2, no
# output, and one line on stderr.
RULES = 'examples/rules.ini'
USAGE_ERRORS = [
    # mistyped commands and options, with the nearest one
    (['tagg', RULES, '1x1'], "unknown command 'tagg'; did you mean 'tag'?", ''),
    (['Stats', RULES, '1x1'], "unknown command 'Stats'; did you mean 'stats'?", ''),
    (['untga', RULES, '1x1'], "unknown command 'untga'; did you mean 'untag'?", ''),
    (['frobnicate'], "unknown command 'frobnicate'", ''),
    (['help', 'shwo'], "unknown command 'shwo'; did you mean 'show'?", ''),
    (['tag', '--formt', 'json', RULES, '1x1'], 'tag has no option --formt; did you mean --format?', 'tag'),
    (['tag', '-format', 'json', RULES, '1x1'], 'tag has no option -format; did you mean --format?', 'tag'),
    (['tag', '---format', 'json', RULES, '1x1'], 'tag has no option ---format; did you mean --format?', 'tag'),
    (['untag', '--wirte-xmp', RULES, '1x1'], 'untag has no option --wirte-xmp; did you mean --write-xmp?', 'untag'),
    (['tag', '--bogus', RULES, '1x1'], 'tag has no option --bogus', 'tag'),
    (['tag', '-hx', RULES, '1x1'], 'tag has no option -x', 'tag'),
    (['check', '--format', 'json', RULES], 'check has no option --format', 'check'),
    (['--vesion'], 'unknown option --vesion; did you mean --version?', ''),
    (['-j', '4', 'tag', RULES, '1x1'], "unknown option -j; a command's options follow the command", ''),
    # values missing, given to flags or twice
    (['tag', RULES, '1x1', '--format'], '--format needs a value', 'tag'),
    (['tag', RULES, '1x1', '-j'], '--jobs needs a value', 'tag'),
    (['tag', '--format', '--', RULES, '1x1'], '--format needs a value', 'tag'),
    (['stats', '--svg'], '--svg needs a value', 'stats'),
    (['tag', '--stored-size=yes', RULES, '1x1'], '--stored-size takes no value', 'tag'),
    (['tag', '--format', 'json', '--format=csv', RULES, '1x1'], '--format is given twice', 'tag'),
    (['tag', '-j2', '--jobs', '3', RULES, '1x1'], '--jobs is given twice', 'tag'),
    # bad values
    (['tag', '--format=', RULES, '1x1'], "unknown format '' (text, csv or json)", 'tag'),
    (['show', '--format', '-x', RULES], "unknown format '-x' (text, csv or json)", 'show'),
    (['tag', '-j0', RULES, '1x1'], "jobs '0' is not a number from 1 to 64", 'tag'),
    (['tag', '--codepage', 'x', RULES, '1x1'], "code page 'x' is not a positive number", 'tag'),
    (['stats', '--format', 'csv', RULES, '1x1'], 'stats writes text or json, not csv', 'stats'),
    # options that go only with others
    (['tag', '--write-xmp', '--format', 'json', RULES, '1x1'],
     '--format does not go with --write-xmp, whose lines tell what was written', 'tag'),
    (['tag', '--keep-mtime', RULES, '1x1'], '--keep-mtime needs --write-embedded', 'tag'),
    (['tag', '--xmp-name', 'image.xmp', '--write-embedded', RULES, '1x1'], '--xmp-name needs --write-xmp', 'tag'),
    (['tag', '--dry-run', RULES, '1x1'], '--dry-run needs --write-xmp or --write-embedded', 'tag'),
    (['untag', RULES, '1x1'], 'untag needs --write-xmp or --write-embedded', 'untag'),
    # operands
    ([], 'no command given', ''),
    (['--', 'tag'], 'no command given', ''),
    (['tag', RULES], 'tag needs a rule file and at least one image or folder', 'tag'),
    (['tag', '--', '--format'], 'tag needs a rule file and at least one image or folder', 'tag'),
    (['explain', RULES], 'explain needs a rule file and one image or WIDTHxHEIGHT', 'explain'),
    (['help', 'tag', 'stats'], 'help takes the name of one command, as in quenlow help tag', ''),
]
EDIT_ELSEWHERE = (['edit', RULES], 'edit is a command of the Windows tool (the rule list dialog); on any system new, '
                                   'add, set, remove, enable, disable and move change rule files', 'edit')


class UsageErrors(unittest.TestCase):
    def test_each_in_our_words_naming_the_help_to_read(self):
        for args, message, command in USAGE_ERRORS + ([] if WINDOWS else [EDIT_ELSEWHERE]):
            see = f'quenlow {command} --help' if command else 'quenlow --help'
            self.assertEqual(run(*args), (2, '', f'quenlow: {message} (see {see})\n'), args)

    def test_values_in_every_form_and_options_anywhere(self):
        expected = run('tag', '--format', 'csv', '--jobs', '2', RULES, '16x9')
        self.assertEqual(expected[0], 0)
        for args in (['tag', '--format=csv', '-j2', RULES, '16x9'], ['tag', RULES, '-j', '2', '16x9', '--format', 'csv'],
                     ['tag', '--jobs=2', RULES, '--format=csv', '--', '16x9']):
            self.assertEqual(run(*args), expected, args)
        # After --, an argument that starts with - is a path; operands are
        # taken as typed, brackets too.
        for args in (['--', '-x.png'], ['[1x1]'], ['[a.png,b.png]']):
            self.assertEqual(run('tag', RULES, *args),
                             (1, '', f'quenlow: {args[-1]}: cannot open: {no_such_file()}\n'), args)


def images(out):
    """The image of each line of tag's text output, with / between folders."""
    return [line.split('  ')[0].replace('\\', '/') for line in out.splitlines()]


class FolderWalks(unittest.TestCase):
    """A photo library as a NAS holds it: hidden files and folders, the NAS's
    thumbnails and deleted files."""
    TAKEN = ['lib/2020/b.png', 'lib/2020/raw/c.png', 'lib/a.png', 'lib/thumbs/h.png']
    LEFT_OUT = ['lib/#recycle/e.png', 'lib/.@__thumb/f.png', 'lib/._a.png', 'lib/.hidden/d.png',
                'lib/.thumbnails/g.png', 'lib/@eaDir/a.jpg/SYNOPHOTO_THUMB_M.png']

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.rules = os.path.join(SOURCE, RULES)
        for name in self.TAKEN + self.LEFT_OUT:
            os.makedirs(os.path.dirname(os.path.join(self.tmp, name)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, 'examples/images/wide-16x9.png'), os.path.join(self.tmp, name))

    def tag(self, *args):
        status, out, err = run('tag', *args, cwd=self.tmp)
        return status, images(out), err

    def test_hidden_and_nas_folders_are_left_out_unless_asked(self):
        self.assertEqual(self.tag(self.rules, 'lib'), (0, self.TAKEN, ''))
        self.assertEqual(self.tag('--hidden', self.rules, 'lib'), (0, sorted(self.TAKEN + self.LEFT_OUT), ''))

    def test_excluded_names_and_paths(self):
        cases = [
            (['--exclude', '*.png'], []),
            (['--exclude', 'raw', '--exclude=thumbs/'], ['lib/2020/b.png', 'lib/a.png']),
            (['--exclude', '2020/raw'], ['lib/2020/b.png', 'lib/a.png', 'lib/thumbs/h.png']),
            (['--exclude', 'raw/'], ['lib/2020/b.png', 'lib/a.png', 'lib/thumbs/h.png']),
            (['--exclude', 'raw/*.png'], self.TAKEN),  # raw is not right below lib
            (['--exclude', '**/raw/*.png'], ['lib/2020/b.png', 'lib/a.png', 'lib/thumbs/h.png']),
            (['--exclude', '[ab].png'], ['lib/2020/raw/c.png', 'lib/thumbs/h.png']),
            (['--hidden', '--exclude', '.*'], ['lib/#recycle/e.png', 'lib/2020/b.png', 'lib/2020/raw/c.png',
                                               'lib/@eaDir/a.jpg/SYNOPHOTO_THUMB_M.png', 'lib/a.png',
                                               'lib/thumbs/h.png']),
        ]
        for options, expected in cases:
            status, taken, err = self.tag(*options, self.rules, 'lib')
            self.assertEqual(taken, expected, options)
            if expected:
                self.assertEqual((status, err), (0, ''), options)
            else:
                self.assertEqual((status, err), (1, 'quenlow: lib: no image files found in the folder but hidden or '
                                                    'excluded ones\n'), options)

    def test_what_is_named_is_taken(self):
        # A hidden or excluded file or folder named on the command line, as
        # ripgrep and fd take it; what is below a named folder is walked.
        self.assertEqual(self.tag('--exclude', '*.png', self.rules, 'lib/._a.png', 'lib/a.png'),
                         (0, ['lib/._a.png', 'lib/a.png'], ''))
        self.assertEqual(self.tag('--exclude', 'raw', self.rules, 'lib/@eaDir', 'lib/2020/raw'),
                         (0, ['lib/@eaDir/a.jpg/SYNOPHOTO_THUMB_M.png', 'lib/2020/raw/c.png'], ''))

    def test_the_hidden_attribute_hides_on_windows(self):
        if not WINDOWS:
            self.skipTest("the hidden attribute is Windows'")
        subprocess.run([TOOL[0], 'cmd', '/c', 'attrib', '+h', 'lib\\thumbs'], cwd=self.tmp, check=True,
                       capture_output=True)
        self.assertEqual(self.tag(self.rules, 'lib'), (0, self.TAKEN[:-1], ''))


class PathLists(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.rules = os.path.join(SOURCE, RULES)
        self.names = ['写真/a.png', '写真/.b.png', 'c.png', 'd/e.png', 'd/.f.png']
        if not WINDOWS:
            self.names.append('line\nbreak.png')
        for name in self.names:
            os.makedirs(os.path.dirname(os.path.join(self.tmp, name)) or self.tmp, exist_ok=True)
            shutil.copy(os.path.join(SOURCE, 'examples/images/wide-16x9.png'), os.path.join(self.tmp, name))

    def tag(self, *args, stdin=None):
        status, out, err = run('tag', '--format', 'json', *args, cwd=self.tmp, stdin=stdin)
        return status, [image['image'].replace('\\', '/') for image in json.loads(out)], err

    def test_nul_separated_from_standard_input(self):
        # What find -print0 writes: every name, a line break within one too.
        listed = b''.join(name.encode() + b'\0' for name in self.names)
        self.assertEqual(self.tag('-0', self.rules, '-', stdin=listed), (0, self.names, ''))
        self.assertEqual(self.tag('--null', self.rules, '-', stdin=listed), (0, self.names, ''))

    def test_lines_from_standard_input_and_a_file(self):
        # Named files are taken even when hidden; a listed folder is walked.
        lines = '\ufeff写真/.b.png\r\n\r\nd\n'.encode()
        with open(os.path.join(self.tmp, 'list.txt'), 'wb') as f:
            f.write(lines)
        expected = ['c.png', '写真/.b.png', 'd/e.png']
        self.assertEqual(self.tag(self.rules, 'c.png', '-', stdin=lines), (0, expected, ''))
        self.assertEqual(self.tag('--files-from', 'list.txt', self.rules, 'c.png'), (0, expected, ''))
        self.assertEqual(self.tag('--files-from=-', self.rules, stdin=lines), (0, expected[1:], ''))

    def test_a_list_from_a_pipe_or_a_fifo(self):
        # As the shell hands over <(find -print0): /dev/fd/N, a pipe; and a
        # FIFO that another process writes once it is opened.
        if WINDOWS:
            self.skipTest('no FIFOs or /dev/fd')
        listed = b''.join(name.encode() + b'\0' for name in self.names)
        read, write = os.pipe()
        os.write(write, listed)
        os.close(write)
        self.addCleanup(os.close, read)
        fifo = os.path.join(self.tmp, 'list')
        os.mkfifo(fifo)
        writer = threading.Thread(target=lambda: open(fifo, 'wb').write(listed), daemon=True)
        writer.start()
        for source in (f'/dev/fd/{read}', fifo):
            done = subprocess.run([*TOOL, 'tag', '--format', 'json', '-0', '--files-from', source, self.rules],
                                  pass_fds=(read,), capture_output=True, cwd=self.tmp, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (0, b''), source)
            self.assertEqual([image['image'] for image in json.loads(done.stdout)], self.names, source)
        writer.join()

    def test_lists_that_do_not_read(self):
        listed = b'c.png\0d/e.png\0'
        status, taken, err = self.tag(self.rules, '-', 'c.png', stdin=listed)
        self.assertEqual((status, taken), (1, ['c.png']))
        self.assertEqual(err, 'quenlow: standard input: line 1 holds a NUL byte: a list such as find -print0 writes '
                              'needs -0\n')
        status, taken, err = self.tag('--files-from', 'missing.txt', self.rules, 'c.png')
        self.assertEqual((status, taken), (1, ['c.png']))
        self.assertEqual(err, f'quenlow: missing.txt: list of paths: cannot open: {no_such_file()}\n')
        status, taken, err = self.tag(self.rules, '-', stdin=b'c.png\n\xff.png\n')
        self.assertEqual((status, taken[:1]), (1, ['c.png']))
        self.assertEqual(err, 'quenlow: standard input: line 2 is not UTF-8\n' if WINDOWS else
                              f'quenlow: \\xFF.png: cannot open: {no_such_file()}\n')

    def test_usage_errors(self):
        cases = [
            (['tag', '-0', RULES, 'c.png'], '-0 goes with a list of paths: - or --files-from', 'tag'),
            (['stats', '--files-from', '-', RULES, '-'], 'standard input is named as a list of paths more than once',
             'stats'),
            (['untag', '--write-xmp', RULES, '-', '-'], 'standard input is named as a list of paths more than once',
             'untag'),
        ]
        for args, message, command in cases:
            self.assertEqual(run(*args), (2, '', f'quenlow: {message} (see quenlow {command} --help)\n'), args)


class NamesThatAreNotUtf8(unittest.TestCase):
    """On Linux a file name is bytes: a script gets them back from JSON and CSV."""
    NAMES = [b'caf\xe9.png', b'ok-\xe5\x86\x99.png', b'\xff.png']  # Latin-1, UTF-8, never UTF-8

    def setUp(self):
        if WINDOWS:
            self.skipTest('Windows names are UTF-16: every one converts')
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.lib = os.path.join(self.tmp.encode(), b'lib')
        os.mkdir(self.lib)
        for name in self.NAMES:
            shutil.copy(os.path.join(SOURCE, 'examples/images/wide-16x9.png').encode(), os.path.join(self.lib, name))
        # Two rules that every image passes, in one category: every image is an example of overlap.
        self.rules = os.path.join(self.tmp, 'rules.ini')
        for args in (['new'], ['add', 'a', '> 1:100', '--category', 'c'], ['add', 'b', '> 1:100', '--category', 'c']):
            self.assertEqual(run(args[0], self.rules, *args[1:])[0], 0)

    def output(self, *args):
        done = subprocess.run([*TOOL, *args], capture_output=True, cwd=self.tmp, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b''), args)
        return done.stdout

    def opens(self, name):
        with open(os.path.join(self.tmp.encode(), name), 'rb') as f:
            return f.read(8) == b'\x89PNG\r\n\x1a\n'

    def test_json_gives_the_bytes_in_base64_beside_the_name_shown(self):
        images = json.loads(self.output('tag', '--format', 'json', self.rules, 'lib'))
        self.assertEqual([(i['image'], 'image_bytes' in i) for i in images],
                         [('lib/caf\\xE9.png', True), ('lib/ok-写.png', False), ('lib/\\xFF.png', True)])
        for image, name in zip(images, [b'lib/' + n for n in self.NAMES]):
            raw = base64.b64decode(image['image_bytes']) if 'image_bytes' in image else image['image'].encode()
            self.assertEqual(raw, name)
            self.assertTrue(self.opens(raw))

    def test_csv_holds_the_bytes(self):
        rows = list(csv.reader(io.StringIO(self.output('tag', '--format', 'csv', self.rules, 'lib').decode(
            'utf-8', 'surrogateescape'), newline='')))
        names = [os.fsencode(row[0]) for row in rows[1::2]]
        self.assertEqual(names, [b'lib/' + n for n in self.NAMES])
        self.assertTrue(all(self.opens(name) for name in names))

    def test_stats_json_gives_the_bytes_of_examples_and_unmatched_images(self):
        stats = json.loads(self.output('stats', '--format', 'json', self.rules, 'lib'))
        examples = stats['categories'][0]['examples']
        self.assertEqual([base64.b64decode(e['image_bytes']) if 'image_bytes' in e else e['image'].encode()
                          for e in examples], [b'lib/' + n for n in self.NAMES])
        self.assertEqual(run('new', '--force', self.rules)[0], 0)
        unmatched = json.loads(self.output('stats', '--format', 'json', self.rules, 'lib'))['unmatched']
        self.assertEqual(unmatched['images'], ['lib/caf\\xE9.png', 'lib/ok-写.png', 'lib/\\xFF.png'])
        self.assertEqual([base64.b64decode(b) if b else None for b in unmatched['images_bytes']],
                         [b'lib/caf\xe9.png', None, b'lib/\xff.png'])
        self.assertTrue(self.opens(base64.b64decode(unmatched['images_bytes'][2])))


if __name__ == '__main__':
    ARGS = sys.argv[1:]
    if ARGS[:1] == ['--wine']:
        TOOL, WINDOWS, ARGS = [os.path.abspath(ARGS[1])], True, ARGS[2:]
    TOOL, SOURCE = TOOL + [os.path.abspath(ARGS[0])], os.path.abspath(ARGS[1])
    unittest.main(argv=sys.argv[:1], verbosity=1)
