#!/usr/bin/env python3
"""Turns the evaluation bench's JSON output into a Markdown table: a row per
split and per family within a split, a column per field.

    CORVANTA_EVALUATION_SET=build/extraction-eval build/bin/corvanta_bench \\
        --benchmark_filter=BM_PdfImportEvaluationSet --benchmark_format=json > set.json
    family-table.py set.json [more.json ...]

A share is the papers right among those whose page prints the field (their
number in brackets); "none printed, given" counts the papers that print no
year, journal or DOI of their own and were given one.
"""

import json
import os
import sys

COLUMNS = '| set | family | split | papers | title exact | surnames P / R | year | journal exact | DOI | none printed, given: year / journal / DOI |'


def percent(value):
    return f'{100 * value:.0f}%'


def row(name, family, split, c, prefix):
    def get(key):
        return c.get(prefix + key, 0)
    printed = lambda field, count: (f"{percent(get(field))} ({int(get(count))})"
                                    if get(count) else '')
    return (f"| {name} | {family} | {split} | {int(get('papers'))} | {percent(get('title_exact'))} "
            f"| {100 * get('surname_precision'):.1f} / {100 * get('surname_recall'):.1f}% "
            f"| {printed('year', 'years_printed')} | {printed('journal_exact', 'journals_printed')} "
            f"| {printed('doi', 'dois_printed')} "
            f"| {int(get('year_given_none_printed'))} / {int(get('journal_given_none_printed'))} / "
            f"{int(get('doi_given_none_printed'))} |")


def table(path):
    with open(path, encoding='utf-8') as f:
        counters = json.load(f)['benchmarks'][0]
    name = os.path.splitext(os.path.basename(path))[0]
    lines = []
    for split in ('tune', 'held-out'):
        if split + '_papers' in counters:
            lines.append(row(name, '(all)', split, counters, split + '_'))
    families = sorted({key[len('family_'):-len('_papers')] for key in counters
                       if key.startswith('family_') and key.endswith('_papers')})
    for key in families:
        family, split = key.rsplit('_', 1)
        lines.append(row(name, family, split, counters, f'family_{key}_'))
    return lines


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    print(COLUMNS)
    print('|' + ' --- |' * COLUMNS.count(' |'))
    for path in sys.argv[1:]:
        for line in table(path):
            print(line)


if __name__ == '__main__':
    main()
