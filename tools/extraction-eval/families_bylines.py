"""Layout families of author blocks and bylines that the import misreads,
beside those of families.py, generated from the same records:
  * two-column-blocks: a two-column paper whose author blocks stand in the
    columns' widths under the title, so that the text layer reads the right
    column's blocks after the abstract of the left one;
  * family-given-bylines: a byline "Family, Given, Family, Given and
    Family, Given";
  * by-name-place: "by NAME" over the place, the place on the same line or
    the next, in capitals as theses set it or not;
  * subtitle-names: a subtitle of capitalised eponyms ("Markov Chains and
    Monte Carlo") between the title and the names;
  * keywordless-affiliations: each name over an affiliation that no word
    marks as one ("CU Boulder", "Sweden Software");
  * capitals-title: the title in capitals, a hyphenated compound in it.
The truth is the record the source is made from; a family that prints
the title otherwise (a subtitle, capitals) writes it into the record.
"""

import families as base

FAMILIES = ['two-column-blocks', 'family-given-bylines', 'by-name-place', 'subtitle-names',
            'keywordless-affiliations', 'capitals-title']
CLASS_FILES = {name: ['article.cls'] for name in FAMILIES}
CLASS_FILES['two-column-blocks'] = ['article.cls', 'multicol.sty']
AUTHOR_RANGES = {'two-column-blocks': (2, 4), 'family-given-bylines': (2, 4),
                 'keywordless-affiliations': (2, 4)}

EPONYMS = ['Markov Chains', 'Monte Carlo', 'Kalman Filters', 'Gibbs Samplers',
           'Fourier Series', 'Gaussian Processes', 'Dirichlet Priors', 'Hilbert Spaces',
           'Laplace Transforms', 'Poisson Models', 'Bayes Factors', 'Lagrange Multipliers',
           'Wiener Filters', 'Bernoulli Trials', 'Hamilton Paths']
# Affiliations without a word that says so.
BARE_AFFILIATIONS = ['CU Boulder', 'UT Austin', 'UC Davis', 'NC State', 'Sweden Software',
                     'Norway Analytics', 'Tidewater Systems', 'Kelpworks',
                     'The Edmond and Lily Safra Center for Brain Sciences',
                     'Oslo Metrics']
COMPOUNDS = ['multi-layers', 'cross-sections', 'self-energies', 'non-linearities',
             'quasi-particles', 'many-body']


def surname_first(record, i):
    given, last = record['people'][i]
    return f"{last}, {given}"


def place_line(record, i):
    a = record['affiliations'][record['member'][i]]
    return f"{a['place']}, {a['city']}"


def article(title_block, people_block, record, rng, options='11pt'):
    return (f"\\documentclass[{options}]{{article}}\n\\usepackage{{url}}\n"
            f"\\begin{{document}}\n\\begin{{center}}{title_block}\\vspace{{1em}}\n"
            f"{people_block}\\end{{center}}\n"
            f"\\begin{{abstract}}{base.abstract(record, rng)}\\end{{abstract}}\n"
            f"{base.introduction(record)}\\end{{document}}\n")


def tex(record, rng):
    """The LaTeX source and the truth its first page prints."""
    family = record['family']
    title, authors, year, date, truth = base.printed(record)
    large_title = f"{{\\LARGE\\bfseries {title}\\par}}"
    if family == 'two-column-blocks':
        # Each column opens with its author blocks, set in the body's size
        # and spacing, so that the text layer reads a column's blocks with
        # the text under them: the left one's with the abstract, the right
        # one's after it.
        half = (len(authors) + 1) // 2

        def blocks(indexes):
            return ''.join(f"\\textbf{{{authors[i]}}}\\\\\n{place_line(record, i)}\\\\\n"
                           f"\\texttt{{{base.email(record, i)}}}\\\\\n" for i in indexes)
        source = (f"\\documentclass[10pt]{{article}}\n\\usepackage{{url,multicol}}\n"
                  f"\\begin{{document}}\n\\begin{{center}}{large_title}\\end{{center}}\n"
                  f"\\begin{{multicols}}{{2}}\n\\noindent {blocks(range(half))}\\textbf{{Abstract}}\\\\\n"
                  f"{base.abstract(record, rng)}\\\\[0.5em]\n{{\\small Received {date}}}\n\\columnbreak\n\n"
                  f"\\noindent {blocks(range(half, len(authors)))}\\textbf{{1 Introduction}}\\\\\n"
                  f"{'The sections below give the method, the data and the results. ' * 12}\n"
                  f"\\end{{multicols}}\n{base.introduction(record)}"
                  f"\\end{{document}}\n")
    elif family == 'family-given-bylines':
        inverted = [surname_first(record, i) for i in range(len(authors))]
        byline = (', '.join(inverted[:-1]) + ' and ' + inverted[-1]) if rng.random() < 0.6 \
            else ' and '.join(inverted)
        places = '\\\\\n'.join(sorted({place_line(record, i) for i in range(len(authors))}))
        source = article(large_title, f"{{\\large {byline}}}\\\\[0.6em]\n{{\\small {places}}}\\\\[0.6em]\n"
                                      f"{date}", record, rng)
    elif family == 'by-name-place':
        names = base.names_joined(authors)
        place = place_line(record, 0)
        shape = rng.randrange(3)
        if shape == 0:
            people = f"{{\\large by {names}}}\\\\[0.5em]\n{place}\\\\[0.5em]\n{date}"
        elif shape == 1:
            people = f"by\\\\[0.5em]\n{{\\large {names.upper()}}}\\\\[0.5em]\n{place.upper()}\\\\[0.5em]\n{date}"
        else:
            people = f"{{\\large by {names}, {place}}}\\\\[0.5em]\n{date}"
        source = article(large_title, people, record, rng)
    elif family == 'subtitle-names':
        terms = rng.sample(EPONYMS, rng.randint(2, 3))
        subtitle = base.names_joined(terms)
        names = base.names_joined(authors)
        places = '\\\\\n'.join(sorted({place_line(record, i) for i in range(len(authors))}))
        source = article(f"{{\\LARGE\\bfseries {title}:\\par}}\\vspace{{0.6em}}{{\\Large {subtitle}\\par}}",
                         f"{{\\large {names}}}\\\\[0.6em]\n{{\\small {places}}}\\\\[0.6em]\n{date}",
                         record, rng)
        record['title'] = f"{title}: {subtitle}"
    elif family == 'keywordless-affiliations':
        bare = rng.sample(BARE_AFFILIATIONS, len(authors))
        if rng.random() < 0.5:
            cells = [f"\\begin{{minipage}}[t]{{0.45\\textwidth}}\\centering\\large "
                     f"{name}\\\\\n{place}\\\\\n{{\\small\\ttfamily {base.email(record, i)}}}"
                     f"\\end{{minipage}}" for i, (name, place) in enumerate(zip(authors, bare))]
            people = '\\\\[1em]\n'.join(base.in_rows(cells, 2, '\\hfill\n')) + f"\\\\[1em]\n{date}"
        else:
            people = '\\\\[0.6em]\n'.join(f"{{\\large {name}}}\\\\\n{place}"
                                         for name, place in zip(authors, bare)) + f"\\\\[1em]\n{date}"
        source = article(large_title, people, record, rng)
    else:  # capitals-title
        words = title.split(':')[0].split()
        words.insert(rng.randrange(len(words) + 1), rng.choice(COMPOUNDS))
        capitals = ' '.join(words).upper()
        names = base.names_joined(authors)
        places = '\\\\\n'.join(sorted({place_line(record, i) for i in range(len(authors))}))
        source = article(f"{{\\LARGE\\bfseries {capitals}\\par}}",
                         f"{{\\large {names}}}\\\\[0.6em]\n{{\\small {places}}}\\\\[0.6em]\n{date}",
                         record, rng)
        record['title'] = capitals
    return source, truth
