#!/usr/bin/env python3
"""Builds the evaluation set of real layouts for the PDF import benchmark.

Two parts, both rebuilt from Debian packages on any machine:
  * papers typeset here with the publisher classes (texlive-publishers and
    texlive-latex-extra) from records with varied, known metadata: titles,
    authors with affiliation marks, in capitals or side by side, places and
    phrases that are no people, the year where the class prints it, the
    journal where the first page names it, DOIs in their printed forms,
    cited years on the page, a rotated preprint stamp;
  * the layout families of families.py: author blocks, marks, columns and
    lines the import meets on real papers, beside cited DOIs and years;
  * the sample papers the class packages ship (texlive-publishers-doc),
    whose known metadata publisher-samples.tsv lists; they are linked, not
    copied, and never enter the repository.

Writes <out>/truth.tsv: file, class, seen/unseen (whether the classifiers'
training data draws on the class), title, authors (";"), year, journal, DOI,
family, split (tune or held-out, see split.py); an empty field is one the
first page does not print. Beside it, packages.tsv
names the installed packages the papers come from (the classes and styles
they are typeset with, the shipped samples) with version and licence.

Usage: make-evaluation-set.py OUT_DIR [PAPERS_PER_CLASS [PAPERS_PER_FAMILY]]
"""

import collections
import concurrent.futures
import csv
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import families  # noqa: E402
import package_table  # noqa: E402
import split  # noqa: E402
SOURCES = os.path.join(HERE, '..', 'extraction-data', 'sources')
DOC_ROOT = '/usr/share/doc/texlive-doc/latex'
SEED = 216

# The classes the training pages are typeset with (make extraction-data holds
# the revtex family out); the others are unseen.
SEEN = {'ieee-journal', 'ieee-conference', 'elsarticle', 'article-preprint'}
CLASSES = ['ieee-journal', 'ieee-conference', 'elsarticle', 'revtex', 'article-preprint',
           'acmart', 'llncs', 'amsart', 'mnras', 'aastex']
# The class and style files each kind's source below loads: the packages that
# give its layout.
CLASS_FILES = {
    'ieee-journal': ['IEEEtran.cls'], 'ieee-conference': ['IEEEtran.cls'],
    'elsarticle': ['elsarticle.cls'], 'revtex': ['revtex4-2.cls'],
    'article-preprint': ['article.cls', 'graphicx.sty', 'eso-pic.sty'],
    'acmart': ['acmart.cls'], 'llncs': ['llncs.cls'], 'amsart': ['amsart.cls'],
    'mnras': ['mnras.cls'], 'aastex': ['aastex631.cls'],
}

SYLLABLES = ['ka', 'lo', 'mi', 'ren', 'tu', 'sa', 'vor', 'el', 'dri', 'no', 'qua', 'zel', 'bi',
             'tran', 'fu', 'go', 'mer', 'pi', 'lan', 'os']
TOPIC_WORDS = ['adaptive', 'sparse', 'robust', 'network', 'inference', 'quantum', 'thermal',
               'spectral', 'learning', 'graphs', 'dynamics', 'estimation', 'scalable',
               'stochastic', 'convex', 'optimisation', 'turbulence', 'galaxies', 'lattice',
               'protein', 'folding', 'control', 'systems', 'distributed', 'consensus',
               'memory', 'compilers', 'verification', 'plasma', 'entropy', 'clusters',
               'neutrino', 'oscillations', 'sediment', 'transport', 'coastal', 'wetlands']
PHRASES = ['Big Bang', 'Cape Town', 'Nobel Prize', 'Monte Carlo', 'Dark Energy', 'New York',
           'Milky Way', 'Deep Learning']
JOURNALS = {
    'ieee-journal': ['IEEE Transactions on Signal Processing', 'IEEE Transactions on Robotics',
                     'IEEE Transactions on Information Theory'],
    'elsarticle': ['Journal of Computational Physics', 'Pattern Recognition',
                   'Journal of Hydrology', 'Applied Energy'],
    'acmart': ['Journal of the ACM', 'ACM Transactions on Graphics',
               'Proceedings of the ACM on Programming Languages'],
    'mnras': ['MNRAS'],
    'aastex': ['ApJ', 'AJ'],
}
# The page prints the abbreviation; the truth is the journal's name.
ACM_JOURNAL_CODES = {'Journal of the ACM': 'JACM', 'ACM Transactions on Graphics': 'TOG',
                     'Proceedings of the ACM on Programming Languages': 'PACMPL'}
MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
          'September', 'October', 'November', 'December']


def read_list(name):
    with open(os.path.join(SOURCES, name), encoding='utf-8') as f:
        return [line.strip() for line in f if line.strip() and not line.startswith('#')]


def invented(rng, parts):
    return ''.join(rng.choice(SYLLABLES) for _ in range(parts)).capitalize()


def make_record(rng, index, kind, given, family, cities):
    authors = []
    for _ in range(rng.randint(1, 4)):
        if rng.random() < 0.4:
            authors.append((invented(rng, 2), invented(rng, 3)))
        else:
            authors.append((rng.choice(given), rng.choice(family)))
    words = rng.sample(TOPIC_WORDS, rng.randint(3, 7))
    if rng.random() < 0.3:
        words.insert(rng.randint(0, len(words)), rng.choice(PHRASES))
    title = ' '.join(words)
    title = title[0].upper() + title[1:]
    year = rng.randint(1995, 2023)
    doi = f'10.{rng.randint(1000, 9999)}/{invented(rng, 2).lower()}.{year}.{rng.randint(100, 99999)}'
    journal = rng.choice(JOURNALS.get(kind, ['']))
    city = rng.choice(cities + ['Cape Town'])
    return {
        'id': index, 'kind': kind, 'title': title, 'authors': [f'{g} {f}' for g, f in authors],
        'year': year, 'journal': journal, 'doi': doi, 'doi_form': rng.choice(
            ['doi:', 'https://doi.org/', 'http://dx.doi.org/', 'DOI ']),
        'cited': rng.randint(1950, year - 1), 'month': rng.choice(MONTHS),
        'day': rng.randint(1, 28), 'volume': rng.randint(1, 99), 'issue': rng.randint(1, 12),
        'affiliation': f'Department of {rng.choice(TOPIC_WORDS).capitalize()}, '
                       f'University of {city}, {city}',
        'phrase': rng.choice(PHRASES), 'city': city,
    }


def body(record):
    """An introduction that cites older work and names a phrase."""
    return (f"Since the work of Holloway et al. ({record['cited']}) and the {record['phrase']} "
            f"survey [{record['cited'] % 17 + 1}], the question has stayed open. "
            f"Kingsley, {record['cited']}, reported the first estimates. " * 6)


def abstract(rng):
    return ' '.join(rng.choice(TOPIC_WORDS) for _ in range(70)) + '.'


def printed_doi(record):
    return record['doi_form'] + record['doi']


def tex(record, rng):
    """The LaTeX source and the truth the first page prints."""
    kind = record['kind']
    title = record['title']
    authors = record['authors']
    year = record['year']
    date = f"{record['month']} {record['day']}, {year}"
    aff = record['affiliation']
    intro = f"\\section{{Introduction}}\n{body(record)}\n"
    truth = {'year': year, 'journal': record['journal'], 'doi': record['doi']}
    if kind == 'ieee-journal':
        head = (f"{record['journal'].upper()}, VOL. {record['volume']}, NO. {record['issue']}, "
                f"{record['month'].upper()} {year}")
        people = ', '.join(a.replace(' ', '~') for a in authors[:-1])
        people += (' and ' if len(authors) > 1 else '') + authors[-1].replace(' ', '~')
        members = ',~\\IEEEmembership{Member,~IEEE}' if rng.random() < 0.5 else ''
        source = (f"\\documentclass[journal]{{IEEEtran}}\n\\markboth{{{head}}}{{{head}}}\n"
                  f"\\begin{{document}}\n\\title{{{title}}}\n"
                  f"\\author{{{people}{members}\\thanks{{{aff}. Digital Object Identifier "
                  f"{printed_doi(record)}}}}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n{intro}\\end{{document}}\n")
    elif kind == 'ieee-conference':
        blocks = '\n\\and\n'.join(
            f"\\IEEEauthorblockN{{{a}}}\n\\IEEEauthorblockA{{\\textit{{{aff}}}}}" for a in authors)
        source = (f"\\documentclass[conference]{{IEEEtran}}\n\\begin{{document}}\n"
                  f"\\title{{{title}}}\n\\author{{{blocks}}}\n\\maketitle\n"
                  f"\\IEEEoverridecommandlockouts\\IEEEpubid{{\\makebox[\\columnwidth]"
                  f"{{978-1-7281-{record['id']:04d}-0/{year % 100:02d}/\\$31.00~\\copyright{year} "
                  f"IEEE\\hfill}}\\hspace{{\\columnsep}}\\makebox[\\columnwidth]{{}}}}\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n{intro}\\end{{document}}\n")
        truth.update(journal='', doi='')
    elif kind == 'elsarticle':
        people = '\n'.join(f"\\author[1]{{{a}}}" for a in authors)
        source = (f"\\documentclass[preprint,{rng.choice(['10pt', '12pt'])}]{{elsarticle}}\n"
                  f"\\journal{{{record['journal']}}}\n\\begin{{document}}\n"
                  f"\\renewcommand{{\\today}}{{{date}}}\n"
                  f"\\begin{{frontmatter}}\n\\title{{{title}}}\n{people}\n"
                  f"\\affiliation[1]{{organization={{{aff}}}}}\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n\\end{{frontmatter}}\n"
                  f"{intro}\\end{{document}}\n")
        truth['doi'] = ''
    elif kind == 'revtex':
        people = '\n'.join(f"\\author{{{a}}}" for a in authors)
        source = (f"\\documentclass[aps,prd,twocolumn]{{revtex4-2}}\n\\begin{{document}}\n"
                  f"\\title{{{title}}}\n{people}\n\\affiliation{{{aff}}}\n"
                  f"\\date{{Received {record['day']} {record['month']} {year}; "
                  f"published {printed_doi(record)}}}\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n\\maketitle\n"
                  f"{intro}\\end{{document}}\n")
        truth['journal'] = ''
    elif kind == 'article-preprint':
        people = ' \\and '.join(f"{a}$^{{{i + 1}}}$" for i, a in enumerate(authors))
        stamp = (f"arXiv:{year % 100:02d}{record['issue']:02d}.{record['id']:05d}v1 "
                 f"[cs.LG] {record['day']} {record['month'][:3]} {year}")
        source = (f"\\documentclass[10pt,{rng.choice(['twocolumn', 'onecolumn'])}]{{article}}\n"
                  f"\\usepackage{{graphicx,eso-pic}}\n"
                  f"\\AddToShipoutPictureBG*{{\\AtPageLowerLeft{{\\put(30,200){{\\rotatebox{{90}}"
                  f"{{\\Large\\textsf{{{stamp}}}}}}}}}}}\n"
                  f"\\title{{{title}}}\n\\author{{{people}\\\\ \\small $^1${aff}}}\n"
                  f"\\date{{{date}}}\n\\begin{{document}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n{intro}\\end{{document}}\n")
        truth.update(journal='', doi='')
    elif kind == 'acmart':
        people = '\n'.join(f"\\author{{{a}}}\n\\affiliation{{\\institution{{University of "
                           f"{record['city']}}}\\city{{{record['city']}}}\\country{{Country}}}}"
                           for a in authors)
        code = ACM_JOURNAL_CODES[record['journal']]
        source = (f"\\documentclass[acmsmall]{{acmart}}\n\\acmJournal{{{code}}}\n"
                  f"\\acmVolume{{{record['volume']}}}\\acmNumber{{{record['issue']}}}"
                  f"\\acmArticle{{{record['id']}}}\\acmYear{{{year}}}"
                  f"\\acmMonth{{{MONTHS.index(record['month']) + 1}}}\n"
                  f"\\acmDOI{{{record['doi']}}}\\setcopyright{{acmlicensed}}"
                  f"\\copyrightyear{{{year}}}\n"
                  f"\\begin{{document}}\n\\title{{{title}}}\n{people}\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n\\maketitle\n"
                  f"{intro}\\end{{document}}\n")
    elif kind == 'llncs':
        people = ' \\and '.join(f"{a}\\inst{{1}}" for a in authors)
        source = (f"\\documentclass{{llncs}}\n\\begin{{document}}\n\\title{{{title}}}\n"
                  f"\\author{{{people}}}\n\\institute{{{aff}}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n{intro}\\end{{document}}\n")
        truth.update(year='', journal='', doi='')
    elif kind == 'amsart':
        people = '\n'.join(f"\\author{{{a}}}\n\\address{{{aff}}}" for a in authors)
        source = (f"\\documentclass{{amsart}}\n\\begin{{document}}\n\\title{{{title}}}\n"
                  f"{people}\n\\date{{{date}}}\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n\\maketitle\n"
                  f"{intro}\\end{{document}}\n")
        truth.update(journal='', doi='')
    elif kind == 'mnras':
        people = ',\n'.join(f"{a}$^{{{i + 1}}}$" for i, a in enumerate(authors))
        source = (f"\\documentclass[fleqn,usenatbib]{{mnras}}\n"
                  f"\\title{{{title}}}\n\\author[{authors[0]}]{{{people}\\\\ $^1${aff}}}\n"
                  f"\\date{{Accepted {date}}}\n\\pubyear{{{year}}}\n\\begin{{document}}\n"
                  f"\\label{{firstpage}}\\pagerange{{\\pageref{{firstpage}}--"
                  f"\\pageref{{lastpage}}}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n{intro}"
                  f"\\label{{lastpage}}\\end{{document}}\n")
        truth['doi'] = ''
    else:  # aastex
        people = '\n'.join(f"\\author{{{a}}}\n\\affiliation{{{aff}}}" for a in authors)
        source = (f"\\documentclass[twocolumn]{{aastex631}}\n\\submitjournal{{{record['journal']}}}\n"
                  f"\\received{{{date}}}\n\\begin{{document}}\n\\title{{{title}}}\n{people}\n"
                  f"\\begin{{abstract}}{abstract(rng)}\\end{{abstract}}\n{intro}\\end{{document}}\n")
        truth['doi'] = ''
    return source, truth


def epoch(record):
    """The paper's own date: \\today prints it, as a preprint prints the day
    it was typeset."""
    import datetime
    day = datetime.datetime(record['year'], MONTHS.index(record['month']) + 1, record['day'], 12,
                            tzinfo=datetime.timezone.utc)
    return int(day.timestamp())


def typeset(work, name, source, record):
    with open(os.path.join(work, name + '.tex'), 'w', encoding='utf-8') as f:
        f.write(source)
    for _ in range(2):
        result = subprocess.run(['pdflatex', '-interaction=batchmode', name + '.tex'],
                                cwd=work, capture_output=True,
                                env=dict(os.environ, FORCE_SOURCE_DATE='1',
                                         SOURCE_DATE_EPOCH=str(epoch(record))))
    pdf = os.path.join(work, name + '.pdf')
    return pdf if os.path.exists(pdf) and result.returncode in (0, 1) else None


def owners(path):
    """The installed packages that hold a file."""
    result = subprocess.run(['dpkg-query', '-S', path], capture_output=True, text=True)
    if result.returncode != 0:
        return []
    return sorted({name.strip().split(':')[0]
                   for line in result.stdout.splitlines() if not line.startswith('diversion')
                   for name in line.rsplit(': ', 1)[0].split(',')})


def write_packages(out, sources):
    """sources: per paper, the files it comes from."""
    papers = collections.Counter()
    unowned = 0
    for files in sources:
        packages = {package for path in files for package in owners(path)}
        unowned += not packages
        papers.update(packages)
    if unowned:
        print(f'{unowned} papers from files no installed package holds', file=sys.stderr)
    rows = []
    for package, count in papers.items():
        version = subprocess.run(['dpkg-query', '-W', '-f=${Version}', package],
                                 capture_output=True, text=True).stdout.strip()
        rows.append((package, version, count))
    package_table.write(os.path.join(out, 'packages.tsv'), '/', rows)


def class_paths(class_files):
    paths = {}
    for kind, files in class_files.items():
        found = subprocess.run(['kpsewhich'] + files, capture_output=True, text=True)
        paths[kind] = found.stdout.split()
    return paths


def first_page_text(pdf):
    result = subprocess.run(['pdftotext', '-l', '1', pdf, '-'], capture_output=True, text=True)
    return result.stdout


def squeezed(text):
    """Without spaces, accents and the shapes OT1 fonts give them (a dotless
    i, a curly apostrophe)."""
    text = unicodedata.normalize('NFKD', text.replace('\u0131', 'i').replace('\u2019', "'"))
    return ''.join(c for c in text if not c.isspace() and not unicodedata.combining(c)).lower()


def unprinted(flat, title, authors, truth):
    """The fields of a generated paper's truth that its first page, squeezed,
    does not print as the record has them: a layout that lost or moved a
    field. A word the page hyphenated at a line's end does not count as
    printed."""
    missing = []
    if squeezed(title) not in flat:
        missing.append('title')
    missing += [name for name in authors if squeezed(name.split()[-1]) not in flat]
    for field in ('year', 'journal', 'doi'):
        if truth[field] and squeezed(str(truth[field])) not in flat:
            missing.append(field)
    return missing


def typeset_all(jobs):
    """jobs: (name, source, record); typesets them six at a time, each in a
    folder of its own. Returns name -> PDF path or None."""
    root = tempfile.mkdtemp(prefix='evaluation-set-')

    def one(job):
        name, source, record = job
        work = os.path.join(root, name)
        os.makedirs(work)
        return name, typeset(work, name, source, record)

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        return root, dict(pool.map(one, jobs))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    per_class = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    per_family = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    os.makedirs(out, exist_ok=True)
    rng = random.Random(SEED)
    given, family, cities = (read_list('first-names.txt'), read_list('surnames.txt'),
                             read_list('cities.txt'))
    lists = (given, family, read_list('chinese-surnames.txt'), read_list('van-names.txt'))
    kind_paths = class_paths(CLASS_FILES)
    family_paths = class_paths(families.CLASS_FILES)
    # The sources first, in the order the generators draw them; then the
    # typesetting, in parallel.
    jobs, entries = [], []
    index = 0
    for kind in CLASSES:
        for _ in range(per_class):
            record = make_record(rng, index, kind, given, family, cities)
            source, truth = tex(record, rng)
            name = f'{kind}-{index:04d}'
            index += 1
            jobs.append((name, source, record))
            entries.append((name, [name + '.pdf', kind, 'seen' if kind in SEEN else 'unseen',
                                   record['title'], ';'.join(record['authors']),
                                   str(truth['year']), truth['journal'], truth['doi'], kind],
                            kind_paths[kind], None))
    for family_name in families.FAMILIES:
        for record, source, truth in families.records(family_name, per_family, lists, SEED):
            name = f"{family_name}-{record['id']:04d}"
            jobs.append((name, source, record))
            entries.append((name, [name + '.pdf', family_name, 'unseen', record['title'],
                                   ';'.join(record['authors']), truth['year'], truth['journal'],
                                   truth['doi'], family_name], family_paths[family_name],
                            truth))
    work, pdfs = typeset_all(jobs)
    rows, sources = [], []
    failed, wrong = 0, 0
    for name, row, paths, truth in entries:
        pdf = pdfs[name]
        if not pdf:
            failed += 1
            print(f'{name}: failed to typeset', file=sys.stderr)
            continue
        if truth is not None:
            flat = squeezed(first_page_text(pdf))
            missing = unprinted(flat, row[3], row[4].split(';'), truth)
            if missing:
                wrong += 1
                print(f"{name}: page 1 does not print {', '.join(missing)}", file=sys.stderr)
                continue
            if truth.get('venue') and squeezed(truth['venue']) in flat:
                row[6] = truth['venue']
        shutil.move(pdf, os.path.join(out, name + '.pdf'))
        rows.append(row)
        sources.append(paths)
    shutil.rmtree(work)
    # The shipped samples, linked where the packages put them.
    samples = os.path.join(HERE, 'publisher-samples.tsv')
    missing = 0
    with open(samples, encoding='utf-8') as f:
        for row in csv.reader(f, delimiter='\t'):
            if not row or row[0].startswith('#'):
                continue
            path = os.path.join(DOC_ROOT, row[0])
            if not os.path.exists(path):
                missing += 1
                continue
            name = 'sample-' + row[0].replace('/', '-')
            link = os.path.join(out, name)
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(path, link)
            rows.append([name, row[1], 'sample'] + row[2:7] + ['sample-' + row[1]])
            sources.append([path])
    with open(os.path.join(out, 'truth.tsv'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('# file\tclass\tseen, unseen or sample\ttitle\tauthors\tyear\tjournal\tdoi'
                '\tfamily\tsplit (tune or held-out)\n')
        for row in split.with_split(rows):
            f.write('\t'.join(row) + '\n')
    write_packages(out, sources)
    print(f'{len(rows)} papers in {out} ({failed} failed to typeset, {wrong} not printing '
          f'their truth, {missing} shipped samples missing: install texlive-publishers-doc)')


if __name__ == '__main__':
    main()
