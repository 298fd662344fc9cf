#!/usr/bin/env python3
"""Fails when a window text has no finished English, when a translation loses a %-placeholder of
its source, or when a Chinese literal in the window's sources bypasses translation.

Usage: check_translations.py LUPDATE SOURCES_LIST TS_FILE...
The .ts files are updated in a scratch copy; the committed ones are left as they are."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CHINESE = re.compile('[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef\u2026]')
PLACEHOLDER = re.compile(r'%(\d+)')


def literals(text):
    """String literals of C++ text outside comments; literals that only whitespace separates are
    joined, as the compiler and lupdate join them."""
    found, pending, i = [], None, 0
    while i < len(text):
        c = text[i]
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = len(text) if i < 0 else i
            continue
        if text.startswith('/*', i):
            i = text.find('*/', i + 2)
            i = len(text) if i < 0 else i + 2
            continue
        if c == "'":
            end = i + 1
            while end < len(text) and text[end] != "'":
                end += 2 if text[end] == '\\' else 1
            i = end + 1
            continue
        if c == '"':
            end, value = i + 1, []
            while end < len(text) and text[end] != '"':
                if text[end] == '\\' and end + 1 < len(text):
                    value.append({'n': '\n', 't': '\t'}.get(text[end + 1], text[end + 1]))
                    end += 2
                else:
                    value.append(text[end])
                    end += 1
            pending = (pending or '') + ''.join(value)
            i = end + 1
            continue
        if not c.isspace() and pending is not None:
            found.append(pending)
            pending = None
        i += 1
    if pending is not None:
        found.append(pending)
    return found


def main():
    lupdate, sources_list = sys.argv[1], sys.argv[2]
    problems = []
    sources = set()
    with tempfile.TemporaryDirectory() as scratch:
        for ts in sys.argv[3:]:
            copy = os.path.join(scratch, os.path.basename(ts))
            shutil.copyfile(ts, copy)
            run = subprocess.run([lupdate, '@' + sources_list, '-ts', copy, '-no-obsolete',
                                  '-locations', 'none'], capture_output=True, text=True,
                                 check=False, timeout=120)
            output = run.stdout + run.stderr
            if run.returncode != 0 or 'warning' in output.lower():
                problems.append(f'lupdate on {ts}:\n{output}')
            for context in ET.parse(copy).getroot().iter('context'):
                name = context.findtext('name')
                for message in context.iter('message'):
                    source = message.findtext('source') or ''
                    sources.add(source)
                    translation = message.find('translation')
                    text = translation.text or '' if translation is not None else ''
                    where = f'{os.path.basename(ts)} [{name}] {source!r}'
                    if translation is None or translation.get('type') == 'unfinished' or not text:
                        problems.append(f'{where}: no finished translation')
                    elif sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
                        problems.append(f'{where}: {text!r} has other placeholders')
    with open(sources_list, encoding='utf-8') as listing:
        files = [line.strip() for line in listing if line.strip()]
    for path in files:
        with open(path, encoding='utf-8') as source_file:
            for literal in literals(source_file.read()):
                if CHINESE.search(literal) and literal not in sources:
                    problems.append(f'{path}: {literal!r} is shown untranslated')
    for problem in problems:
        print(problem)
    if problems:
        print('\nAdd the text with tr(), then: cmake --build build --target update_translations,'
              ' and fill its English in the .ts file (see README).')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
