#!/usr/bin/env python3
"""Every command and option that quenlow's --help shows is in the manual page
and completed by bash, zsh and fish, as installed under a prefix: the help
texts of the installed program are parsed, man finds the page through the
prefix's share/man, and each shell completes lines such as "quenlow ta<TAB>"
with the completions it looks up there itself.

usage: help_coverage_test.py PREFIX   (PREFIX/bin/quenlow, PREFIX/share/...)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PREFIX = None
SECTIONS = ['NAME', 'SYNOPSIS', 'DESCRIPTION', 'COMMANDS', 'OPTIONS', 'EXIT STATUS', 'EXAMPLES', 'FILES',
            'SEE ALSO']
# An option as help texts write it: --long-name or -x, not a word with a
# hyphen inside such as "-removed" or "Ctrl-C"; a digit, as in -0, only where
# an option stands (in brackets or first on a line), not a number such as -4.
OPTION = re.compile(r'(?<![\w-])(--[a-z][a-z0-9-]*|-[A-Za-z]|(?<=\[)-[0-9]|(?<=^ )-[0-9]|(?<=^  )-[0-9])(?![\w-])',
                    re.M)
# An option with its values in a usage line: --format text|csv|json.
VALUES = re.compile(r'(--[a-z][a-z0-9-]*) ([\w.]+(?:\|[\w.]+)+)')


def quenlow_help(*command):
    return subprocess.run([os.path.join(PREFIX, 'bin', 'quenlow'), *command, '--help'], check=True,
                          capture_output=True, text=True).stdout


class Help:
    """The commands, options and option values that the help texts show."""

    def __init__(self):
        tool = quenlow_help()
        listing = tool.split('\ncommands:\n', 1)[1].split('\n\n', 1)[0]
        self.commands = re.findall(r'^  ([a-z]+) ', listing, re.M)
        # The tool's own options are those its list of options names, not the
        # commands' options that its text gives as examples.
        listed = '\n'.join(line for line in tool.split('\n') if re.match(r'  -', line))
        self.tool_options = sorted(set(OPTION.findall(listed)))
        self.options = {}
        self.values = {}
        for command in self.commands:
            # quenlow help --help is the tool's own help: help itself takes -h alone.
            text = quenlow_help(command) if command != 'help' else '  -h, --help'
            self.options[command] = sorted(set(OPTION.findall(text)))
            for option, values in VALUES.findall(text):
                self.values[(command, option)] = values.split('|')


def run_shell(argv, script, lines, env):
    """Each line's completions, as the shell's script prints them, one per
    line and a line of ASCII RS after each command line."""
    with tempfile.TemporaryDirectory() as empty:  # no files to offer
        result = subprocess.run(argv + [script], input=''.join(line + '\n' for line in lines), cwd=empty,
                                env=env, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f'{argv[0]} failed: {result.stderr}')
    replies = result.stdout.split('\x1e\n')[:-1]
    if len(replies) != len(lines):
        raise AssertionError(f'{argv[0]} answered {len(replies)} of {len(lines)} lines: {result.stdout!r}')
    return {line: set(reply.split('\n')) - {''} for line, reply in zip(lines, replies)}


# bash-completion finds the completion under XDG_DATA_DIRS, as it finds a
# package's; the function that the file registers is called as bash calls it.
BASH = r'''
source /usr/share/bash-completion/bash_completion
__load_completion quenlow || { echo "bash-completion finds no completion for quenlow" >&2; exit 1; }
function=$(complete -p quenlow | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
while IFS= read -r line; do
  read -ra COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_LINE=$line COMP_POINT=${#line} COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMPREPLY=()
  "$function" quenlow "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" $'\x1e'
done
'''

# An interactive zsh on a pseudo-terminal, compinit finding _quenlow in the
# prefix's folders; compadd prints the matches that the completion adds, and a
# key of our own completes the line, marks the end and empties the line. Each
# line is typed once the one before it is done: zsh does not complete while
# keys are waiting.
ZSH = r'''
zmodload zsh/zpty || exit 1
zpty z zsh -f -i || exit 1
zpty -w z "PS1=''; fpath=($PREFIX/share/zsh/vendor-completions $PREFIX/share/zsh/site-functions \$fpath)"
zpty -w z 'autoload -U compinit && compinit -u -D'
zpty -w z 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits; builtin compadd -A hits "$@"; print -rn -- "<<"${^hits}">>"
}'
zpty -w z '_capture() { zle complete-word; print -rn -- "__E""ND__"; BUFFER=; }; zle -N _capture; bindkey "^T" _capture'
zpty -w z "print -r -- __DO''NE__"
zpty -r -m z out '*__DONE__*'
while IFS= read -r line; do
  zpty -n -w z "$line"$'\x14'
  zpty -r -m z out '*__END__*'
  for hit in ${(M)${(s:>>:)out}:#*<<*}; do print -r -- ${hit##*<<}; done
  print $'\x1e'
done
'''

# fish loads the completion of a command that it finds on PATH from the
# vendor_completions.d folders under XDG_DATA_DIRS.
FISH = r'''
while read -l --delimiter \n line
  complete -C "$line" | string replace -r '\t.*' ''
  echo \x1e
end
'''


class HelpCoverageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.help = Help()
        cls.home = tempfile.TemporaryDirectory()
        env = dict(os.environ, HOME=cls.home.name, XDG_DATA_DIRS=os.path.join(PREFIX, 'share'),
                   XDG_CONFIG_HOME=os.path.join(cls.home.name, 'config'), PREFIX=PREFIX,
                   PATH=os.path.join(PREFIX, 'bin') + os.pathsep + os.environ['PATH'])
        env.pop('BASH_COMPLETION_USER_DIR', None)
        cls.env = env

        lines = ['quenlow ', 'quenlow ta', 'quenlow -']
        for command in cls.help.commands:
            lines.append(f'quenlow {command} -')
        for command, option in cls.help.values:
            lines.append(f'quenlow {command} {option} ')
        cls.lines = lines
        cls.replies = {shell: run_shell(argv, script, lines, env)
                       for shell, argv, script in [('bash', ['bash', '--norc', '--noprofile', '-c'], BASH),
                                                   ('zsh', ['zsh', '-f', '-c'], ZSH),
                                                   ('fish', ['fish', '-c'], FISH)]}

    @classmethod
    def tearDownClass(cls):
        cls.home.cleanup()

    def test_help_is_parsed(self):
        # Guards the parsing itself: a help text changed out of its form
        # would otherwise leave nothing to check.
        self.assertIn('tag', self.help.commands)
        self.assertIn('--format', self.help.options['tag'])
        self.assertEqual(self.help.values[('tag', '--format')], ['text', 'csv', 'json'])

    def page_sections(self):
        """The lines of each section of the page as man shows it."""
        found = subprocess.run(['man', '-w', 'quenlow'], env=dict(self.env, MANPATH=os.path.join(PREFIX, 'share/man')),
                               capture_output=True, text=True)
        self.assertEqual(found.returncode, 0, f'man finds no page under {PREFIX}/share/man: {found.stderr}')
        page = found.stdout.strip()
        self.assertTrue(page.startswith(PREFIX), page)
        shown = subprocess.run(['man', '--warnings', '-l', page], capture_output=True, text=True,
                               env=dict(self.env, LC_ALL='C.UTF-8', MANWIDTH='200', MAN_KEEP_FORMATTING=''))
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stderr, '', 'man warns about the page')
        text = shown.stdout.replace('\u2010', '-').replace('\u2212', '-')

        sections = {}
        name = None
        for line in text.split('\n'):
            if re.match(r'[A-Z][A-Z ]+$', line):
                name = line
                sections[name] = []
            elif name:
                sections[name].append(line)
        return sections

    def test_manual_page(self):
        sections = self.page_sections()
        self.assertEqual([s for s in SECTIONS if s not in sections], [], 'sections missing from the page')

        def heads(section):
            # The items' heads in a section, at the first indentation.
            # The heads at the first indentation, each led by one space, as OPTION finds a -0 there.
            return '\n'.join(' ' + line.strip() for line in sections[section] if re.match(r' {5}\S', line))

        listed = set(re.findall(r'[a-z]+', heads('COMMANDS')))
        self.assertEqual([c for c in self.help.commands if c not in listed], [],
                         'commands missing from the page\'s COMMANDS')
        options = heads('OPTIONS')
        wanted = set(self.help.tool_options).union(*self.help.options.values())
        self.assertEqual(sorted(wanted - set(OPTION.findall(options))), [],
                         'options missing from the page\'s OPTIONS')
        for (command, option), values in self.help.values.items():
            head = re.search(rf'^ +{option}\b.*$', options, re.M).group(0)
            self.assertEqual([v for v in values if not re.search(rf'(?<![\w.]){re.escape(v)}(?![\w.])', head)], [],
                             f'values of {option} ({command}) missing from the page')

    def test_the_pages_examples_do_what_they_say(self):
        # Every command of EXAMPLES in a home of its own, with the installed
        # examples copied (the page's commands write beside them) and a copy of
        # their images for ~/Pictures.
        commands = [line.strip()[2:] for line in self.page_sections()['EXAMPLES'] if line.strip().startswith('$ ')]
        examples = os.path.join(PREFIX, 'share/doc/quenlow/examples')
        with tempfile.TemporaryDirectory() as home:
            shutil.copytree(examples, os.path.join(home, 'examples'))
            shutil.copytree(os.path.join(examples, 'images'), os.path.join(home, 'Pictures'))
            script = '\n'.join(commands).replace('cd /usr/share/doc/quenlow/examples', 'cd ~/examples')
            done = subprocess.run(['bash', '-e', '-c', script], env=dict(self.env, HOME=home), cwd=home,
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            # A rule set of one's own: the examples' rules, and the rule added, switched off.
            shown = subprocess.run(['quenlow', 'show', '--format', 'json', 'my-rules.ini'], env=self.env,
                                   cwd=os.path.join(home, 'examples'), capture_output=True, text=True, check=True)
            rules = [(r['_attName'], r['_catName'], r['_bEnable']) for r in json.loads(shown.stdout)]
            self.assertEqual(rules[-1], ('パノラマ', '形状\\向き', False))
            self.assertEqual([enabled for _, _, enabled in rules[:-1]], [True] * 8 + [False])

    def check_completions(self, shell):
        replies = self.replies[shell]
        self.assertEqual(sorted(set(self.help.commands) - replies['quenlow ']), [],
                         f'{shell}: commands not offered after "quenlow "')
        self.assertEqual(replies['quenlow ta'], {'tag'}, f'{shell}: "quenlow ta" is not completed to tag')
        self.assertEqual(sorted(set(self.help.tool_options) - replies['quenlow -']), [],
                         f'{shell}: options of the tool not offered')
        for command in self.help.commands:
            offered = replies[f'quenlow {command} -']
            self.assertEqual(sorted(set(self.help.options[command]) - offered), [],
                             f'{shell}: options of {command} not offered')
            # Nor one that the command refuses; -h and --help every command takes.
            self.assertEqual(sorted(offered - set(self.help.options[command]) - {'-h', '--help'}), [],
                             f'{shell}: options offered that {command} does not take')
        for (command, option), values in self.help.values.items():
            self.assertEqual(replies[f'quenlow {command} {option} '], set(values),
                             f'{shell}: values of {command} {option}')

    def test_bash(self):
        self.check_completions('bash')

    def test_zsh(self):
        self.check_completions('zsh')

    def test_fish(self):
        self.check_completions('fish')


if __name__ == '__main__':
    PREFIX = os.path.abspath(sys.argv.pop(1))
    unittest.main()
