#!/usr/bin/env python3
"""Runs quenlow stats on generated images and checks its counts, its JSON
field by field, its text width and its SVG picture, each against values
worked out here from the sizes and the rules.

usage: stats_test.py QUENLOW EXAMPLES_DIR
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest
import xml.etree.ElementTree as ET

import end_to_end_test as e2e
from end_to_end_test import run, write_rules

SVG = '{http://www.w3.org/2000/svg}'

# Two categories; two rules of one of them overlap between 1.4 and 1.4333, and
# a second "4:3" rule gives the same name as the first, which is no overlap.
RULES = [
    {'_attName': 'landscape', '_catName': 'shape', '_cmbA': 4, '_aw': 1, '_ah': 1, '_hint': 0},
    {'_attName': '縦長 <&>', '_catName': 'shape', '_cmbA': 0, '_aw': 1, '_ah': 1, '_hint': 0},
    {'_attName': '4:3', '_catName': 'ratio', '_cmbA': 2, '_aw': 4, '_ah': 3, '_hint': 0.1},
    {'_attName': '3:2', '_catName': 'ratio', '_cmbA': 2, '_aw': 3, '_ah': 2, '_hint': 0.1},
    {'_attName': '4:3', '_catName': 'ratio', '_cmbA': 2, '_aw': 4, '_ah': 3, '_hint': 0.01},
    {'_attName': 'off', '_catName': 'ratio', '_bEnable': 0, '_cmbA': 3, '_aw': 1, '_ah': 1},
]
# Each rule's passing ratios as (low, low included, high, high included).
RANGES = [(1, False, math.inf, False), (-math.inf, False, 1, False),
          (4 / 3 - 0.1, True, 4 / 3 + 0.1, True), (1.5 - 0.1, True, 1.5 + 0.1, True),
          (4 / 3 - 0.01, True, 4 / 3 + 0.01, True), (1 - 0.01, True, math.inf, False)]
ENABLED = [0, 1, 2, 3, 4]

# File name -> size; then sizes given as operands.
FILES = {'a-4x3.pgm': (40, 30), 'b.pgm': (71, 50), 'c.pgm': (143, 100), 'd.pgm': (141, 100),
         'e.pgm': (286, 200), 'f-square.pgm': (30, 30), 'g-3x2.pgm': (30, 20), 'h-tall.pgm': (20, 40)}
OPERANDS = ['1x1', '0x0']


def passes(rule, w, h):
    """The rule's test from its range, as the module defines it."""
    if h == 0:  # 0x0 fails every rule here; n/0 is infinite
        return w > 0 and RANGES[rule][2] == math.inf
    low, low_in, high, high_in = RANGES[rule]
    r = w / h
    return (r >= low if low_in else r > low) and (r <= high if high_in else r < high)


def reaches(rule, low, high):
    """Whether some ratio in [low, high) passes the rule."""
    lo, lo_in, hi, hi_in = RANGES[rule]
    start, end = max(lo, low), min(hi, high)
    return start < end or (start == end and (lo < low or lo_in) and hi < high and hi_in)


def pgm(path, w, h):
    with open(path, 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (w, h) + bytes(w * h))


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in text)


class Stats(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.rules = os.path.join(self.tmp, 'rules.ini')
        write_rules(self.rules, RULES)
        os.makedirs(os.path.join(self.tmp, 'lib'))
        for name, (w, h) in FILES.items():
            pgm(os.path.join(self.tmp, 'lib', name), w, h)
        self.images = [('lib/' + name, w, h) for name, (w, h) in sorted(FILES.items())]
        self.images += [(s, *map(int, s.split('x'))) for s in OPERANDS]

    def stats(self, *args):
        return run('stats', *args, cwd=self.tmp)

    def test_json_field_by_field(self):
        status, out, err = self.stats('--format', 'json', self.rules, 'lib', *OPERANDS)
        self.assertEqual((status, err), (0, ''))
        got = json.loads(out)
        self.assertEqual((got['images'], got['unreadable'], got['without_ratio']), (10, 0, 1))

        matched = [[i for i in ENABLED if passes(i, w, h)] for _, w, h in self.images]
        for i, rule in enumerate(RULES):
            g = got['rules'][i]
            self.assertEqual((g['name'], g['category'], g['enabled']),
                             (rule['_attName'], rule['_catName'], bool(rule.get('_bEnable', 1))))
            self.assertEqual(g['matches'], sum(i in m for m in matched), i)
            want = dict(zip(['low', 'low_included', 'high', 'high_included'], RANGES[i]))
            want = {k: (None if isinstance(v, float) and math.isinf(v) else v) for k, v in want.items()}
            self.assertEqual(g['range'], want, i)
        self.assertEqual([r['matches'] for r in got['rules']], [6, 1, 5, 5, 1, 0])

        overlaps = [('lib/b.pgm', ['4:3', '3:2']), ('lib/c.pgm', ['4:3', '3:2']), ('lib/d.pgm', ['4:3', '3:2'])]
        self.assertEqual(got['categories'], [
            {'category': 'shape', 'overlapping': 0, 'none': 3, 'examples': []},
            {'category': 'ratio', 'overlapping': 4, 'none': 4,
             'examples': [{'image': i, 'attributes': a} for i, a in overlaps]},
        ])
        self.assertEqual(got['unmatched'], {'count': 3, 'images': ['lib/f-square.pgm', '1x1', '0x0']})
        self.assertEqual(got['common_ratios'], [
            {'ratio': 1, 'fraction': '1:1', 'images': 2},
            {'ratio': 1.43, 'fraction': '10:7', 'images': 2},
            {'ratio': 0.5, 'fraction': '1:2', 'images': 1},
            {'ratio': 1.33, 'fraction': '4:3', 'images': 1},
            {'ratio': 1.41, 'fraction': '7:5', 'images': 1},
            {'ratio': 1.42, 'fraction': '10:7', 'images': 1},
            {'ratio': 1.5, 'fraction': '3:2', 'images': 1},
        ])

        # Twelfths of an octave centred on 1:1, from the bin of 1:2 to that of 3:2.
        ratios = [w / h for _, w, h in self.images if w and h]
        bins = got['histogram']
        self.assertEqual(len(bins), 20)
        for k, b in zip(range(-12, 8), bins):
            low, high = 2 ** ((k - 0.5) / 12), 2 ** ((k + 0.5) / 12)
            self.assertAlmostEqual(b['low'], low, places=12)
            self.assertAlmostEqual(b['high'], high, places=12)
            self.assertEqual(b['images'], sum(low <= r < high for r in ratios), k)
            self.assertEqual(b['rules'], [i for i in ENABLED if reaches(i, low, high)], k)
        self.assertEqual([b['rules'] for b in bins[17:]], [[0, 2, 4], [0, 2, 3], [0, 3]])

    def test_unmatched_list_is_short_unless_all_are_asked_for(self):
        sizes = ['%dx%d' % (n, n) for n in range(1, 13)]
        for options, listed in (([], 10), (['--all-unmatched'], 12)):
            status, out, _ = self.stats('--format', 'json', *options, self.rules, *sizes)
            self.assertEqual(json.loads(out)['unmatched'], {'count': 12, 'images': sizes[:listed]}, options)
            status, out, _ = self.stats(*options, self.rules, *sizes)
            self.assertEqual('... and 2 more (--all-unmatched lists them)' in out, listed == 10, options)
            self.assertEqual(status, 0)

    def test_text_fits_80_columns(self):
        long_name = os.path.join('lib', 'とても長い名前の写真' * 6 + '.pgm')
        pgm(os.path.join(self.tmp, long_name), 10, 10)
        rules = os.path.join(self.tmp, 'long.ini')
        write_rules(rules, RULES + [dict(RULES[1], _attName='長い属性名' * 10)] * 20)
        status, out, err = self.stats(rules, 'lib', '1x1000', '1000x1')
        self.assertEqual((status, err), (0, ''))
        self.assertEqual(max(display_width(line) for line in out.splitlines()), 80)
        self.assertIn('images matching no rule: 2\n', out)
        self.assertIn('\n  lib/とても長い名前の写真', out)
        # A spread of 1:1000 to 1000:1 is shown in rows of 3/4 octave.
        self.assertIn('rows of 3/4 octave', out)

    def test_svg_bands_sit_at_their_ratios(self):
        svg = os.path.join(self.tmp, 'out', 'stats.svg')
        os.makedirs(os.path.dirname(svg))
        status, _, err = self.stats('--svg', svg, self.rules, 'lib', *OPERANDS)
        self.assertEqual((status, err), (0, ''))
        root = ET.parse(svg).getroot()
        # The axis from two of its ticks: x = origin + scale * log2(ratio).
        ticks = {float(t.get('data-ratio')): float(t.get('x1')) for t in root.iter(SVG + 'line')
                 if t.get('class') == 'tick'}
        origin, scale = ticks[1.0], ticks[1.0] - ticks[0.5]
        self.assertAlmostEqual(ticks[1.5], origin + scale * math.log2(1.5), delta=0.1)

        bands = {int(g.get('data-rule')): g for g in root.iter(SVG + 'g') if g.get('class') == 'band'}
        self.assertEqual(sorted(bands), ENABLED)
        for i in (2, 3, 4):
            rect = bands[i].find(SVG + 'rect')
            low, _, high, _ = RANGES[i]
            x, width = float(rect.get('x')), float(rect.get('width'))
            self.assertAlmostEqual(x, origin + scale * math.log2(low), delta=0.1, msg=i)
            self.assertAlmostEqual(x + width, origin + scale * math.log2(high), delta=0.15, msg=i)
        # An open side reaches the end of the axis.
        self.assertAlmostEqual(float(bands[0].find(SVG + 'rect').get('x')), origin, delta=0.1)
        self.assertEqual([bands[i].find(SVG + 'text').text for i in ENABLED],
                         [RULES[i]['_attName'] for i in ENABLED])

        # A bar for each bin that holds an image, as high as its count.
        counts = {}
        for _, w, h in self.images:
            if w and h:
                k = math.floor(math.log2(w / h) * 12 + 0.5)
                counts[k] = counts.get(k, 0) + 1
        bars = [b for b in root.iter(SVG + 'rect') if b.get('class') == 'bin']
        self.assertEqual([round((float(b.get('x')) - origin) / scale * 12 + 0.5) for b in bars], sorted(counts))
        unit = float(bars[0].get('height')) / counts[min(counts)]
        self.assertEqual([round(float(b.get('height')) / unit, 2) for b in bars], [counts[k] for k in sorted(counts)])

    def test_svg_to_standard_output_in_place_of_the_report(self):
        svg = os.path.join(self.tmp, 'stats.svg')
        self.assertEqual(self.stats('--svg', svg, self.rules, 'lib')[0], 0)
        status, out, err = self.stats('--svg', '-', self.rules, 'lib')
        with open(svg, encoding='utf-8') as f:
            self.assertEqual((status, out, err), (0, f.read(), ''))
        self.assertFalse(os.path.exists(os.path.join(self.tmp, '-')))
        ET.fromstring(out.encode())

    def test_videos_count_with_the_images_and_apart(self):
        # Made with ffmpeg: a landscape clip, and one whose matrix turns it upright.
        for name, options in [('clip.mp4', []), ('upright.mov', ['-metadata:s:v:0', 'rotate=270'])]:
            subprocess.run(['ffmpeg', '-nostdin', '-y', '-f', 'lavfi', '-i', 'testsrc=size=40x30:rate=10',
                            '-frames:v', '1', '-pix_fmt', 'yuv420p', os.path.join(self.tmp, name)],
                           capture_output=True, check=True)
            subprocess.run(['ffmpeg', '-nostdin', '-y', '-i', os.path.join(self.tmp, name), '-c', 'copy', *options,
                            os.path.join(self.tmp, 'lib', name)], capture_output=True, check=True)
        status, out, err = self.stats(self.rules, 'lib', *OPERANDS)
        self.assertEqual((status, err), (0, ''))
        self.assertTrue(out.startswith('10 images, 2 videos\n'), out)
        status, out, err = self.stats('--format', 'json', self.rules, 'lib', *OPERANDS)
        got = json.loads(out)
        self.assertEqual((got['images'], got['videos']), (12, 2))
        # Shown 40x30 and 30x40: one more for landscape and 4:3 each, one more for 縦長.
        self.assertEqual([r['matches'] for r in got['rules']], [7, 2, 6, 5, 2, 0])

    def test_errors(self):
        damaged = os.path.join(self.tmp, 'lib', 'damaged.png')
        with open(damaged, 'wb') as f:
            f.write(b'not a png')
        status, out, err = self.stats('--format', 'json', self.rules, 'lib')
        self.assertEqual((status, json.loads(out)['unreadable'], json.loads(out)['images']), (1, 1, 8))
        self.assertIn('quenlow: lib/damaged.png: not an image', err)

        cases = [
            (['--format', 'csv', self.rules, '1x1'], 'stats writes text or json'),
            (['--svg', self.tmp, self.rules, '1x1'], f'quenlow: {self.tmp}: cannot write the picture: '),
            ([os.path.join(self.tmp, 'missing.ini'), '1x1'], 'cannot read the rule file'),
            ([self.rules], 'stats needs a rule file and at least one image or folder'),
            (['--svg', '-', '--format', 'text', self.rules, '1x1'], '--svg - writes the picture to standard output'),
        ]
        for args, message in cases:
            status, out, err = self.stats(*args)
            self.assertEqual((status, out), (2, ''), args)
            self.assertIn(message, err, args)

    def test_help(self):
        status, out, err = self.stats('--help')
        self.assertTrue(out.startswith('usage: quenlow stats '))
        self.assertEqual((status, err), (0, ''))


if __name__ == '__main__':
    e2e.TOOL, examples = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    e2e.REPO = os.path.dirname(examples)
    unittest.main(argv=sys.argv[:1], verbosity=1)
