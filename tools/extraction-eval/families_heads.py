"""Layout families of journal head lines and of titles, beside those of
families.py (which takes them in), each generated from a record that is its
own truth:
  * journal-heads: a journal the journal list does not hold, named only in
    the first page's head line with its year, volume and pages, in one of
    the shapes journals print ("Name (2014) 126, 305-313", "Name, Vol. 3,
    No. 2, pp. 1-20, 2020", "Name 12(3):45-67"), the paper's DOI in that
    line or beside it, with or without a "doi" cue;
  * replication-articles: a reproducibility article whose journal stands
    only in the head line, whose abstract names the year the replicated
    work was published, and whose own date is a "Published" line and a
    copyright line in a side box;
  * titles-two-sizes: a title whose second line (a subtitle, or the title
    running on) is set a size smaller than the first and larger than the
    byline;
  * numbered-first-section: a title set in the size of the section
    headings, with a numbered section right after the byline;
  * one-word-titles: a title of one word;
  * open-access-heads: a journal the list does not hold, named only in one
    of the shapes open access journals print it in: the paper's own
    citation in the head ("Lee et al. Name (2015) 16:413"), the year before
    the volume ("Name 2019; 12: 45-67", "Name. 2020;8(3):e123"), the volume
    and number ("Name Vol. 3 No. 2 (2019)"), bars in the foot ("Name |
    Volume 12 | Article 34"), the volume and article under the name, or a
    citation box between the title and the volume; the kind of article
    ("Research Article") and at times a subject ("Plant Science") printed
    over the title.
Each page cites other DOIs and years in its text, as families.py's do.

Run on its own (python3 families_heads.py OUT_DIR [PAPERS_PER_FAMILY]) it
typesets only these families into OUT_DIR with a truth.tsv of their own.
"""

import families

FAMILIES = ['journal-heads', 'replication-articles', 'titles-two-sizes',
            'numbered-first-section', 'one-word-titles', 'open-access-heads']
CLASS_FILES = {name: ['article.cls', 'fancyhdr.sty'] for name in FAMILIES}

# Journals that the journal list does not hold, some with "Journal" in their
# name and some without.
HEAD_JOURNALS = ['Clinical Science', 'Tidal Science', 'Coastal Sediment Letters',
                 'Marine Flora Quarterly', 'Northern Botany Review',
                 'Annals of Field Replication', 'Journal of Estuary Dynamics',
                 'Archives of Repeated Experiments']
REPLICATION_JOURNALS = ['ReScience X', 'Replication Studies', 'Reproducible Ecology',
                        'Archives of Repeated Experiments', 'Journal of Replicated Methods']
# Open access journals the list does not hold, and the kinds of article and
# subjects printed over a title.
OPEN_ACCESS_JOURNALS = ['Marsh Plant Pathology Reports', 'Coastal Dental Research',
                        'Clinical, Coastal and Estuarine Botany', 'Journal of Estuary Dentistry',
                        'Tidal Veterinary Medicine', 'Dune Animal Health']
ARTICLE_KINDS = ['RESEARCH ARTICLE', 'Original Research', 'Case Report', 'Short Communication',
                 'Review', 'Research Article']
SUBJECTS = ['Plant Science', 'Veterinary Science', 'Dentistry', '']
SUBTITLE_WORDS = ['a survey', 'a case study', 'theory and practice', 'lessons from practice',
                  'an empirical study', 'methods and data', 'a field guide', 'a tutorial']
SECTIONS = ['Background', 'Motivation', 'Overview', 'Setting', 'Problem statement']
ONE_WORDS = ['Sandpiper', 'Kelp', 'Tidewater', 'Dunes', 'Saltmarsh', 'SHOALS', 'Heliotrope',
             'Seagrass', 'Lagoons', 'ESTUARIES']


def en_dash(a, b):
    return f"{a}--{b}"


def head_line(record, rng, journal):
    """The head line in one of the journals' shapes, and the DOI as printed
    in it (or beside it), and whether the year stands in that line."""
    year, volume, issue = record['year'], record['volume'], record['issue']
    first = record['pages']
    last = first + rng.randint(5, 20)
    shape = rng.randrange(3)
    if shape == 0:
        line = f"{journal} ({year}) {volume}, {en_dash(first, last)}"
    elif shape == 1:
        line = f"{journal}, Vol. {volume}, No. {issue}, pp. {en_dash(first, last)}, {year}"
    else:
        line = f"{journal} {volume}({issue}):{en_dash(first, last)}"
    cue = rng.choice(['doi: ', 'DOI ', 'https://doi.org/', ''])
    return line, cue + record['doi'], shape != 2


def people_lines(record):
    marked = ', '.join(f"{name}\\textsuperscript{{{record['member'][i] + 1}}}"
                       for i, name in enumerate(record['authors']))
    places = '\\\\\n'.join(f"\\textsuperscript{{{m + 1}}}{families.aff_text(record['affiliations'][m])}"
                           for m in sorted(set(record['member'])))
    return marked, places


def preamble(head_left='', head_right='', foot_left='', foot_right='\\thepage', extra=''):
    return (f"\\documentclass[11pt]{{article}}\n\\usepackage{{fancyhdr,url}}\n{extra}"
            f"\\fancypagestyle{{plain}}{{\\fancyhf{{}}\\renewcommand{{\\headrulewidth}}{{0pt}}"
            f"\\fancyhead[L]{{\\small {head_left}}}\\fancyhead[R]{{\\small {head_right}}}"
            f"\\fancyfoot[L]{{\\small {foot_left}}}\\fancyfoot[R]{{\\small {foot_right}}}}}\n"
            f"\\pagestyle{{plain}}\n")


def tex(record, rng):
    """The LaTeX source and the truth its first page prints."""
    family = record['family']
    title = record['title']
    year = record['year']
    date = f"{record['day']} {record['month']} {year}"
    marked, places = people_lines(record)
    truth = {'year': str(year), 'journal': '', 'doi': ''}
    intro = families.introduction(record)
    byline = (f"\\begin{{center}}{{\\large {marked}\\par}}\\vspace{{0.5em}}"
              f"{{\\small {places}\\par}}\\end{{center}}\n")
    if family == 'journal-heads':
        journal = rng.choice(HEAD_JOURNALS)
        # Some publishers' files carry the DOI as their embedded title; one
        # of words ("10.1371/journal.pone.0123456") passes for a title's.
        xmp = ''
        if rng.random() < 0.3:
            record['doi'] = (f"10.{rng.randint(1000, 9999)}/journal.{families.invented(rng, 2).lower()}"
                             f".{rng.randint(1000000, 9999999)}")
            xmp = (f"\\usepackage{{hyperref,hyperxmp}}\\hypersetup{{pdftitle={{{record['doi']}}},"
                   f"pdfauthor={{{', '.join(record['authors'])}}}}}\n")
        line, doi, year_in_head = head_line(record, rng, journal)
        # The longest shape leaves no room for the DOI: it goes to the foot.
        beside = rng.random() < 0.5
        long_shape = ', Vol.' in line
        head_left = line if beside or long_shape else f"{line} {doi}"
        foot = doi if long_shape else '' if year_in_head else f"\\copyright\\ {year} The Authors"
        truth.update(journal=journal, doi=record['doi'])
        source = (preamble(head_left, doi if beside and not long_shape else '', foot, extra=xmp) +
                  f"\\begin{{document}}\n\\thispagestyle{{plain}}\n"
                  f"\\begin{{center}}{{\\LARGE\\bfseries {title}\\par}}\\end{{center}}\n{byline}"
                  f"\\begin{{abstract}}{families.abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'replication-articles':
        journal = rng.choice(REPLICATION_JOURNALS)
        original = record['cited_year']
        shape = rng.randrange(4)
        first_author = record['people'][0][1]
        if shape == 3:
            head = (f"{journal} {record['volume'] % 9 + 1}.{record['issue'] % 4 + 1} "
                    f"(\\#{record['id'] + 1}) -- {first_author} {year}")
            doi = f"DOI {record['doi']}"
        else:
            head, doi, _ = head_line(record, rng, journal)
        said = rng.choice([
            f"the study of Holloway and Kingsley published in {original}",
            f"the original article, published in the Journal of Field Methods in {original},",
            f"Holloway and Kingsley ({original}), published in {original},",
            f"the {original} study by Holloway and Kingsley"])
        summary = (f"We replicate {said} and report whether its main results hold. "
                   + families.abstract(record, rng))
        box = (f"\\noindent\\fbox{{\\parbox{{0.3\\textwidth}}{{\\raggedright\\small "
               f"Edited by A. Editor\\\\Received {record['day']} {record['month']} "
               f"{record['received']}\\\\Published {date}\\\\\\mbox{{{doi}}}}}}}\\par\\medskip\n")
        label = rng.choice(['[Re] ', 'Replication: ', ''])
        record['title'] = title = label + title
        truth.update(journal=journal, doi=record['doi'])
        source = (preamble(head, '', f"\\copyright\\ {year} {first_author} et al., "
                           f"released under a CC-BY licence") +
                  f"\\begin{{document}}\n\\thispagestyle{{plain}}\n"
                  f"{{\\LARGE\\bfseries {title}\\par}}\\bigskip\n\\noindent{{\\large {marked}}}\\par"
                  f"\\smallskip{{\\small {places}\\par}}\\bigskip\n{box}"
                  f"\\section*{{Abstract}}{summary}\n{intro}\\end{{document}}\n")
    elif family == 'titles-two-sizes':
        subtitle = rng.random() < 0.6 and ':' not in title
        if subtitle:
            second = rng.choice(SUBTITLE_WORDS)
            first_line = f"{title}:"
            record['title'] = title = f"{title}: {second}"
        else:
            words = title.split()
            cut = max(1, len(words) // 2)
            first_line, second = ' '.join(words[:cut]), ' '.join(words[cut:])
            if not second:
                first_line, second = title, families.TOPIC_WORDS[record['id'] % 10]
                record['title'] = title = f"{first_line} {second}"
        # The steps: the title's first line, its second, the byline, the
        # affiliations; where the byline is set at the body's size, the
        # second line one step above it.
        sizes = rng.choice([('\\LARGE', '\\Large', '\\large'), ('\\huge', '\\LARGE', '\\large'),
                            ('\\LARGE', '\\large', '\\normalsize')])
        source = (preamble('', f"Preprint {year}") +
                  f"\\begin{{document}}\n\\thispagestyle{{plain}}\n\\begin{{center}}"
                  f"{{{sizes[0]}\\bfseries {first_line}\\par}}\\vspace{{0.4em}}"
                  f"{{{sizes[1]}\\bfseries {second}\\par}}\\vspace{{1em}}"
                  f"{{{sizes[2]} {marked}\\par}}\\vspace{{0.5em}}{{\\small {places}\\par}}"
                  f"\\end{{center}}\n"
                  f"\\begin{{abstract}}{families.abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'numbered-first-section':
        section = rng.choice(SECTIONS)
        # No abstract: the first section's heading, numbered and set as
        # large as the title, follows the names (set a size above the body,
        # their places in a note at the foot).
        names = f"\\noindent{{\\large {', '.join(record['authors'])}}}\\par\n"
        source = (preamble('', f"Technical report, {record['month']} {year}",
                           f"Affiliations: {'; '.join(families.aff_text(a) for a in record['affiliations'])}") +
                  f"\\begin{{document}}\n\\thispagestyle{{plain}}\n"
                  f"\\noindent{{\\Large\\bfseries {title}\\par}}\\medskip\n{names}"
                  f"\\section{{{section}}}\n"
                  + families.abstract(record, rng) + '\n' + intro.replace('\\section{Introduction}', '')
                  + "\\end{document}\n")
    elif family == 'open-access-heads':
        journal = rng.choice(OPEN_ACCESS_JOURNALS)
        volume, issue, first = record['volume'], record['issue'], record['pages']
        first_author = record['people'][0][1]
        shape = rng.randrange(7)
        head_left = head_right = foot_left = ''
        over = box = ''
        doi = f"doi: {record['doi']}"
        # The head lines, and where the DOI goes beside them: the longer
        # ones leave it no room in the head.
        heads = {0: (f"{first_author} et al. {journal} ({year}) {volume}:{first}", f"DOI {record['doi']}", False),
                 1: (f"{journal} {year}; {volume}: {en_dash(first, first + 12)}", doi, True),
                 2: (f"{journal}. {year};{volume}({issue}):e{first}", doi, True),
                 4: (f"{journal} Vol. {volume} No. {issue} ({year})", doi, False)}
        if shape in heads:
            line, printed, in_head = heads[shape]
            head_left = f"\\mbox{{{line}}}"
            if in_head:
                head_right = printed
            else:
                foot_left = printed
        elif shape == 3:
            foot_left = (f"{journal} \\textbar\\ www.example.org \\textbar\\ Volume {volume} "
                         f"\\textbar\\ Article {first}")
            head_right = f"published: {record['day']} {record['month']} {year} {doi}"
        elif shape == 5:
            over = (f"{{\\small {journal}\\\\Volume {year}, Article ID {record['id'] + 1000000}, "
                    f"{rng.randint(5, 15)} pages\\\\https://doi.org/{record['doi']}\\par}}\\medskip\n")
        else:
            cited = ', '.join(f"{p[1]} {p[0][0]}" for p in record['people'][:3])
            box = (f"\\noindent\\fbox{{\\parbox{{0.45\\textwidth}}{{\\raggedright\\small "
                   f"Citation: {cited} ({year}) {title}. {journal} {volume}:{first}. {doi}}}}}\\par\\medskip\n")
            head_right = f"Received {record['day']} {record['month']} {record['received']}"
        subject = rng.choice(SUBJECTS)
        kind = rng.choice(ARTICLE_KINDS)
        labels = (f"{{\\small {subject}\\par}}" if subject else '') + f"{{\\small\\bfseries {kind}\\par}}"
        truth.update(journal=journal, doi=record['doi'])
        source = (preamble(head_left, head_right, foot_left,
                           f"\\copyright\\ {year} The Authors \\thepage") +
                  f"\\begin{{document}}\n\\thispagestyle{{plain}}\n{over}{labels}\\medskip\n"
                  f"{{\\LARGE\\bfseries {title}\\par}}\\bigskip\n{byline}"
                  f"\\begin{{abstract}}{families.abstract(record, rng)}\\end{{abstract}}\n{box}{intro}"
                  f"\\end{{document}}\n")
    else:  # one-word-titles
        record['title'] = title = ONE_WORDS[record['id'] % len(ONE_WORDS)]
        source = (preamble('', f"Working paper, {record['month']} {year}") +
                  f"\\title{{{title}}}\n\\author{{{marked}\\\\[0.5em]{{\\small {places}}}}}\n"
                  f"\\date{{{date}}}\n\\begin{{document}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{families.abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    return source, truth


def main(names=FAMILIES):
    """Typesets only the named families (these, by default) into OUT_DIR, as
    make-evaluation-set.py typesets all of them."""
    import importlib.util
    import os
    import shutil
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location('make_set', os.path.join(here, 'make-evaluation-set.py'))
    make_set = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(make_set)
    out = os.path.abspath(sys.argv[1])
    per_family = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    os.makedirs(out, exist_ok=True)
    lists = (make_set.read_list('first-names.txt'), make_set.read_list('surnames.txt'),
             make_set.read_list('chinese-surnames.txt'), make_set.read_list('van-names.txt'))
    jobs, entries = [], []
    for name in names:
        for record, source, truth in families.records(name, per_family, lists, make_set.SEED):
            paper = f"{name}-{record['id']:04d}"
            jobs.append((paper, source, record))
            entries.append((paper, [paper + '.pdf', name, 'unseen', record['title'],
                                    ';'.join(record['authors']), truth['year'], truth['journal'],
                                    truth['doi'], name], truth))
    work, pdfs = make_set.typeset_all(jobs)
    rows = []
    for paper, row, truth in entries:
        pdf = pdfs[paper]
        if not pdf:
            print(f'{paper}: failed to typeset', file=sys.stderr)
            continue
        missing = make_set.unprinted(make_set.squeezed(make_set.first_page_text(pdf)), row[3],
                                     row[4].split(';'), truth)
        if missing:
            print(f"{paper}: page 1 does not print {', '.join(missing)}", file=sys.stderr)
            continue
        shutil.move(pdf, os.path.join(out, paper + '.pdf'))
        rows.append(row)
    shutil.rmtree(work)
    with open(os.path.join(out, 'truth.tsv'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('# file\tclass\tseen, unseen or sample\ttitle\tauthors\tyear\tjournal\tdoi'
                '\tfamily\tsplit (tune or held-out)\n')
        for row in make_set.split.with_split(rows):
            f.write('\t'.join(row) + '\n')
    print(f'{len(rows)} papers in {out}')


if __name__ == '__main__':
    main()
