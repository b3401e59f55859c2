#!/usr/bin/env python3
"""Writes the packages.tsv that sits beside a set's truth.tsv: the Debian
packages its pages come from, with their exact versions, their licences and
how many of the set's papers each gave.

The licence is read from the package's usr/share/doc/PKG/copyright under a
root (/ for installed packages, the unpacked tree for downloaded ones): in a
machine-readable (DEP-5) file the License of the "Files: *" paragraph, or
else its first License field; any other file is only pointed at, since a
licence guessed from free text could be wrong.

Usage: package_table.py OUT_TSV ROOT < rows of package, version, papers
"""

import os
import re
import sys

HEADER = '# package\tversion\tlicence\tpapers\n'


def paragraphs(text):
    """The DEP-5 paragraphs as dicts of field to its first line."""
    result = []
    for block in re.split(r'\n[ \t]*\n', text):
        fields = {}
        for line in block.split('\n'):
            match = re.match(r'([A-Za-z][A-Za-z0-9-]*):(.*)$', line)
            if match:
                fields[match.group(1).lower()] = match.group(2).strip()
        if fields:
            result.append(fields)
    return result


def licence(root, package):
    pointer = f'see /usr/share/doc/{package}/copyright'
    path = os.path.join(root, 'usr/share/doc', package, 'copyright')
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read().replace('\r\n', '\n')
    except OSError:
        return pointer
    found = paragraphs(text)
    if not found or not re.search(r'copyright-format|dep5', found[0].get('format', '')):
        return pointer
    for fields in found:
        if fields.get('files', '').split() == ['*'] and fields.get('license'):
            return fields['license']
    for fields in found:
        if fields.get('license'):
            return fields['license']
    return pointer


def write(path, root, rows):
    """rows: (package, version, papers); written sorted by package."""
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(HEADER)
        for package, version, papers in sorted(rows):
            f.write(f'{package}\t{version}\t{licence(root, package)}\t{papers}\n')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = []
    for line in sys.stdin:
        fields = line.rstrip('\n').split('\t')
        if len(fields) == 3 and fields[0]:
            rows.append((fields[0], fields[1], int(fields[2])))
    write(sys.argv[1], sys.argv[2], rows)


if __name__ == '__main__':
    main()
