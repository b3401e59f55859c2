#!/usr/bin/env python3
"""Splits an evaluation set into the pages rules and models are tuned on and
the held-out pages they are checked on.

A truth.tsv row is file, class or package, group, title, authors, year,
journal, DOI, then family (the layout: class and author-block style) and
split ("tune" or "held-out"). Readers that know only the first eight
columns read such a file as before.

About a third of each family is held out: its papers ordered by a hash of
their file name, the first third of them. The hash does not depend on the
order or the machine, so a paper keeps its part as long as its family keeps
its papers.

Usage: split.py TRUTH_TSV   (fills in family, where missing from the group,
                             and split; rewrites the file)
"""

import collections
import hashlib
import sys

FAMILY, SPLIT = 8, 9
HELD_OUT, TUNE = 'held-out', 'tune'


def held_out_names(rows):
    """rows: (file, family); the files held out."""
    by_family = collections.defaultdict(list)
    for name, family in rows:
        by_family[family].append(name)
    held = set()
    for names in by_family.values():
        ordered = sorted(names, key=lambda n: hashlib.sha256(n.encode('utf-8')).hexdigest())
        held.update(ordered[:round(len(ordered) / 3)])
    return held


def with_split(rows):
    """rows: truth rows of at least eight fields; returns them with family
    and split filled in."""
    rows = [list(row[:8]) + [''] * (8 - len(row)) + list(row[8:9]) for row in rows]
    for row in rows:
        if len(row) <= FAMILY or not row[FAMILY]:
            row[FAMILY:] = [row[2]]
    held = held_out_names([(row[0], row[FAMILY]) for row in rows])
    return [row[:FAMILY + 1] + [HELD_OUT if row[0] in held else TUNE] for row in rows]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    comments, rows = [], []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            (comments if line.startswith('#') or not line else rows).append(
                line if line.startswith('#') or not line else line.split('\t'))
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        for comment in comments:
            if comment:
                f.write(comment + '\n')
        for row in with_split(rows):
            f.write('\t'.join(row) + '\n')


if __name__ == '__main__':
    main()
