#!/usr/bin/env python3
"""The conventions of the command line: --version, help, the errors of a
command line that does not read and the nearest word suggested for a mistyped
one. With --wine, the Windows program runs under wine.

usage: command_line_test.py [--wine WINE] QUENLOW SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import unittest

TOOL = []  # the program, after wine for the Windows one
SOURCE = ''  # the source tree: examples/ and plugin/version.h
WINDOWS = False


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
EDIT_ELSEWHERE = (['edit', RULES], 'edit is a command of the Windows tool (the rule list dialog); here new, add, '
                                   'set, remove, enable, disable and move change rule files', 'edit')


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
        # After --, an argument that starts with - is a path.
        self.assertEqual(run('tag', RULES, '--', '-x.png'), (1, '', 'quenlow: -x.png: cannot open: '
                                                                    'No such file or directory\n'))


if __name__ == '__main__':
    ARGS = sys.argv[1:]
    if ARGS[:1] == ['--wine']:
        TOOL, WINDOWS, ARGS = [os.path.abspath(ARGS[1])], True, ARGS[2:]
    TOOL, SOURCE = TOOL + [os.path.abspath(ARGS[0])], os.path.abspath(ARGS[1])
    unittest.main(argv=sys.argv[:1], verbosity=1)
