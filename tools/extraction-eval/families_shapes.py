"""Layout families of the shapes real papers show that the other families
lack, generated from the same records as families.py's (which takes them
in):
  * ieee-member-bylines: an IEEE journal paper whose byline gives each
    author's membership grade, with or without the comma before it
    ("Ann Lee Member, IEEE"), its headings in small capitals, and an
    abstract that names the decade other works were published in;
  * interleaved-addresses: names each on a line of its own, the
    affiliation and a street address or an address piece ("Universidade
    de Sao Paulo") under each;
  * thesis-covers: a thesis cover: the university (some named after a
    person), the department, the title, the degree, "by" and the author,
    the supervisors and the month and year;
  * margin-reviewers: a journal's editor and reviewers in the margin beside
    the text, and its publisher ("... Publishing") in the page's foot;
  * four-part-names: names of two given names and two family names ("Maria
    Clara Souza Lima"), each on a line of its own, the affiliations under
    them;
  * named-affiliations: article's author blocks, each affiliation at the
    names' size: a foundation named after a person ("Fondazione Bruno
    Kessler"), a university abbreviated ("Vienna Univ. of Technology"), a
    company's design group;
  * magazine-columns: a magazine's column: the column's name over the
    article's title of capitalised words ("Kelpworks Revisited"), no byline
    under it, the author signing at the article's end;
  * one-word-decks: a magazine article's title of one word, the author's
    name under it, and a deck (a sentence set large) under the name;
  * thesis-title-pages: a thesis's title page: the title, the author's name
    in the title's size after a gap, the department and university it was
    submitted to, the degree and the month and year at the foot;
  * running-head-titles: a title whose first line, ending in its colon, is
    set larger than the subtitle under it and repeated as the page's
    running head.
The truth is the record the source is made from.

Run on its own (python3 families_shapes.py OUT_DIR [PAPERS_PER_FAMILY]) it
typesets only these families into OUT_DIR with a truth.tsv of their own.
"""

import families as base
import families_bylines

FAMILIES = ['ieee-member-bylines', 'interleaved-addresses', 'thesis-covers', 'margin-reviewers',
            'four-part-names', 'named-affiliations', 'magazine-columns', 'one-word-decks',
            'thesis-title-pages', 'running-head-titles']
CLASS_FILES = {'ieee-member-bylines': ['IEEEtran.cls'],
               'interleaved-addresses': ['article.cls'],
               'thesis-covers': ['article.cls'],
               'margin-reviewers': ['article.cls', 'geometry.sty'],
               'four-part-names': ['article.cls'],
               'named-affiliations': ['article.cls'],
               'magazine-columns': ['article.cls'],
               'one-word-decks': ['article.cls'],
               'thesis-title-pages': ['article.cls'],
               'running-head-titles': ['article.cls', 'fancyhdr.sty']}
AUTHOR_RANGES = {'ieee-member-bylines': (2, 5), 'interleaved-addresses': (2, 4),
                 'thesis-covers': (1, 1), 'margin-reviewers': (1, 3),
                 'four-part-names': (1, 3), 'named-affiliations': (1, 3),
                 'magazine-columns': (1, 1), 'one-word-decks': (1, 2),
                 'thesis-title-pages': (1, 1), 'running-head-titles': (1, 3)}

GRADES = ['Member', 'Senior Member', 'Fellow', 'Student Member', 'Life Senior Member']
ADDRESSES = ['51 Rue Jean Kuntzmann, 38330 Montbonnot', 'Universidade de S\\~ao Paulo',
             'S\\~ao Carlos, SP, Brazil', 'Via Giuseppe Verdi 12, 20121 Milano',
             'Carrer Jordi Girona 1--3, 08034 Barcelona', 'Avenida Paulista 1578, 01310-200',
             'Rua Marechal Deodoro 230, Curitiba']
UNIVERSITIES = ['Johann Wolfgang Goethe University Frankfurt', 'Northport University',
                'Humboldt University of Berlin', 'Ludwig Maximilian University of Munich',
                'University of Coastal Studies', 'Simon Fraser University']
GIVEN_PAIRS = ['Maria Clara', 'Ana Paula', 'Joao Pedro', 'Luisa Helena', 'Carlos Eduardo',
               'Mariana Beatriz', 'Rafael Augusto', 'Paulo Henrique']
FAMILY_PAIRS = ['Souza Lima', 'Ferreira Costa', 'Almeida Ribeiro', 'Carvalho Nogueira',
                'Teixeira Moreira', 'Barbosa Pinheiro', 'Cardoso Menezes', 'Rocha Vasconcelos']
NAMED_AFFILIATIONS = ['Fondazione Bruno Kessler', 'Vienna Univ. of Technology',
                      'Kelpworks Design Group', 'Alfred P. Sloan Foundation',
                      'Robert Bosch Stiftung', 'Tidewater Design Studio']
COLUMNS = ['Programmer\'s Niche', 'Help Desk', 'Field Notes', 'Tools of the Trade',
           'Statistical Computing', 'The Data Corner']
COLUMN_WORDS = ['Revisited', 'Unbound', 'Explained', 'Reloaded', 'Internals', 'Tricks']
ONE_WORD_TITLES = ['Saltmarsh', 'Tidewater', 'Kelp', 'Dunes', 'Seagrass', 'Lagoons', 'Estuaries',
                   'Sandpipers']
DECK_TEMPLATES = ['How the {0} of the estuary hold the northern coast together',
                  'What ten years of {0} tell us about the tides',
                  'A field guide to the {0} of the shallow bays']
DEGREES = ['Doctor of Philosophy', 'Master of Science', 'Doctor of Engineering']


def other_people(record, rng, count):
    """Names of people who are no authors of the paper: supervisors,
    editors, reviewers."""
    surnames = {p[1] for p in record['people']}
    names = []
    while len(names) < count:
        given = rng.choice(['Walter', 'Margaret', 'Helena', 'Oskar', 'Ingrid', 'Tomas', 'Lucia'])
        family = rng.choice(['Kingsley', 'Holloway', 'Brandt', 'Moreau', 'Lindqvist', 'Okafor',
                             'Castellano'])
        if family not in surnames and f'{given} {family}' not in names:
            names.append(f'{given} {family}')
    return names


def affiliation_lines(record):
    """The authors' affiliations, each once, a line each."""
    return '\\\\\n'.join(sorted({base.aff_text(record['affiliations'][m]) for m in record['member']}))


def decade_sentence(record, rng):
    decade = rng.choice([1970, 1980, 1990]) if record['year'] > 2000 else 1960
    return (f"The tide tables published in the {decade}'s were read again, and the surveys "
            f"of the {decade + 10}s beside them. ")


def tex(record, rng):
    """The LaTeX source and the truth its first page prints."""
    family = record['family']
    if family == 'four-part-names':
        # The record's people take four-part names, and the truth with them.
        givens = rng.sample(GIVEN_PAIRS, len(record['people']))
        surnames = rng.sample(FAMILY_PAIRS, len(record['people']))
        record['people'] = list(zip(givens, surnames))
        record['authors'] = [f'{g} {f}' for g, f in record['people']]
    title, authors, year, date, truth = base.printed(record)
    intro = base.introduction(record)
    if family == 'ieee-member-bylines':
        parts = []
        for name in authors:
            grade = rng.choice(GRADES)
            comma = ',' if rng.random() < 0.5 else ''
            parts.append(f"{name.replace(' ', '~')}{comma}~\\IEEEmembership{{{grade.replace(' ', '~')},~IEEE}}")
        byline = ', '.join(parts[:-1]) + ', and ' + parts[-1]
        a = record['affiliations'][record['member'][0]]
        source = (f"\\documentclass[journal]{{IEEEtran}}\n\\usepackage{{url}}\n\\begin{{document}}\n"
                  f"\\title{{{title}}}\n\\author{{{byline}\\thanks{{Manuscript received {date}. "
                  f"The authors are with the {base.aff_text(a)}, {a['city']}.}}}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{decade_sentence(record, rng)}{base.abstract(record, rng)}"
                  f"\\end{{abstract}}\n\\begin{{IEEEkeywords}}tides, sediments, estuaries\\end{{IEEEkeywords}}\n"
                  f"{intro}\\end{{document}}\n")
    elif family == 'interleaved-addresses':
        addresses = rng.sample(ADDRESSES, len(authors))
        people = '\\\\[0.8em]\n'.join(
            f"{{\\large {name}}}\\\\\n{{\\small {base.aff_text(record['affiliations'][record['member'][i]])}}}\\\\\n"
            f"{{\\small {addresses[i]}}}" for i, name in enumerate(authors))
        source = families_bylines.article(f"{{\\LARGE\\bfseries {title}\\par}}",
                                          f"{people}\\\\[1em]\nReceived {date}", record, rng)
    elif family == 'thesis-covers':
        university = rng.choice(UNIVERSITIES)
        department = rng.choice(base.DEPARTMENTS)
        supervisors = other_people(record, rng, rng.randint(1, 2))
        supervised = ' and '.join(f"Prof.~{name}" for name in supervisors)
        source = (f"\\documentclass[12pt]{{article}}\n\\begin{{document}}\n\\begin{{titlepage}}\\centering\n"
                  f"{{\\Large {university}\\par}}\\vspace{{0.5cm}}{{\\large {department}\\par}}"
                  f"\\vspace{{2.5cm}}\n{{\\huge\\bfseries {title}\\par}}\\vspace{{2cm}}\n"
                  f"{{\\large A thesis submitted for the degree of\\\\ {rng.choice(DEGREES)}\\par}}"
                  f"\\vspace{{1.5cm}}\n{{\\large by\\par}}\\vspace{{0.3cm}}{{\\Large {authors[0]}\\par}}"
                  f"\\vspace{{2cm}}\nSupervised by {supervised}\\par\\vspace{{1cm}}\n"
                  f"{{\\large {record['month']} {year}\\par}}\n\\end{{titlepage}}\n"
                  f"{intro}\\end{{document}}\n")
    elif family == 'four-part-names':
        names = '\\\\\n'.join(f"{{\\large {name}}}" for name in authors)
        places = affiliation_lines(record)
        source = families_bylines.article(f"{{\\LARGE\\bfseries {title}\\par}}",
                                          f"{names}\\\\[0.8em]\n{{\\small {places}}}\\\\[1em]\nReceived {date}",
                                          record, rng)
    elif family == 'named-affiliations':
        places = rng.sample(NAMED_AFFILIATIONS, len(authors))
        blocks = ' \\and '.join(f"{name}\\\\ {places[i]}" for i, name in enumerate(authors))
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{url}}\n\\title{{{title}}}\n"
                  f"\\author{{{blocks}}}\n\\date{{{date}}}\n\\begin{{document}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{base.abstract(record, rng)}\\end{{abstract}}\n"
                  f"{base.introduction(record)}\\end{{document}}\n")
    elif family == 'magazine-columns':
        column = rng.choice(COLUMNS)
        record['title'] = title = f"{base.invented(rng, 3)} {rng.choice(COLUMN_WORDS)}"
        a = record['affiliations'][record['member'][0]]
        # The column's name set smaller than the title, or larger.
        sizes = rng.choice([('\\large', '\\LARGE'), ('\\LARGE', '\\Large')])
        source = (f"\\documentclass[10pt,twocolumn]{{article}}\n\\usepackage{{url}}\n"
                  f"\\begin{{document}}\n\\noindent{{{sizes[0]}\\sffamily\\bfseries {column}\\par}}"
                  f"\\noindent\\rule{{\\columnwidth}}{{0.5pt}}\\par\\vspace{{0.3em}}\n"
                  f"\\noindent{{{sizes[1]}\\bfseries {title}\\par}}\\vspace{{0.8em}}\n"
                  f"{base.abstract(record, rng)}\n\n{base.introduction(record)}\n"
                  f"\\medskip\\noindent\\emph{{{authors[0]}}}\\\\\n{base.aff_text(a)}\\\\\n"
                  f"\\texttt{{{base.email(record, 0)}}}\\\\\n{date}\n\\end{{document}}\n")
    elif family == 'one-word-decks':
        record['title'] = title = rng.choice(ONE_WORD_TITLES)
        deck = rng.choice(DECK_TEMPLATES).format(rng.choice(['grasses', 'currents', 'sediments']))
        names = base.names_joined(authors)
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{url}}\n\\begin{{document}}\n"
                  f"\\noindent{{\\Huge\\bfseries {title}\\par}}\\vspace{{0.6em}}\n"
                  f"\\noindent{{\\huge {names}\\par}}\\vspace{{0.6em}}\n"
                  f"\\noindent{{\\LARGE\\itshape {deck}\\par}}\\vspace{{1em}}\n"
                  f"\\noindent {date}\\par\\medskip\n"
                  f"{base.abstract(record, rng)}\n\n{base.introduction(record)}\\end{{document}}\n")
    elif family == 'thesis-title-pages':
        university = rng.choice(UNIVERSITIES)
        department = rng.choice(base.DEPARTMENTS)
        source = (f"\\documentclass[12pt]{{article}}\n\\begin{{document}}\n\\begin{{titlepage}}\\centering\n"
                  f"\\vspace*{{2cm}}{{\\LARGE\\bfseries {title}\\par}}\\vspace{{2.5cm}}\n"
                  f"{{\\LARGE\\bfseries {authors[0]}\\par}}\\vspace{{2.5cm}}\n"
                  f"{{\\large A thesis submitted to the {department}\\\\ of {university}\\\\ "
                  f"for the degree of {rng.choice(DEGREES)}\\par}}\\vfill\n"
                  f"{{\\large {record['month']} {year}\\par}}\n\\end{{titlepage}}\n"
                  f"{intro}\\end{{document}}\n")
    elif family == 'running-head-titles':
        words = title.split(':')[0].split()
        head = ' '.join(words[:2]).capitalize()
        subtitle = 'a survey of ' + ' '.join(words[2:4] or ['the', 'field'])
        record['title'] = title = f"{head}: {subtitle}"
        names = base.names_joined(authors)
        places = affiliation_lines(record)
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{url,fancyhdr}}\n\\pagestyle{{fancy}}\n"
                  f"\\fancyhead{{}}\\fancyhead[C]{{\\small {head}}}\n\\begin{{document}}\n"
                  f"\\thispagestyle{{fancy}}\n\\begin{{center}}{{\\LARGE\\bfseries {head}:\\par}}"
                  f"\\vspace{{0.4em}}{{\\Large {subtitle}\\par}}\\vspace{{1em}}\n"
                  f"{{\\large {names}}}\\\\[0.6em]\n{{\\small {places}}}\\\\[0.6em]\n{date}\\end{{center}}\n"
                  f"\\begin{{abstract}}{base.abstract(record, rng)}\\end{{abstract}}\n"
                  f"{base.introduction(record)}\\end{{document}}\n")
    else:  # margin-reviewers
        editor, *reviewers = other_people(record, rng, 3)
        publisher = f"{rng.choice(['Holloway', 'Brandt', 'Northport', 'Kingsley'])} Publishing"
        margin = (f"{{\\footnotesize Editor:\\\\ {editor}\\\\[0.5em] Reviewers:\\\\ "
                  + '\\\\ '.join(reviewers) + f"\\\\[0.5em] Published: {date}}}")
        names = base.names_joined(authors)
        places = affiliation_lines(record)
        source = (f"\\documentclass[11pt]{{article}}\n"
                  f"\\usepackage[left=5.5cm,right=2cm,marginparwidth=3.5cm,marginparsep=0.6cm]{{geometry}}\n"
                  f"\\usepackage{{url}}\n\\reversemarginpar\n\\begin{{document}}\n"
                  f"\\begin{{center}}{{\\LARGE\\bfseries {title}\\par}}\\vspace{{1em}}\n"
                  f"{{\\large {names}}}\\\\[0.6em]\n{{\\small {places}}}\\end{{center}}\n"
                  f"\\noindent\\marginpar{{{margin}}}{base.abstract(record, rng)}\n\n"
                  f"\\let\\thefootnote\\relax\\footnotetext{{Copyright {year} {publisher}. "
                  f"All rights reserved.}}\n{intro}\\end{{document}}\n")
    return source, truth


if __name__ == '__main__':
    import families_heads
    families_heads.main(FAMILIES)
