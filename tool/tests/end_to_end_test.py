#!/usr/bin/env python3
"""Runs the built quenlow program on the example files and on broken ones and
compares its output and exit status.

usage: end_to_end_test.py QUENLOW EXAMPLES_DIR
"""
import csv
import io
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

TOOL = ''
REPO = ''  # the folder holding examples/, where the program runs

KEYS = ['_bEnable', '_attName', '_catName', '_type', '_aw', '_ah', '_bw1', '_bh1', '_bw2', '_bh2',
        '_cmbA', '_cmbB1', '_cmbB2', '_hint']
DEFAULTS = dict(zip(KEYS, [1, 'a', '', 0, 4, 3, 4, 3, 4, 3, 2, 1, 1, '0.01']))


def run(*args, cwd=None):
    """Exit status, stdout and stderr; both streams must be UTF-8."""
    done = subprocess.run([TOOL, *args], capture_output=True, cwd=cwd or REPO, timeout=60)
    return done.returncode, done.stdout.decode('utf-8'), done.stderr.decode('utf-8')


def write_rules(path, rules, encoding='cp932'):
    """A rule file as the module writes it; values may be bytes to write as they are."""
    lines = [b'[Conditions]', b'num=%d' % len(rules)]
    for i, rule in enumerate(rules):
        lines.append(b'[Condition%d]' % i)
        fields = dict(DEFAULTS, **rule)
        for key in KEYS:
            value = fields[key]
            value = value if isinstance(value, bytes) else str(value).encode(encoding)
            lines.append(key.encode() + b'=' + value)
    with open(path, 'wb') as f:
        f.write(b'\r\n'.join(lines) + b'\r\n')


ORIENTATION, RATIO = '形状\\向き', '形状\\縦横比'
LANDSCAPE, PORTRAIT = ('横長', ORIENTATION), ('縦長', ORIENTATION)
PHOTO_PORTRAIT, PANORAMA = ('縦位置の写真', RATIO), ('パノラマ', RATIO)

# What the example rules give the example images, in the tool's order.
EXAMPLE_TAGS = [
    ('examples/images/almost-4x3.ppm', 41, 31, [LANDSCAPE]),
    ('examples/images/between-8x5.hdr', 32, 20, [LANDSCAPE]),
    ('examples/images/cinema-21x9.pgm', 42, 18, [LANDSCAPE, PANORAMA]),
    ('examples/images/landscape-4x3.png', 40, 30, [LANDSCAPE, ('4:3', RATIO)]),
    ('examples/images/near-16x9.bmp', 57, 32, [LANDSCAPE, ('16:9', RATIO)]),
    ('examples/images/near-square.tga', 33, 32, [LANDSCAPE]),
    ('examples/images/panorama-3x1.bmp', 90, 30, [LANDSCAPE, PANORAMA]),
    ('examples/images/photo-3x2.jpg', 45, 30, [LANDSCAPE, ('3:2', RATIO)]),
    ('examples/images/portrait/phone-3x4.jpg', 30, 40, [PORTRAIT, PHOTO_PORTRAIT]),
    ('examples/images/portrait/photo-2x3.psd', 20, 30, [PORTRAIT, PHOTO_PORTRAIT]),
    ('examples/images/square.gif', 32, 32, [('正方形', ORIENTATION)]),
    ('examples/images/wide-16x9.png', 48, 27, [LANDSCAPE, ('16:9', RATIO)]),
]


class TagExamples(unittest.TestCase):
    def test_text_has_a_line_per_image_with_its_attributes(self):
        status, out, err = run('tag', 'examples/rules.ini', 'examples/images')
        expected = ''.join(
            f'{name}  {w}x{h}' + ''.join(f'  {a} [{c}]' for a, c in attributes) + '\n'
            for name, w, h, attributes in EXAMPLE_TAGS)
        self.assertEqual((status, out, err), (0, expected, ''))

    def test_json_is_one_well_formed_array(self):
        status, out, err = run('tag', '--format', 'json', 'examples/rules.ini', 'examples/images')
        expected = [{'image': name, 'width': w, 'height': h,
                     'attributes': [{'name': a, 'category': c} for a, c in attributes]}
                    for name, w, h, attributes in EXAMPLE_TAGS]
        self.assertEqual((status, json.loads(out), err), (0, expected, ''))

    def test_csv_has_a_record_per_attribute(self):
        status, out, err = run('tag', '--format=csv', 'examples/rules.ini', 'examples/images/square.gif', '5x0', '0x0')
        rows = list(csv.reader(io.StringIO(out, newline='')))
        self.assertEqual(rows, [['image', 'width', 'height', 'attribute', 'category'],
                                ['examples/images/square.gif', '32', '32', '正方形', ORIENTATION],
                                ['5x0', '5', '0', '横長', ORIENTATION],
                                ['5x0', '5', '0', 'パノラマ', RATIO],
                                ['0x0', '0', '0', '', '']])
        self.assertTrue(out.endswith('\r\n'))
        self.assertEqual((status, err), (0, ''))

    def test_size_arguments_stand_for_images(self):
        status, out, _ = run('tag', 'examples/rules.ini', '1920x1080', '1080x1920', '1000x1000')
        self.assertEqual(out, '1920x1080  1920x1080  横長 [形状\\向き]  16:9 [形状\\縦横比]\n'
                              '1080x1920  1080x1920  縦長 [形状\\向き]\n'
                              '1000x1000  1000x1000  正方形 [形状\\向き]\n')
        self.assertEqual(status, 0)

    def test_fields_that_need_quoting(self):
        with tempfile.TemporaryDirectory() as tmp:
            rules = os.path.join(tmp, 'rules.ini')
            write_rules(rules, [{'_attName': 'say "hi", you', '_catName': 'a\\b', '_cmbA': 3}])
            _, out, _ = run('tag', '--format', 'csv', rules, '4x3')
            self.assertEqual(list(csv.reader(io.StringIO(out, newline='')))[1],
                             ['4x3', '4', '3', 'say "hi", you', 'a\\b'])
            _, out, _ = run('tag', '--format', 'json', rules, '4x3')
            self.assertEqual(json.loads(out)[0]['attributes'], [{'name': 'say "hi", you', 'category': 'a\\b'}])


class TagErrors(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        images = os.path.join(self.tmp, 'images')
        os.makedirs(os.path.join(images, 'empty'))
        shutil.copy(os.path.join(REPO, 'examples/images/wide-16x9.png'), images)
        with open(os.path.join(REPO, 'examples/images/wide-16x9.png'), 'rb') as f:
            header = f.read(12)
        for name, content in [('cut.png', header), ('notes.jpg', b'not an image\n'), ('zero.gif', b'')]:
            with open(os.path.join(images, name), 'wb') as f:
                f.write(content)
        # Tests run as root, which reads any file: a dangling link is unreadable.
        os.symlink(os.path.join(self.tmp, 'gone.png'), os.path.join(images, 'dangling.png'))
        with open(os.path.join(images, 'readme.txt'), 'w') as f:
            f.write('not an image name: skipped in a folder\n')

    def test_each_bad_file_gives_one_line_and_the_run_goes_on(self):
        status, out, err = run('tag', os.path.join(REPO, 'examples/rules.ini'), 'images', 'images/empty',
                               'missing.png', '4x3', cwd=self.tmp)
        self.assertEqual(out, 'images/wide-16x9.png  48x27  横長 [形状\\向き]  16:9 [形状\\縦横比]\n'
                              '4x3  4x3  横長 [形状\\向き]  4:3 [形状\\縦横比]\n')
        damaged = 'not an image of a supported format, or its header is cut short or damaged'
        missing = 'cannot open: No such file or directory'
        self.assertEqual(err.splitlines(), [
            'quenlow: images/empty: no image files found in the folder',
            f'quenlow: images/cut.png: {damaged}',
            f'quenlow: images/dangling.png: {missing}',
            f'quenlow: images/notes.jpg: {damaged}',
            f'quenlow: images/zero.gif: {damaged}',
            f'quenlow: missing.png: {missing}',
        ])
        self.assertEqual(status, 1)

    def test_named_file_is_read_whatever_its_name(self):
        status, _, err = run('tag', os.path.join(REPO, 'examples/rules.ini'), 'images/readme.txt', cwd=self.tmp)
        self.assertIn('images/readme.txt: not an image', err)
        self.assertEqual(status, 1)


class RuleFileErrors(unittest.TestCase):
    def test_a_rule_file_that_does_not_load_stops_the_run(self):
        with tempfile.TemporaryDirectory() as tmp:
            def path(name, rules=None, text=None):
                p = os.path.join(tmp, name)
                if rules is not None:
                    write_rules(p, rules)
                if text is not None:
                    with open(p, 'wb') as f:
                        f.write(text)
                return p
            with open(os.path.join(REPO, 'examples/images/photo-3x2.jpg'), 'rb') as f:
                photo = f.read()
            not_rules = 'not a rule file: it has no rule count (num=) in a [Conditions] section'
            cases = [
                (path('missing.ini'), 'cannot read the rule file: No such file or directory'),
                (tmp, 'cannot read the rule file: is a folder'),
                (path('hint.ini', rules=[{}, {'_hint': ''}]), 'a value in it is not a number'),
                (path('count.ini', text=b'[Conditions]\r\nnum=abc\r\n'), 'a value in it is not a number'),
                # Files that the module loads as no rules at all.
                (path('empty.ini', text=b''), 'not a rule file: it is empty; quenlow new makes a rule file'),
                (path('photo.jpg', text=photo), not_rules),
                (path('config', text=b'[core]\n\tbare = false\n[remote "origin"]\n\turl = /srv/git/photos.git\n'),
                 not_rules),
            ]
            for rules, reason in cases:
                for command in (['tag', rules, '4x3'], ['explain', rules, '4x3'], ['check', rules], ['show', rules],
                                ['stats', rules, '4x3']):
                    status, out, err = run(*command)
                    self.assertEqual((status, out), (2, ''), command)
                    self.assertEqual(len(err.splitlines()), 1, command)
                    self.assertIn(f'quenlow: {rules}: ', err)
                    self.assertIn(reason, err, command)

    def test_a_rule_file_that_is_no_regular_file_is_refused_by_every_command(self):
        # A FIFO that nothing writes: opening it to read would wait for ever.
        with tempfile.TemporaryDirectory() as tmp:
            fifo = os.path.join(tmp, 'rules.ini')
            os.mkfifo(fifo)
            for command in (['tag', fifo, '4x3'], ['untag', '--write-xmp', fifo, '4x3'], ['explain', fifo, '4x3'],
                            ['check', fifo], ['show', fifo], ['stats', fifo, '4x3'], ['new', fifo],
                            ['new', '--force', fifo], ['add', fifo, 'x', '= 1:1'], ['set', fifo, '0', '--name', 'x'],
                            ['remove', fifo, '0'], ['enable', fifo, '0'], ['disable', fifo, '0'],
                            ['move', fifo, '0', '0']):
                done = subprocess.run([TOOL, *command], capture_output=True, cwd=REPO, timeout=10)
                self.assertEqual((done.returncode, done.stdout), (2, b''), command)
                self.assertEqual(done.stderr.decode(), f'quenlow: {fifo}: is not a regular file\n', command)
            self.assertEqual(os.listdir(tmp), ['rules.ini'])
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))


class Check(unittest.TestCase):
    def check(self, rules):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, 'rules.ini')
            write_rules(path, rules)
            return run('check', path)

    def test_example_rules_are_sound(self):
        self.assertEqual(run('check', 'examples/rules.ini'), (0, 'no problems in 9 rules\n', ''))

    def test_reports_each_rule_that_cannot_match(self):
        rules = [
            {'_attName': 'fine', '_cmbA': 3, '_aw': 16, '_ah': 9},
            {'_attName': 'crossed', '_type': 1, '_bw1': 16, '_bh1': 9, '_bw2': 4, '_bh2': 3},
            {'_attName': 'zero', '_aw': 0, '_ah': 0},
            {'_attName': 'nan', '_hint': 'nan'},
            {'_attName': 'code', '_cmbA': 5, '_bEnable': 0},
            {'_attName': '', '_catName': 'x'},
            {'_attName': 'open', '_type': 1, '_cmbB1': 2},
            {'_attName': '\u3000'},
            {'_attName': 'every', '_cmbA': 4, '_aw': 1, '_ah': 1, '_hint': 5},
        ]
        status, out, err = self.check(rules)
        self.assertEqual(out.splitlines(), [
            'rule 1 "crossed": never matches: no image ratio is >= 1.7677777777777777 and <= 1.3433333333333333',
            'rule 2 "zero": never matches: the ratio 0:0 is not a number',
            'rule 3 "nan": never matches: the tolerance is not a number',
            'rule 4 "code": never matches: operator code 5 is not one of 0 to 4',
            'rule 5 "" [x]: empty attribute name',
            'rule 6 "open": lower operator code 2 is ignored: the range has no lower bound',
            'rule 7 "\u3000": attribute name of blanks only',
            'rule 8 "every": always matches: every image ratio is > -4',
            '8 of 9 rules reported',
        ])
        self.assertEqual((status, err), (1, ''))


class Explain(unittest.TestCase):
    def test_every_rule_with_its_bounds_and_result(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, 'rules.ini')
            write_rules(path, [
                {'_attName': 'wide', '_catName': 'shape', '_cmbA': 3, '_aw': 16, '_ah': 9},
                {'_attName': 'four-three', '_bEnable': 0, '_hint': '0'},
                {'_attName': 'tall', '_type': 1, '_cmbB1': 2, '_bw2': 1, '_bh2': 1},
            ])
            status, out, err = run('explain', path, '1440x1080')
        self.assertEqual(out, '\n'.join([
            'image 1440x1080: 1440x1080, ratio 1.33333',
            'rule 0 "wide" [shape], enabled',
            '  condition: 横幅：高さ ≧ 16：9、[※比較誤差：0.010000]',
            '  ratio >= 1.76778 (16:9 = 1.77778 minus tolerance 0.01): fails',
            '  result: no match',
            'rule 1 "four-three", disabled',
            '  condition: 横幅：高さ ＝ 4：3',
            '  ratio >= 1.33333 (4:3 = 1.33333 minus tolerance 0): holds',
            '  ratio <= 1.33333 (4:3 = 1.33333 plus tolerance 0): holds',
            '  result: no match (disabled; its test holds)',
            'rule 2 "tall", enabled',
            '  condition: 4：3  横幅：高さ ≦ 1：1、[※比較誤差：0.010000]',
            '  no lower bound (operator code 2 sets none)',
            '  ratio <= 1.01 (1:1 = 1 plus tolerance 0.01): fails',
            '  result: no match',
            'attributes: none',
        ]) + '\n')
        self.assertEqual((status, err), (0, ''))

    def test_reads_the_size_from_the_file(self):
        status, out, _ = run('explain', 'examples/rules.ini', 'examples/images/near-16x9.bmp')
        self.assertTrue(out.startswith('image examples/images/near-16x9.bmp: 57x32, ratio 1.78125\n'))
        self.assertTrue(out.endswith('attributes: "横長" [形状\\向き], "16:9" [形状\\縦横比]\n'))
        self.assertEqual(status, 0)

    def test_an_unreadable_image_fails(self):
        self.assertEqual(run('explain', 'examples/rules.ini', 'examples/rules.ini'),
                         (1, '', 'quenlow: examples/rules.ini: not an image of a supported format, '
                                 'or its header is cut short or damaged\n'))


class Show(unittest.TestCase):
    def test_rules_as_the_rule_list_shows_them(self):
        status, out, err = run('show', 'examples/rules.ini')
        self.assertEqual(out.splitlines()[:3] + out.splitlines()[-1:], [
            '#  on   attribute     category     condition',
            '0  [x]  横長          形状\\向き    横幅：高さ ＞ 1：1',
            '1  [x]  縦長          形状\\向き    横幅：高さ ＜ 1：1',
            '8  [ ]  21:9          形状\\縦横比  横幅：高さ ＝ 21：9、[※比較誤差：0.010000]',
        ])
        self.assertEqual((status, err), (0, ''))


# The example rules typed as commands, as the README shows them.
EXAMPLE_COMMANDS = [
    ['add', '横長', '> 1:1', '--category', '形状\\向き', '--tolerance', '0'],
    ['add', '縦長', '< 1:1', '--category', '形状\\向き', '--tolerance', '0'],
    ['add', '正方形', '= 1:1', '--category', '形状\\向き'],
    ['add', '4:3', '= 4:3', '--category', '形状\\縦横比'],
    ['add', '3:2', '= 3:2', '--category', '形状\\縦横比'],
    ['add', '16:9', '= 16:9', '--category', '形状\\縦横比'],
    ['add', 'パノラマ', '>= 2:1', '--category', '形状\\縦横比'],
    ['add', '縦位置の写真', '2:3 <= r <= 3:4', '--category', '形状\\縦横比'],
    ['add', '21:9', '= 21:9', '--category', '形状\\縦横比', '--off'],
]


class RuleCommands(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.rules = os.path.join(self.tmp, 'rules.ini')
        with open(os.path.join(REPO, 'examples/rules.ini'), 'rb') as f:
            self.examples = f.read()

    def read(self):
        with open(self.rules, 'rb') as f:
            return f.read()

    def test_commands_make_the_example_file(self):
        self.assertEqual(run('new', self.rules), (0, '#  on   attribute  category  condition\n', ''))
        for command in EXAMPLE_COMMANDS:
            status, _, err = run(command[0], self.rules, *command[1:])
            self.assertEqual((status, err), (0, ''), command)
        self.assertEqual(self.read(), self.examples)
        self.assertEqual(run('new', '--examples', '--force', self.rules)[0], 0)
        self.assertEqual(self.read(), self.examples)

    def test_prints_the_rule_and_what_check_finds(self):
        run('new', '--examples', self.rules)
        status, out, err = run('add', '--at', '1', self.rules, 'never', '3:4 < r < 2:3')
        self.assertEqual(out.splitlines(), [
            '#  on   attribute  category  condition',
            '1  [x]  never                3：4 ＜ 横幅：高さ ＜ 2：3、[※比較誤差：0.010000]',
            'rule 1 "never": never matches: no image ratio is > 0.74 and < 0.6766666666666666',
        ])
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(run('check', self.rules)[1].splitlines()[-1], '1 of 10 rules reported')

    def test_refusals_exit_with_2_and_write_nothing(self):
        run('new', '--examples', self.rules)
        cases = [
            (['add', self.rules, 'Café', '= 1:1'], 'the character "é" (U+00E9) cannot be written in code page 932'),
            (['add', '--codepage', '1252', self.rules, 'x', '= 1:1', '--category', '形状'],
             'the character "形" (U+5F62) cannot be written in code page 1252'),
            (['add', self.rules, 'x', '2:3 <= r => 3:4'], "column 10: a range takes < or <= on each side"),
            (['add', self.rules, ' \u3000', '= 1:1'], 'the attribute name is empty or only blanks'),
            (['add', self.rules, 'two\nlines', '= 1:1'],
             'the attribute name holds a line break (U+000A), which ends a value in the rule file'),
            (['set', self.rules, '0', '--category', 'a\rb'],
             'the category holds a line break (U+000D), which ends a value in the rule file'),
            (['set', self.rules, '9', '--tolerance', '0'], 'there is no position 9: it holds 9 rules, 0 to 8'),
            (['remove', self.rules, '3', '9'], 'there is no position 9'),
            (['move', self.rules, '0', '9'], 'there is no position 9'),
            (['add', '--at', '10', self.rules, 'x', '= 1:1'], 'there is no position 10'),
            (['new', self.rules], 'the file exists; quenlow new --force replaces it'),
            (['add', os.path.join(self.tmp, 'missing.ini'), 'x', '= 1:1'],
             'cannot read the rule file: No such file or directory'),
            (['enable', self.tmp, '0'], 'cannot read the rule file: is a folder'),
        ]
        for args, message in cases:
            status, out, err = run(*args)
            self.assertEqual((status, out), (2, ''), args)
            self.assertIn(message, err.splitlines()[0], args)
            self.assertEqual(self.read(), self.examples, args)
            self.assertEqual(os.listdir(self.tmp), ['rules.ini'], args)

    def test_show_json_gives_fields_description_and_bounds(self):
        status, out, err = run('show', '--format', 'json', 'examples/rules.ini')
        rules = json.loads(out)
        self.assertEqual((status, err, len(rules), len(out.splitlines())), (0, '', 9, 11))
        self.assertEqual(rules[7], {
            'index': 7, '_bEnable': True, '_attName': '縦位置の写真', '_catName': '形状\\縦横比', '_type': 1,
            '_aw': 4, '_ah': 3, '_bw1': 2, '_bh1': 3, '_bw2': 3, '_bh2': 4, '_cmbA': 2, '_cmbB1': 1, '_cmbB2': 1,
            '_hint': 0.01, 'description': '2：3 ≦ 横幅：高さ ≦ 3：4、[※比較誤差：0.010000]',
            'bounds': {'lower': {'ratio': '2:3', 'value': 2 / 3 - 0.01, 'included': True},
                       'upper': {'ratio': '3:4', 'value': 3 / 4 + 0.01, 'included': True}}})
        self.assertEqual(rules[0]['bounds'], {'lower': {'ratio': '1:1', 'value': 1, 'included': False}, 'upper': None})
        self.assertEqual(rules[8]['_bEnable'], False)


class CodePages(unittest.TestCase):
    def test_texts_convert_from_the_named_code_page_and_bad_bytes_show_escaped(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, 'rules.ini')
            write_rules(path, [{'_attName': b'Caf\xe9', '_catName': b'\x89\xa1\x82 x', '_cmbA': 3}])
            cases = [
                ([], ['Caf\\xE9', '横\\x82 x']),
                (['--codepage', '1252'], ['Café', '\u2030¡‚ x']),
            ]
            for options, (name, category) in cases:
                status, out, _ = run('tag', '--format', 'json', *options, path, '4x3')
                self.assertEqual(json.loads(out)[0]['attributes'], [{'name': name, 'category': category}], options)
                self.assertEqual(status, 0)

    def test_unknown_code_page(self):
        status, out, err = run('show', '--codepage', '4', 'examples/rules.ini')
        self.assertEqual((status, out), (2, ''))
        self.assertIn('code page 4', err)


if __name__ == '__main__':
    TOOL, examples = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    REPO = os.path.dirname(examples)
    unittest.main(argv=sys.argv[:1], verbosity=1)
