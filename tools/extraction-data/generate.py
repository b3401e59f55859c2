#!/usr/bin/env python3
"""Writes the extraction data committed under resources/.

Word lists, the journals database and the journals list come from Debian
packages (wbritish, iso-codes, the CSL styles: journal names and ISSNs of the
dependent and independent styles, CC BY-SA 3.0) and the short lists under
sources/; the reference models from synthetic records and the example
bibliographies of Debian's TeX packages, formatted by the project's
citeproc-js (reference_models.py); the title and author classifiers from
first pages typeset with pdfLaTeX and the real layouts (classifiers.py).
Every output is written in a fixed order with fixed seeds, so a second run
gives the same bytes; the manifest records what went in (under
trainingPages, the packages each real-layout set's pages come from, with
version, licence and pages) and the SHA-256 of what came out.
"""

import csv
import hashlib
import io
import json
import os
import random
import re
import sqlite3
import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOURCES = os.path.join(HERE, 'sources')
RESOURCES = os.path.join(ROOT, 'resources')
WORD_LISTS = os.path.join(RESOURCES, 'word-lists')
MANIFEST = os.path.join(RESOURCES, 'extraction-data-manifest.json')

DICTIONARY = '/usr/share/dict/british-english'
ISO_COUNTRIES = '/usr/share/iso-codes/json/iso_3166-1.json'
CSL_STYLES = '/usr/share/citation-style-language/styles'
CSL_DEPENDENT = CSL_STYLES + '/dependent'
CSL_NS = '{http://purl.org/net/xbiblio/csl}'

PACKAGES = ['wbritish', 'iso-codes', 'citation-style-language-styles',
            'citation-style-language-locales', 'nodejs']
SEED = 138

# The word lists the classifier reads, and where their entries come from.
COPIED_LISTS = ['van-names.txt', 'first-names.txt', 'surnames.txt', 'chinese-surnames.txt',
                'person-titles.txt', 'person-titles-after.txt', 'months.txt', 'hint-email.txt',
                'hint-institution.txt', 'hint-keywords.txt', 'hint-publication.txt']


def read_lines(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n') for line in f if line.strip() and not line.startswith('#')]


def write_list(path, entries):
    # One entry a line, LF only, no blank or trailing white space, no repeats.
    seen = set()
    kept = []
    for entry in entries:
        entry = unicodedata.normalize('NFC', entry.strip())
        if entry and entry not in seen and not entry.startswith('#'):
            seen.add(entry)
            kept.append(entry)
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(''.join(entry + '\n' for entry in kept))
    return len(kept)


def is_single_token(text):
    # The classifier matches a list entry against one token: letters only.
    return bool(text) and all(c.isalpha() for c in text)


def countries():
    with open(ISO_COUNTRIES, encoding='utf-8') as f:
        entries = json.load(f)['3166-1']
    names = []
    for entry in entries:
        for key in ('name', 'common_name'):
            if key in entry:
                names.append(entry[key])
    return names


def make_word_lists(counts):
    os.makedirs(WORD_LISTS, exist_ok=True)
    for name in COPIED_LISTS:
        # A full stop is a token of its own: "Dr." could never match.
        entries = [e for e in read_lines(os.path.join(SOURCES, name)) if '.' not in e]
        counts['word-lists/' + name] = write_list(os.path.join(WORD_LISTS, name), entries)
    counts['word-lists/country-names.txt'] = write_list(
        os.path.join(WORD_LISTS, 'country-names.txt'),
        sorted(name for name in countries() if is_single_token(name)))
    counts['word-lists/british-english.txt'] = write_list(
        os.path.join(WORD_LISTS, 'british-english.txt'),
        [word for word in read_lines(DICTIONARY) if is_single_token(word)])


def field_name(field):
    return ' '.join(part.capitalize() for part in field.split('_'))


def style_journal(path, variants):
    """(title, issn, short, discipline, sub-discipline) of a style, or None.

    With variants, a title naming the style's language or variant after the
    journal ("Der Schmerz (Deutsch)") gives the journal's name; only a style
    with an ISSN names a journal then, as the independent styles without one
    are house styles ("American Sociological Association 6th edition").
    """
    info = ElementTree.parse(path).getroot().find(CSL_NS + 'info')
    title = (info.findtext(CSL_NS + 'title') or '').strip()
    issn = (info.findtext(CSL_NS + 'issn') or info.findtext(CSL_NS + 'eissn') or '').strip()
    if variants:
        if not issn:
            return None
        title = re.sub(r'\s*\([^()]*\)$', '', title).strip()
    # Titles naming a style variant ("(Author-Date)") are no journal names.
    if not title or '(' in title:
        return None
    short = (info.findtext(CSL_NS + 'title-short') or '').strip()
    fields = [field_name(c.get('field')) for c in info.findall(CSL_NS + 'category')
              if c.get('field') and c.get('field') != 'generic-base']
    return (title, issn, short, fields[0] if fields else '', fields[1] if len(fields) > 1 else '')


def journals():
    """Name, abbreviation, discipline and sub-discipline of each dependent style.

    The reference models and the classifiers are trained on these names.
    """
    result = {}
    for name in sorted(os.listdir(CSL_DEPENDENT)):
        if not name.endswith('.csl'):
            continue
        row = style_journal(os.path.join(CSL_DEPENDENT, name), False)
        if row and row[0] not in result:
            result[row[0]] = row
    return [result[title] for title in sorted(result)]


def shipped_journals():
    """The journal list the program ships: the dependent styles' journals,
    then the journals of the independent styles (those with an ISSN) and of
    the dependent styles named with their language ("(Deutsch)"), then the
    journals of sources/journals.tsv that no style names.

    Source: Debian's citation-style-language-styles, the Citation Style
    Language styles, licensed CC BY-SA 3.0; the list derived from them is
    shared under the same licence.
    """
    result = {row[0]: row for row in journals()}
    folders = [(CSL_DEPENDENT, True), (CSL_STYLES, True)]
    for folder, variants in folders:
        for name in sorted(os.listdir(folder)):
            if not name.endswith('.csl'):
                continue
            row = style_journal(os.path.join(folder, name), variants)
            if row and row[0] not in result:
                result[row[0]] = row
    # Then the journals no style names (sources/journals.tsv).
    for line in read_lines(os.path.join(SOURCES, 'journals.tsv')):
        title, issn, short, discipline = line.split('\t')
        if title not in result:
            result[title] = (title, issn, short, discipline, '')
    return [result[title] for title in sorted(result)]


def make_journals(counts, journal_rows):
    csv_path = os.path.join(RESOURCES, 'journals.csv')
    with open(csv_path, 'w', encoding='utf-8', newline='') as f:
        writer = csv.writer(f, lineterminator='\n')
        for title, issn, short, discipline, sub in journal_rows:
            # Column 0 is not read by the knowledge base: the ISSN, for people.
            writer.writerow([issn, title, discipline, sub, '', short])
    counts['journals.csv'] = len(journal_rows)

    db_path = os.path.join(RESOURCES, 'journals.sqlite')
    if os.path.exists(db_path):
        os.remove(db_path)
    db = sqlite3.connect(db_path)
    db.execute('PRAGMA journal_mode=DELETE')
    headings = {}
    for line in read_lines(os.path.join(SOURCES, 'headings.tsv')):
        table, entry = line.split('\t')
        headings.setdefault(table, []).append(entry)
    for table in ['abstract_names', 'institution_names', 'issue_names', 'keyword_names',
                  'pages_names', 'references_names', 'volume_names']:
        db.execute(f'CREATE TABLE {table} (Name TEXT NOT NULL)')
        db.executemany(f'INSERT INTO {table} VALUES (?)', [(e,) for e in headings[table]])
        counts['journals.sqlite/' + table] = len(headings[table])
    db.execute('CREATE TABLE author_skip_words (SkipWord TEXT NOT NULL)')
    db.executemany('INSERT INTO author_skip_words VALUES (?)',
                   [(e,) for e in headings['author_skip_words']])
    counts['journals.sqlite/author_skip_words'] = len(headings['author_skip_words'])
    country_rows = sorted(set(countries()))
    db.execute('CREATE TABLE countries (Name TEXT NOT NULL)')
    db.executemany('INSERT INTO countries VALUES (?)', [(c,) for c in country_rows])
    counts['journals.sqlite/countries'] = len(country_rows)
    db.execute('CREATE TABLE journals (JournalName TEXT NOT NULL, Discipline TEXT, '
               'Subdiscipline TEXT, ImpactFactor REAL)')
    db.executemany('INSERT INTO journals VALUES (?, ?, ?, ?)',
                   [(title, discipline, sub, 0.0)
                    for title, _, _, discipline, sub in journal_rows])
    counts['journals.sqlite/journals'] = len(journal_rows)
    authors = []
    for given in read_lines(os.path.join(SOURCES, 'first-names.txt')):
        authors.append(given)
    for family in read_lines(os.path.join(SOURCES, 'surnames.txt')) + read_lines(
            os.path.join(SOURCES, 'chinese-surnames.txt')):
        authors.append(family)
    authors = sorted(set(authors))
    db.execute('CREATE TABLE authors (author TEXT NOT NULL)')
    db.executemany('INSERT INTO authors VALUES (?)', [(a,) for a in authors])
    counts['journals.sqlite/authors'] = len(authors)
    cities = read_lines(os.path.join(SOURCES, 'cities.txt'))
    db.execute('CREATE TABLE cities (City TEXT NOT NULL)')
    db.executemany('INSERT INTO cities VALUES (?)', [(c,) for c in cities])
    counts['journals.sqlite/cities'] = len(cities)
    db.commit()
    db.execute('VACUUM')
    db.close()


def package_versions():
    versions = {}
    for package in PACKAGES:
        result = subprocess.run(['dpkg-query', '-W', '-f=${Version}', package],
                                capture_output=True, text=True)
        versions[package] = result.stdout.strip() if result.returncode == 0 else None
    return versions


def training_pages():
    """Per real-layout set, the pages trained on, the held-out ones left out,
    both per family, and the packages the pages come from: the packages.tsv
    the set's script writes beside its truth.tsv."""
    import classifiers
    sets = {}
    for folder in classifiers.real_layout_folders():
        table = os.path.join(folder, 'packages.tsv')
        if not os.path.exists(table):
            sys.exit(f'{table} is missing: rebuild the set, its pages need their packages')
        packages = []
        with open(table, encoding='utf-8') as f:
            for line in f:
                fields = line.rstrip('\n').split('\t')
                if line.startswith('#') or len(fields) < 4:
                    continue
                packages.append({'package': fields[0], 'version': fields[1],
                                 'licence': fields[2], 'pages': int(fields[3])})
        families = classifiers.layout_families(folder)
        sets[os.path.basename(os.path.normpath(folder))] = {
            'pages': len(classifiers.layout_pages(folder)),
            'heldOutPagesLeftOut': sum(family['heldOut'] for family in families.values()),
            'families': families,
            'packages': sorted(packages, key=lambda package: package['package']),
        }
    return dict(sorted(sets.items()))


def training_page_licences(sets):
    licences = {}
    for layout_set in sets.values():
        for package in layout_set['packages']:
            licences[f"generated-svm-models (training pages from {package['package']})"] = \
                package['licence']
    return dict(sorted(licences.items()))


def sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def outputs():
    """The outputs, relative to resources/ except the benchmark's sample."""
    paths = ['journals.csv', 'journals.sqlite']
    paths += sorted('word-lists/' + name for name in os.listdir(WORD_LISTS))
    for folder in ('schemas', 'generated-svm-models'):
        if os.path.isdir(os.path.join(RESOURCES, folder)):
            paths += sorted(folder + '/' + name
                            for name in os.listdir(os.path.join(RESOURCES, folder)))
    sample = os.path.join(ROOT, 'bench', 'extraction-sample')
    if os.path.isdir(sample):
        paths += sorted('../bench/extraction-sample/' + name for name in os.listdir(sample))
    if os.path.exists(os.path.join(ROOT, 'bench', 'reference-sample.tsv')):
        paths.append('../bench/reference-sample.tsv')
    return paths


def previous_counts():
    # A run that leaves the models out (EXTRACTION_DATA_MODELS=0,
    # EXTRACTION_DATA_CLASSIFIERS=0) keeps their counts in the manifest.
    try:
        with open(MANIFEST, encoding='utf-8') as f:
            return json.load(f).get('counts', {})
    except (OSError, ValueError):
        return {}


def main():
    random.seed(SEED)
    counts = previous_counts()
    make_word_lists(counts)
    make_journals(counts, shipped_journals())
    journal_rows = journals()
    if os.environ.get('EXTRACTION_DATA_MODELS', '1') == '1':
        import reference_models
        reference_models.make(RESOURCES, journal_rows, counts, SEED)
    if os.environ.get('EXTRACTION_DATA_CLASSIFIERS', '1') == '1':
        import classifiers
        given = read_lines(os.path.join(SOURCES, 'first-names.txt'))
        family = read_lines(os.path.join(SOURCES, 'surnames.txt'))
        vocabulary = sorted(w for w in read_lines(DICTIONARY)
                            if w.isalpha() and w.islower() and 4 <= len(w) <= 10)
        classifiers.make(RESOURCES, os.environ['EXTRACTION_TRAINING_TOOL'], given, family,
                         vocabulary, [row[0] for row in journal_rows], counts, SEED)
    layout_sets = training_pages()
    manifest = {
        'generator': 'tools/extraction-data/generate.py',
        'licences': {
            'journals.csv, journals.sqlite/journals':
                'from the Citation Style Language styles (Debian citation-style-language-styles), '
                'CC BY-SA 3.0, and the journals of tools/extraction-data/sources/journals.tsv',
            **training_page_licences(layout_sets),
        },
        'sourceDateEpoch': os.environ.get('SOURCE_DATE_EPOCH'),
        'seeds': {'corpus': SEED, 'references': SEED, 'pages': SEED},
        'packages': package_versions(),
        'trainingPages': layout_sets,
        'counts': dict(sorted(counts.items())),
        'sha256': {path.replace('../', ''): sha256(os.path.join(RESOURCES, path))
                   for path in outputs()},
    }
    with open(MANIFEST, 'w', encoding='utf-8', newline='\n') as f:
        json.dump(manifest, f, indent=2, ensure_ascii=False)
        f.write('\n')


if __name__ == '__main__':
    sys.exit(main())
