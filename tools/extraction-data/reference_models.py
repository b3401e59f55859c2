"""Reference models (".sch"): hidden Markov models of the fields of a
reference, counted over records formatted by the project's citeproc-js in
Debian's CSL styles. Each token of a formatted entry is labelled with the
field whose known value holds its word; entries with a word that more than
one field could claim are dropped. JournalArticle keeps the published pi, A
and author, pages and year rows; its other rows are counted.
"""

import json
import os
import random
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
STYLES_DIR = '/usr/share/citation-style-language/styles'
LOCALE = '/usr/share/citation-style-language/locales/locales-en-US.xml'
STYLES = ['american-chemical-society', 'american-medical-association', 'american-physics-society',
          'apa', 'bmj', 'cell', 'chicago-author-date', 'elsevier-harvard',
          'harvard-cite-them-right', 'ieee', 'modern-language-association', 'nature', 'plos',
          'pnas', 'royal-society-of-chemistry', 'science', 'springer-basic-author-date',
          'vancouver']
RECORDS_PER_TYPE = 150
# Real entries: the example bibliographies of Debian's TeX packages.
TEX_BIBLIOGRAPHIES = ['/usr/share/texlive/texmf-dist/bibtex/bib/ieeetran/IEEEexample.bib',
                      '/usr/share/texlive/texmf-dist/bibtex/bib/base/xampl.bib',
                      '/usr/share/doc/texlive-doc/bibtex/base/btxdoc.bib']
TEX_STRINGS = ['/usr/share/texlive/texmf-dist/bibtex/bib/ieeetran/IEEEfull.bib']
BIB_TYPES = {'article': 'article-journal', 'book': 'book', 'incollection': 'chapter',
             'inbook': 'chapter', 'inproceedings': 'paper-conference',
             'techreport': 'report', 'unpublished': 'manuscript', 'misc': 'document'}
BIB_MONTHS = {m[:3]: i + 1 for i, m in enumerate(
    ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september',
     'october', 'november', 'december'])}

# The models: name, symbol count M, CSL item type, and states in the order of
# their numbers (alphabetical).
MODELS = [
    ('JournalArticle', 23, 'article-journal',
     ['author', 'issue', 'journal', 'pages', 'title', 'volume', 'year']),
    ('Book', 22, 'book',
     ['address', 'author', 'date', 'editor', 'month', 'note', 'pages', 'publisher', 'title',
      'volume', 'year']),
    ('BookSection', 22, 'chapter',
     ['address', 'author', 'booktitle', 'date', 'editor', 'institution', 'month', 'note',
      'pages', 'publisher', 'title', 'volume', 'year']),
    ('ConferenceProceeding', 22, 'paper-conference',
     ['address', 'author', 'booktitle', 'date', 'editor', 'institution', 'month', 'note',
      'pages', 'publisher', 'tech', 'title', 'type', 'volume', 'year']),
    ('WorkingPaper', 22, 'manuscript',
     ['address', 'author', 'booktitle', 'date', 'institution', 'month', 'note', 'pages',
      'title', 'volume', 'year']),
    ('Tech', 22, 'report',
     ['address', 'author', 'booktitle', 'date', 'editor', 'institution', 'month', 'note',
      'publisher', 'tech', 'title', 'type', 'year']),
    ('Other', 22, 'document',
     ['address', 'author', 'booktitle', 'date', 'editor', 'note', 'pages', 'publisher',
      'title', 'volume', 'year']),
]

# The published JournalArticle rows (states author, issue, journal, pages,
# title, volume, year; symbols from 1).
JOURNAL_ARTICLE_PI = [1, 0, 0, 0, 0, 0, 0]
JOURNAL_ARTICLE_A = [
    [0.940452, 0, 0, 0, 0.027478, 0, 0.032070],
    [0, 0.761469, 0, 0.208421, 0, 0, 0.030110],
    [0, 0, 0.802507, 0.004810, 0, 0.145915, 0.046768],
    [0, 0, 0, 0.983569, 0, 0, 0.016431],
    [0, 0, 0.069283, 0, 0.930717, 0, 0],
    [0, 0.232146, 0, 0.148971, 0, 0.582629, 0.036253],
    [0, 0, 0, 0.045345, 0.152317, 0.062670, 0.739668],
]
JOURNAL_ARTICLE_B = {
    'author': {1: 0.016667, 2: 0.071359, 3: 0.169273, 6: 0.264375, 7: 0.026725, 12: 0.238688,
               13: 0.196845, 14: 0.011305, 15: 0.004576, 21: 0.000187},
    'pages': {2: 0.192123, 8: 0.003682, 9: 0.338466, 11: 0.163818, 12: 0.178397, 13: 0.013725,
              15: 0.109787},
    'year': {2: 0.276601, 8: 0.276269, 9: 0.000332, 12: 0.148967, 13: 0.063792, 14: 0.021281,
             16: 0.106379, 17: 0.106379},
}
JOURNAL_ARTICLE_SILENT = [5, 10, 18, 19, 20, 23]  # emitted by no state
TITLE_ONLY_SYMBOL = 22

# The token classes of the reference recogniser, in the order they are tried.
TOKEN_PATTERNS = [
    (re.compile(r'proc\w*|press\w*|journal|in|conference', re.I), 21),
    (re.compile(r'(19|20)\d\d'), 8),
    (re.compile(r'\d+'), 9),
    (re.compile(r'and|&', re.I), 7),
    (re.compile(r'[\w\.]+@(\w+\.)*\w+'), 20),
    (re.compile(r'\w+(-\w+)?'), 2),
    (re.compile(r'"'), 4),
    (re.compile(r"'`"), 5),
    (re.compile('[\u0096-]'), 11),
    (re.compile(r'\.'), 12),
    (re.compile(r','), 13),
    (re.compile(r';'), 14),
    (re.compile(r':'), 15),
    (re.compile(r'[\{\[\(]'), 16),
    (re.compile(r'[\}\]\)]'), 17),
    (re.compile(r'/\\'), 19),
]


def tokens(text):
    """(code, start, text) of each token; unclassified characters join the
    token before them."""
    result = []
    position = 0
    while position < len(text):
        code, length = 0, 1
        for pattern, pattern_code in TOKEN_PATTERNS:
            match = pattern.match(text, position)
            if match and match.end() > position:
                code, length = pattern_code, match.end() - position
                break
        piece = text[position:position + length]
        if code == 2:
            upper = piece.upper() == piece
            if upper and len(piece) >= 3:
                code = 1
            elif piece[0].isupper():
                code = 6 if len(piece) <= 2 else 3
        if code:
            result.append([code, position, piece])
        elif result:
            result[-1][2] += piece
        position += length
    return result


def words(text):
    return [w.lower() for w in re.findall(r'\w+', text)]


def bib_value(text, position, strings):
    """The value at position (quoted, braced, a number or string names joined
    by #) and the position after it."""
    parts = []
    while True:
        while position < len(text) and text[position].isspace():
            position += 1
        if position >= len(text):
            break
        c = text[position]
        if c in '"{':
            close = '"' if c == '"' else '}'
            depth, end = 0, position + 1
            while end < len(text):
                if text[end] == '{':
                    depth += 1
                elif text[end] == '}' and depth:
                    depth -= 1
                elif text[end] == close and not depth:
                    break
                end += 1
            parts.append(text[position + 1:end])
            position = end + 1
        else:
            match = re.match(r'[\w:.+-]+', text[position:])
            if not match:
                break
            name = match.group()
            parts.append(strings.get(name.lower(), name))
            position += len(name)
        while position < len(text) and text[position].isspace():
            position += 1
        if position < len(text) and text[position] == '#':
            position += 1
            continue
        break
    # Accents keep their letter: {\"{U}}nderwood reads Underwood.
    value = re.sub(r'\{?\\[\'"`^~=.]\{?(\w)\}?\}?', r'\1', ''.join(parts))
    value = re.sub(r'\\[a-zA-Z]+\s*|[\\~]', ' ', value)
    value = re.sub(r'[{}]', '', value)
    return ' '.join(value.split()), position


def bib_entries(paths, string_paths):
    strings = dict(BIB_MONTHS.items())
    strings = {name: str(number) for name, number in strings.items()}
    entries = []
    for path in string_paths + paths:
        if not os.path.exists(path):
            continue
        text = open(path, encoding='utf-8', errors='replace').read()
        for match in re.finditer(r'@(\w+)\s*\{', text):
            kind = match.group(1).lower()
            position = match.end()
            fields = {}
            if kind == 'string':
                name = re.match(r'\s*([\w:.+-]+)\s*=', text[position:])
                if name:
                    value, _ = bib_value(text, position + name.end(), strings)
                    strings[name.group(1).lower()] = value
                continue
            key_end = text.find(',', position)
            position = key_end + 1
            while True:
                field = re.match(r'\s*([\w-]+)\s*=', text[position:])
                if not field:
                    break
                value, position = bib_value(text, position + field.end(), strings)
                fields[field.group(1).lower()] = value
                comma = re.match(r'\s*,', text[position:])
                if not comma:
                    break
                position += comma.end()
            if path in paths and kind in BIB_TYPES:
                entries.append((BIB_TYPES[kind], fields))
    return entries


def bib_people(text):
    people = []
    for name in re.split(r'\s+and\s+', text):
        name = name.strip()
        if not name or name.lower() == 'others':
            continue
        if ',' in name:
            family, given = [part.strip() for part in name.split(',', 1)]
        else:
            parts = name.split()
            family, given = parts[-1], ' '.join(parts[:-1])
        people.append({'family': family, 'given': given})
    return people


def real_records(item_type):
    """The TeX packages' example entries of one type as records with truth."""
    records = []
    for index, (kind, bib) in enumerate(bib_entries(TEX_BIBLIOGRAPHIES, TEX_STRINGS)):
        if kind != item_type or 'title' not in bib or 'author' not in bib:
            continue
        year = re.search(r'\d{4}', bib.get('year', ''))
        if not year:
            continue
        item = {'id': f'tex-{item_type}-{index}', 'type': item_type, 'title': bib['title'],
                'author': bib_people(bib['author']),
                'issued': {'date-parts': [[int(year.group())]]}}
        fields = {'author': [], 'title': words(bib['title']), 'year': [year.group()]}
        for person in item['author']:
            fields['author'] += words(person['family']) + words(person['given'])
        pages = re.findall(r'\d+', bib.get('pages', ''))
        if pages:
            item['page'] = '-'.join(pages[:2])
            fields['pages'] = pages[:2]
        for source, target, field in (('journal', 'container-title', 'journal'),
                                      ('booktitle', 'container-title', 'booktitle'),
                                      ('publisher', 'publisher', 'publisher'),
                                      ('institution', 'publisher', 'institution'),
                                      ('address', 'publisher-place', 'address'),
                                      ('volume', 'volume', 'volume'),
                                      ('number', 'issue' if item_type == 'article-journal'
                                       else 'number', 'issue' if item_type == 'article-journal'
                                       else 'tech'),
                                      ('note', 'note', 'note')):
            if source in bib:
                item[target] = bib[source]
                fields[field] = fields.get(field, []) + words(bib[source])
        if 'editor' in bib:
            item['editor'] = bib_people(bib['editor'])
            fields['editor'] = [w for p in item['editor'] for w in words(p['family'] + ' ' + p['given'])]
        records.append((item, fields))
    return records


def make_records(rng, item_type, journals, vocabulary, given, family, places, publishers):
    records = []
    for index in range(RECORDS_PER_TYPE):
        numbers = rng.sample(range(1, 400), 4)
        volume, issue, first_page = numbers[0], numbers[1] % 12 + 1, numbers[2] + 400
        year = rng.randint(1950, 2023)
        people = lambda n: [{'family': rng.choice(family), 'given': rng.choice(given)}
                            for _ in range(n)]
        title = ' '.join(rng.sample(vocabulary, rng.randint(4, 10))).capitalize()
        item = {'id': f'{item_type}-{index}', 'type': item_type, 'title': title,
                'author': people(rng.randint(1, 4)),
                'issued': {'date-parts': [[year, rng.randint(1, 12)]] if rng.random() < 0.3
                           else [[year]]}}
        fields = {'author': [], 'title': words(title), 'year': [str(year)]}
        for person in item['author']:
            fields['author'] += words(person['family']) + words(person['given'])
            fields['author'] += [person['given'][0].lower()]
        if item_type == 'article-journal':
            journal = rng.choice(journals)
            item.update({'container-title': journal[0], 'volume': str(volume),
                         'issue': str(issue), 'page': f'{first_page}-{first_page + numbers[3] % 30 + 1}'})
            if journal[2]:
                item['container-title-short'] = journal[2]
            fields.update({'journal': words(journal[0]) + words(journal[2]),
                           'volume': [str(volume)], 'issue': [str(issue)],
                           'pages': [str(first_page), str(first_page + numbers[3] % 30 + 1)]})
        else:
            place, publisher = rng.choice(places), rng.choice(publishers)
            item.update({'publisher': publisher, 'publisher-place': place})
            organisation = 'institution' if item_type in ('report', 'manuscript') else 'publisher'
            fields.update({organisation: words(publisher), 'address': words(place)})
            if item_type in ('chapter', 'paper-conference'):
                booktitle = ' '.join(rng.sample(vocabulary, rng.randint(3, 6))).capitalize()
                item['container-title'] = booktitle
                fields['booktitle'] = words(booktitle)
            if item_type in ('chapter', 'paper-conference', 'book') and rng.random() < 0.5:
                item['editor'] = people(rng.randint(1, 2))
                fields['editor'] = []
                for person in item['editor']:
                    fields['editor'] += words(person['family']) + words(person['given'])
                    fields['editor'] += [person['given'][0].lower()]
            if item_type in ('chapter', 'paper-conference', 'document'):
                item['page'] = f'{first_page}-{first_page + numbers[3] % 30 + 1}'
                fields['pages'] = [str(first_page), str(first_page + numbers[3] % 30 + 1)]
            if item_type in ('book',) and rng.random() < 0.3:
                item['volume'] = str(volume)
                fields['volume'] = [str(volume)]
            if item_type == 'report':
                item['number'] = str(volume)
                item['genre'] = 'Technical report'
                fields['tech'] = [str(volume)]
                fields['type'] = ['technical', 'report']
        if len(item['issued']['date-parts'][0]) > 1:
            fields['month'] = []
        records.append((item, fields))
    return records


MONTHS = ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august',
          'september', 'october', 'november', 'december', 'jan', 'feb', 'mar', 'apr', 'jun',
          'jul', 'aug', 'sep', 'sept', 'oct', 'nov', 'dec']


def label_entry(entry, fields, states):
    """The state of each token of the entry, or None when a word is ambiguous."""
    entry = re.sub(r'^(\[\d+\]|\d+\.)\s*', '', entry)
    claims = {}
    for field, values in fields.items():
        if field not in states:
            continue
        for value in values:
            claims.setdefault(value, set()).add(field)
    if 'month' in fields and 'month' in states:
        for month in MONTHS:
            claims.setdefault(month, set()).add('month')
    word_labels = []
    previous = None
    for match in re.finditer(r'\w+', entry):
        candidates = claims.get(match.group().lower(), set())
        if len(candidates) > 1:
            if previous not in candidates:
                return None, None
            label = previous
        elif candidates:
            label = next(iter(candidates))
        else:
            label = None  # a cue such as vol or pp: the field that follows
        word_labels.append((match.start(), match.end(), label))
        previous = label or previous
    # Cue words take the next labelled word's field; trailing ones the last.
    following = None
    for index in range(len(word_labels) - 1, -1, -1):
        start, end, label = word_labels[index]
        if label is None:
            word_labels[index] = (start, end, following)
        else:
            following = label
    last = None
    for index, (start, end, label) in enumerate(word_labels):
        if label is None:
            word_labels[index] = (start, end, last)
        last = word_labels[index][2]
    token_list = tokens(entry)
    labels = []
    current = None
    for code, start, _ in token_list:
        for word_start, word_end, label in word_labels:
            if word_start <= start < word_end:
                current = label
                break
        labels.append(current)
    # Punctuation before the first word belongs to the first field.
    first = next((label for label in labels if label), None)
    labels = [label or first for label in labels]
    if first is None:
        return None, None
    return [code for code, _, _ in token_list], labels


def write_model(path, m, states, pi, a, b):
    n = len(states)
    lines = [f'M= {m}', f'N= {n}']
    lines += [f'{i + 1}\t{state}' for i, state in enumerate(states)]
    lines.append('A:')
    lines += [''.join(f'{value:.6f} ' for value in row) for row in a]
    lines.append('B:')
    lines += [''.join(f'{value:.6f} ' for value in row) for row in b]
    lines.append('pi:')
    lines.append(''.join(f'{value:.6f} ' for value in pi))
    with open(path, 'w', encoding='ascii', newline='') as f:
        f.write(''.join(line + '\r\n' for line in lines))


def normalised(row):
    total = sum(row)
    return [value / total for value in row] if total else list(row)


def make(resources, journal_rows, counts, seed):
    rng = random.Random(seed)
    sources = os.path.join(HERE, 'sources')
    read = lambda name: [l.strip() for l in open(os.path.join(sources, name), encoding='utf-8')
                         if l.strip() and not l.startswith('#')]
    given, family = read('first-names.txt'), read('surnames.txt')
    places = read('cities.txt')
    publishers = ['Academic Press', 'University Press', 'Scientific Publishers', 'Springer Verlag',
                  'Wiley', 'Elsevier', 'Norton', 'Routledge', 'National Laboratory',
                  'Research Institute', 'Technical University']
    vocabulary = sorted({w for w in open('/usr/share/dict/british-english', encoding='utf-8').read().split()
                         if w.isalpha() and w.islower() and 4 <= len(w) <= 10})
    vocabulary = rng.sample(vocabulary, 3000) + ['of', 'the', 'for', 'with', 'on', 'a']
    journals = [(title, issn, short) for title, issn, short, _, _ in journal_rows]
    os.makedirs(os.path.join(resources, 'schemas'), exist_ok=True)
    held_out = []
    styles = [os.path.join(STYLES_DIR, name + '.csl') for name in STYLES]
    for name, m, item_type, states in MODELS:
        real = real_records(item_type)
        records = real + make_records(rng, item_type, journals, vocabulary, given, family,
                                      places, publishers)
        counts[f'schemas/{name}.sch/tex-entries'] = len(real)
        request = {'styles': styles, 'locale': LOCALE, 'items': [item for item, _ in records]}
        formatted = json.loads(subprocess.run(
            ['node', os.path.join(HERE, 'format-references.js')], input=json.dumps(request),
            capture_output=True, text=True, check=True).stdout)
        n = len(states)
        index = {state: i for i, state in enumerate(states)}
        pi_counts = [0.0] * n
        a_counts = [[0.0] * n for _ in range(n)]
        b_counts = [[0.0] * m for _ in range(n)]
        used = dropped = 0
        for style in styles:
            for number, (item, fields) in enumerate(records):
                entry = formatted[style].get(item['id'], '')
                if number % 5 == 0:
                    # Held out for the benchmark, never counted.
                    held_out.append((name, os.path.basename(style)[:-4], entry, item))
                    continue
                codes, labels = label_entry(entry, fields, states)
                if not codes:
                    dropped += 1
                    continue
                used += 1
                pi_counts[index[labels[0]]] += 1
                for k, (code, label) in enumerate(zip(codes, labels)):
                    if code <= m:
                        b_counts[index[label]][code - 1] += 1
                    if k:
                        a_counts[index[labels[k - 1]]][index[label]] += 1
        pi = normalised(pi_counts)
        a = [normalised(row) for row in a_counts]
        b = [normalised(row) for row in b_counts]
        if name == 'JournalArticle':
            pi = list(JOURNAL_ARTICLE_PI)
            a = [list(row) for row in JOURNAL_ARTICLE_A]
            for state, row in enumerate(b):
                for symbol in JOURNAL_ARTICLE_SILENT + [TITLE_ONLY_SYMBOL]:
                    row[symbol - 1] = 0.0
                if states[state] == 'title':
                    # Symbol 22 has no token class now; the title keeps a trace of it.
                    row[TITLE_ONLY_SYMBOL - 1] = 0.0001
                b[state] = normalised(row)
            for state, emissions in JOURNAL_ARTICLE_B.items():
                b[index[state]] = [emissions.get(symbol, 0.0) for symbol in range(1, m + 1)]
        write_model(os.path.join(resources, 'schemas', name + '.sch'), m, states, pi, a, b)
        counts[f'schemas/{name}.sch/references'] = used
        counts[f'schemas/{name}.sch/dropped'] = dropped
    write_sample(os.path.join(os.path.dirname(resources), 'bench', 'reference-sample.tsv'),
                 held_out, counts)


def write_sample(path, held_out, counts):
    """The held-out references with their known fields, one a line."""
    chosen = [entry for entry in held_out if entry[2]][::9]
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('# model, style, reference, then its known fields as JSON\n')
        for model, style, entry, item in chosen:
            truth = {key: item[key] for key in sorted(item) if key not in ('id', 'type')}
            f.write(f"{model}\t{style}\t{entry}\t{json.dumps(truth, ensure_ascii=False, sort_keys=True)}\n")
    counts['bench/reference-sample.tsv'] = len(chosen)
