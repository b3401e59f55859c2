"""The layout families of the evaluation set beyond one paper per class:
first pages whose shapes the import gets wrong more often than the plain
class layouts, each generated from a record that is its own truth.

A family is a layout: a class and the way its author block is set.
  * ieee-author-blocks: IEEEtran conference blocks (name, affiliation lines,
    e-mail) side by side and in rows, the year in the copyright line;
  * jmlr-colt: jmlr's proceedings layout, one block after another, the
    e-mails in letter-spaced small capitals with spaces around "@" and ".";
  * article-minipage-blocks: article with the blocks in minipages side by
    side, the affiliation and place at the names' size;
  * authblk-marks: article with authblk, names on one line with numbered
    marks or symbols, the affiliations below, a journal banner;
  * two-column-names: article with the names in two columns;
  * bullet-lines: "Name • Affiliation" lines under an education journal's
    banner, the paper's DOI broken at the line's end;
  * names-two-lines: a long byline that breaks inside names;
  * acmart-sigconf-many: acmart's conference layout with many authors;
  * llncs-institutes: llncs with marked institutes and their e-mails;
  * elsarticle-marks: elsarticle with marked affiliations and e-mails;
  * revtex-groups: revtex with author groups, received and published
    lines and the paper's DOI in a notice.
Beside the paper's own DOI (where one is printed) the page cites others in
its text and references, and names other years than the paper's: cited
work, a conference in the abstract.

Each family draws from a random generator of its own, so the papers of one
do not move when another changes.
"""

import random
import unicodedata

FAMILIES = ['ieee-author-blocks', 'jmlr-colt', 'article-minipage-blocks', 'authblk-marks',
            'two-column-names', 'bullet-lines', 'names-two-lines', 'acmart-sigconf-many',
            'llncs-institutes', 'elsarticle-marks', 'revtex-groups']
# The class and style files each family's source loads.
CLASS_FILES = {
    'ieee-author-blocks': ['IEEEtran.cls'],
    'jmlr-colt': ['jmlr.cls', 'algorithm2e.sty', 'microtype.sty'],
    'article-minipage-blocks': ['article.cls'],
    'authblk-marks': ['article.cls', 'authblk.sty', 'fancyhdr.sty'],
    'two-column-names': ['article.cls'],
    'bullet-lines': ['article.cls', 'fancyhdr.sty'],
    'names-two-lines': ['article.cls', 'fancyhdr.sty'],
    'acmart-sigconf-many': ['acmart.cls'],
    'llncs-institutes': ['llncs.cls'],
    'elsarticle-marks': ['elsarticle.cls'],
    'revtex-groups': ['revtex4-2.cls'],
}
# Institutions and places set where names are: none of them is a person.
PLACES = ['UC San Diego', 'ETH Zurich', 'New York', 'Fraunhofer IESE', 'TU Berlin',
          'Carnegie Mellon University', 'Simon Fraser University', 'Google Research',
          'Microsoft Research', 'MIT CSAIL', 'EPFL', 'INRIA Paris', 'KTH Stockholm',
          'Max Planck Institute for Informatics', 'Bell Labs', 'University College London',
          'Stony Brook University', 'Rice University', 'NVIDIA', 'TU Delft', 'Seoul National University',
          'University of Tokyo', 'Los Alamos National Laboratory', 'Columbia University',
          'King Abdullah University', 'Johns Hopkins University', 'Georgia Tech', 'IBM Research']
PLACE_CITIES = {'UC San Diego': 'La Jolla, CA', 'ETH Zurich': 'Zurich, Switzerland',
                'Fraunhofer IESE': 'Kaiserslautern, Germany', 'TU Berlin': 'Berlin, Germany',
                'TU Delft': 'Delft, The Netherlands', 'EPFL': 'Lausanne, Switzerland',
                'INRIA Paris': 'Paris, France', 'KTH Stockholm': 'Stockholm, Sweden'}
DEPARTMENTS = ['Department of Computer Science', 'Department of Statistics',
               'School of Engineering', 'Department of Physics', 'Institute for Data Science',
               'Department of Mathematics', 'Faculty of Education', 'Center for Machine Learning']
CONFERENCES = ['ICML', 'NeurIPS', 'COLT', 'KDD', 'CHI', 'ICSE', 'JSM', 'SIGCSE', 'ISIT', 'ECCV']
# DOIs cited on the page; some are short, as Nature's are.
CITED_DOIS = ['10.1038/505612a', '10.1145/3292500.3330701', '10.1103/PhysRevLett.116.061102',
              '10.1080/10691898.2019.1629180', '10.1109/5.771073', '10.1016/j.jcp.2018.10.045',
              '10.1038/nature14539', '10.21105/joss.01686', '10.1126/science.1165893',
              '10.18637/jss.v067.i01', '10.1214/09-AOS729', '10.1007/978-3-030-58452-8_13']
# Banners of journals that the journal list does not hold.
UNLISTED_JOURNALS = ['Journal of Open Source Education', 'Journal of Statistics Education',
                     'Journal of Computational Pedagogy', 'Journal of Reproducible Field Methods']
MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
          'September', 'October', 'November', 'December']
TOPIC_WORDS = ['adaptive', 'sparse', 'robust', 'network', 'inference', 'quantum', 'thermal',
               'spectral', 'learning', 'graphs', 'dynamics', 'estimation', 'scalable',
               'stochastic', 'convex', 'teaching', 'students', 'assessment', 'curricula',
               'bandits', 'regret', 'kernels', 'sampling', 'software', 'testing', 'variability',
               'requirements', 'notebooks', 'reproducible', 'workflows', 'privacy', 'fairness']
SYLLABLES = ['ka', 'lo', 'mi', 'ren', 'tu', 'sa', 'vor', 'el', 'dri', 'no', 'qua', 'zel', 'bi',
             'tran', 'fu', 'go', 'mer', 'pi', 'lan', 'os']


def invented(rng, parts):
    return ''.join(rng.choice(SYLLABLES) for _ in range(parts)).capitalize()


def ascii_word(text):
    return ''.join(c for c in unicodedata.normalize('NFKD', text)
                   if c.isascii() and c.isalpha()).lower()


def domain(place):
    """The e-mail domain of a place: its initials, or its one word."""
    words = [w for w in place.split() if w[0].isupper()]
    short = ascii_word(words[0]) if len(words) == 1 else ''.join(ascii_word(w)[0] for w in words)
    return short + '.edu'


def person(rng, given, family, chinese, particles):
    """(given, surname) as printed: sometimes with a middle initial, a
    particle, a Chinese surname or an invented name."""
    roll = rng.random()
    first = rng.choice(given)
    if roll < 0.15:
        last = rng.choice(chinese)
    elif roll < 0.3:
        first, last = invented(rng, 2), invented(rng, 3)
    elif roll < 0.38:
        last = f"{rng.choice(particles)} {rng.choice(family)}"
    else:
        last = rng.choice(family)
    if rng.random() < 0.2:
        first += f" {rng.choice('ABCDEGHJKLMNPRSTW')}."
    return first, last


def make_record(rng, family_name, index, lists, authors=(1, 5)):
    given, family, chinese, particles = lists
    count = rng.randint(*authors)
    people = []
    while len(people) < count:
        candidate = person(rng, given, family, chinese, particles)
        if all(candidate[1] != p[1] for p in people):
            people.append(candidate)
    words = rng.sample(TOPIC_WORDS, rng.randint(3, 7))
    title = ' '.join(words)
    title = title[0].upper() + title[1:]
    if rng.random() < 0.25:
        title += ': ' + ' '.join(rng.sample(TOPIC_WORDS, 2))
    year = rng.randint(2001, 2023)
    places = rng.sample(PLACES, 3)
    affiliations = []
    for place in places:
        affiliations.append({'department': rng.choice(DEPARTMENTS), 'place': place,
                             'city': PLACE_CITIES.get(place, rng.choice(
                                 ['New York, NY', 'Boston, MA', 'London, UK', 'Toronto, Canada',
                                  'Vancouver, Canada', 'Seoul, Korea', 'Tokyo, Japan'])),
                             'domain': domain(place)})
    member = [rng.randrange(len(affiliations)) for _ in people]
    return {
        'id': index, 'family': family_name, 'title': title,
        'people': people, 'authors': [f'{g} {f}' for g, f in people],
        'affiliations': affiliations, 'member': member,
        'year': year, 'month': rng.choice(MONTHS), 'day': rng.randint(1, 28),
        'received': year - rng.randint(0, 1), 'conference': rng.choice(CONFERENCES),
        'conference_year': year - rng.randint(1, 4), 'cited_year': rng.randint(1960, year - 2),
        'cited_dois': rng.sample(CITED_DOIS, rng.randint(1, 3)),
        'volume': rng.randint(1, 60), 'issue': rng.randint(1, 12), 'pages': rng.randint(1, 900),
        'doi': f'10.{rng.randint(1000, 9999)}/{invented(rng, 2).lower()}.{year}.'
               f'{rng.randint(1000, 99999)}',
    }


def email(record, i, spaced=False):
    given, last = record['people'][i]
    address = (f"{ascii_word(given.split()[0])[:1]}{ascii_word(last.split()[-1])}@"
               f"{record['affiliations'][record['member'][i]]['domain']}")
    if spaced:
        # Letter-spaced small capitals: the text layer gives capitals with
        # a space on either side of "@" and of each ".".
        return address.upper().replace('@', ' @ ').replace('.', ' . ')
    return address


def people_with(record, spaced=False):
    """Per author: the name, the affiliation and the e-mail as printed."""
    for i, name in enumerate(record['authors']):
        mail = email(record, i, spaced)
        if spaced:
            mail = f"{{\\small\\textls[60]{{{mail}}}}}"
        yield name, record['affiliations'][record['member'][i]], mail


def abstract(record, rng):
    words = ' '.join(rng.choice(TOPIC_WORDS) for _ in range(45))
    return (f"{words.capitalize()}. An earlier version of this work was presented at "
            f"{record['conference']} {record['conference_year']}. "
            + ' '.join(rng.choice(TOPIC_WORDS) for _ in range(25)) + '.')


def introduction(record):
    dois = record['cited_dois']
    text = (f"\\section{{Introduction}}\nSince the study of Holloway et al.\\ "
            f"({record['cited_year']}), see \\url{{https://doi.org/{dois[0]}}}, the question has "
            f"stayed open. Kingsley ({record['cited_year'] + 1}) reported the first estimates "
            f"(doi:{dois[-1]}). ")
    text += "The sections below give the method, the data and the results. " * 3
    references = ''.join(
        f"\\bibitem{{r{i}}} A. Holloway and B. Kingsley. Earlier results. "
        f"{record['cited_year'] + i}. \\url{{https://doi.org/{d}}}\n" for i, d in enumerate(dois))
    return text + f"\n\\begin{{thebibliography}}{{9}}\\small\n{references}\\end{{thebibliography}}\n"


def names_joined(names):
    if len(names) == 1:
        return names[0]
    return ', '.join(names[:-1]) + ' and ' + names[-1]


def aff_text(a):
    return f"{a['department']}, {a['place']}"


def in_rows(blocks, per_row, joiner):
    """The author blocks side by side, per_row to a row."""
    return [joiner.join(blocks[i:i + per_row]) for i in range(0, len(blocks), per_row)]


SYMBOLS = ['*', '\\dagger', '\\ddagger', '\\S', '\\P', '\\|']


def printed(record):
    """The record's title, authors, year and date as a page prints them,
    and the truth of a page that names no journal and no DOI of its own."""
    year = record['year']
    return (record['title'], record['authors'], year, f"{record['month']} {record['day']}, {year}",
            {'year': str(year), 'journal': '', 'doi': ''})


def tex(record, rng):
    """The LaTeX source and the truth its first page prints."""
    family = record['family']
    if family in families_bylines.FAMILIES:
        return families_bylines.tex(record, rng)
    if family in families_shapes.FAMILIES:
        return families_shapes.tex(record, rng)
    title, authors, year, date, truth = printed(record)
    affs = record['affiliations']
    used = sorted(set(record['member']))
    intro = introduction(record)
    if family == 'ieee-author-blocks':
        blocks = [f"\\IEEEauthorblockN{{{name}}}\n\\IEEEauthorblockA{{\\textit{{"
                  f"{a['department']}}}\\\\\n{a['place']}\\\\\n{a['city']}\\\\\n{mail}}}"
                  for name, a, mail in people_with(record)]
        per_row = 3 if len(blocks) > 4 else 4
        rows = in_rows(blocks, per_row, '\n\\and\n')
        people = '\n\\\\[1em]\n'.join(rows) if rng.random() < 0.5 else '\n\\and\n'.join(blocks)
        own = rng.random() < 0.4
        notice = (f"\\thanks{{DOI: {record['doi']}}}" if own else '')
        truth['doi'] = record['doi'] if own else ''
        source = (f"\\documentclass[conference]{{IEEEtran}}\n\\IEEEoverridecommandlockouts\n"
                  f"\\usepackage{{url}}\n"
                  f"\\begin{{document}}\n\\title{{{title}{notice}}}\n\\author{{{people}}}\n"
                  f"\\maketitle\n\\IEEEpubid{{\\makebox[\\columnwidth]"
                  f"{{978-1-6654-{record['id']:04d}-3/{year % 100:02d}/\\$31.00~\\copyright{year} "
                  f"IEEE\\hfill}}\\hspace{{\\columnsep}}\\makebox[\\columnwidth]{{}}}}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'jmlr-colt':
        spaced = rng.random() < 0.6
        blocks = [f"\\Name{{{name}}} \\Email{{{mail}}}\\\\\n\\addr {a['place']}, {a['city']}"
                  for name, a, mail in people_with(record, spaced)]
        joiner = '\n\\AND\n' if rng.random() < 0.6 else '\n\\and\n'
        source = (f"\\documentclass[pmlr]{{jmlr}}\n\\usepackage{{microtype}}\n"
                  f"\\jmlrvolume{{{record['volume'] + 60}}}\\jmlryear{{{year}}}\n"
                  f"\\jmlrworkshop{{{record['conference']} {year}}}\n"
                  f"\\jmlrpages{{{record['pages']}--{record['pages'] + 20}}}\n"
                  f"\\title{{{title}}}\n\\author{{{joiner.join(blocks)}}}\n"
                  f"\\begin{{document}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n"
                  f"\\begin{{keywords}}bandits, regret\\end{{keywords}}\n{intro}\\end{{document}}\n")
        truth['journal'] = 'Proceedings of Machine Learning Research'
    elif family == 'article-minipage-blocks':
        width = 0.3 if len(authors) >= 3 else 0.45
        cells = [f"\\begin{{minipage}}[t]{{{width}\\textwidth}}\\centering\\large "
                 f"{name}\\\\\n{a['place']}\\\\\n{a['city'].split(',')[0]}\\\\\n"
                 f"{{\\small\\ttfamily {mail}}}\\end{{minipage}}"
                 for name, a, mail in people_with(record)]
        rows = in_rows(cells, 3 if width < 0.4 else 2, '\\hfill\n')
        truth['year'] = str(year)
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{url}}\n"
                  f"\\begin{{document}}\n\\begin{{center}}{{\\LARGE\\bfseries {title}\\par}}"
                  f"\\vspace{{1.5em}}\n" + '\\\\[1.5em]\n'.join(rows) +
                  f"\\\\[1.5em]\n{date}\\end{{center}}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'authblk-marks':
        symbols = rng.random() < 0.4
        mark = (lambda k: f"${SYMBOLS[k]}$") if symbols else (lambda k: str(k + 1))
        index = {m: k for k, m in enumerate(used)}
        people = '\n'.join(f"\\author[{mark(index[record['member'][i]])}]{{{name}}}"
                           for i, name in enumerate(authors))
        places = '\n'.join(f"\\affil[{mark(index[m])}]{{{aff_text(affs[m])}, {affs[m]['city']}}}"
                           for m in used)
        journal = rng.choice(UNLISTED_JOURNALS)
        head = f"{journal}, Volume {record['volume']}, Number {record['issue']} ({year})"
        own = rng.random() < 0.5
        foot = f"https://doi.org/{record['doi']}" if own else f"Published online {date}"
        truth.update(journal=journal, doi=record['doi'] if own else '')
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{authblk,fancyhdr,url}}\n"
                  f"\\fancypagestyle{{plain}}{{\\fancyhf{{}}\\fancyhead[L]{{\\small {head}}}"
                  f"\\fancyfoot[L]{{\\small {foot}}}\\fancyfoot[R]{{\\thepage}}}}\n"
                  f"\\pagestyle{{plain}}\n\\title{{{title}}}\n{people}\n{places}\n"
                  f"\\date{{Received {record['month']} {record['received']}; "
                  f"published {date}}}\n\\begin{{document}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'two-column-names':
        marked = [f"{name}\\textsuperscript{{{record['member'][i] + 1}}}"
                  for i, name in enumerate(authors)]
        half = (len(marked) + 1) // 2
        left, right = marked[:half], marked[half:] + ['']
        rows = ' \\\\\n'.join(f"{l} & {r}" for l, r in zip(left, right))
        places = ' \\\\\n'.join(f"\\textsuperscript{{{m + 1}}}{aff_text(affs[m])}"
                                for m in sorted(set(record['member'])))
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{url}}\n"
                  f"\\begin{{document}}\n\\begin{{center}}{{\\LARGE {title}\\par}}\\vspace{{1em}}\n"
                  f"{{\\large\\begin{{tabular}}{{ll}}\n{rows}\n\\end{{tabular}}\\par}}\n"
                  f"\\vspace{{0.5em}}{{\\small {places}\\par}}\\vspace{{0.5em}}\n"
                  f"Technical report, {record['month']} {year}\\end{{center}}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'bullet-lines':
        journal = rng.choice(UNLISTED_JOURNALS[:2])
        lines = '\\\\\n'.join(f"{name} $\\bullet$ {affs[record['member'][i]]['place']}"
                              for i, name in enumerate(authors))
        own = rng.random() < 0.7
        prefix, number = record['doi'].rsplit('.', 1) if own else ('', '')
        # The DOI breaks after its last dot, as a narrow side box sets it.
        box = (f"\\noindent\\fbox{{\\parbox{{0.3\\textwidth}}{{\\raggedright\\small "
               f"DOI: \\mbox{{{prefix}.}}\\\\\\mbox{{{number}}}\\\\Published: {date}\\\\"
               f"License: CC-BY}}}}\\par\\medskip\n"
               if own else f"\\noindent{{\\small Published: {date}}}\\par\\medskip\n")
        truth.update(journal=journal, doi=record['doi'] if own else '')
        source = (f"\\documentclass[10pt]{{article}}\n\\usepackage{{fancyhdr,url}}\n"
                  f"\\pagestyle{{fancy}}\\fancyhf{{}}\\fancyhead[L]{{\\large\\bfseries {journal}}}"
                  f"\\fancyfoot[L]{{\\small \\copyright\\ {year} the authors}}"
                  f"\\fancyfoot[R]{{\\thepage}}\n"
                  f"\\begin{{document}}\n{{\\Large\\bfseries {title}\\par}}\\bigskip\n"
                  f"\\noindent {lines}\\par\\bigskip\n{box}"
                  f"\\section*{{Summary}}{abstract(record, rng)}\n{intro}\\end{{document}}\n")
    elif family == 'names-two-lines':
        # Plain spaces inside the names: the line may break between a
        # given name and its surname.
        marked = ', '.join(f"{name}\\textsuperscript{{{record['member'][i] + 1}}}"
                           for i, name in enumerate(authors))
        places = '\\\\\n'.join(f"\\textsuperscript{{{m + 1}}}{aff_text(affs[m])}, "
                               f"{affs[m]['city']}" for m in sorted(set(record['member'])))
        head = f"Preprint {year}"
        source = (f"\\documentclass[11pt]{{article}}\n\\usepackage{{fancyhdr,url}}\n"
                  f"\\fancypagestyle{{plain}}{{\\fancyhf{{}}\\fancyhead[R]{{\\small {head}}}"
                  f"\\fancyfoot[C]{{\\thepage}}}}\n"
                  f"\\begin{{document}}\n\\begin{{center}}{{\\LARGE\\bfseries {title}\\par}}"
                  f"\\vspace{{1em}}\n\\parbox{{0.62\\textwidth}}{{\\centering\\large {marked}}}\\par"
                  f"\\vspace{{0.7em}}{{\\small {places}\\par}}\\end{{center}}\n"
                  f"\\thispagestyle{{plain}}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
    elif family == 'acmart-sigconf-many':
        people = '\n'.join(
            f"\\author{{{name}}}\n\\email{{{email(record, i)}}}\n\\affiliation{{\\institution{{"
            f"{affs[record['member'][i]]['place']}}}\\city{{"
            f"{affs[record['member'][i]]['city'].split(',')[0]}}}\\country{{"
            f"{affs[record['member'][i]]['city'].split(', ')[-1]}}}}}"
            for i, name in enumerate(authors))
        conference = f"{record['conference']} '{year % 100:02d}"
        source = (f"\\documentclass[sigconf]{{acmart}}\n"
                  f"\\setcopyright{{acmcopyright}}\\copyrightyear{{{year}}}\\acmYear{{{year}}}\n"
                  f"\\acmDOI{{{record['doi']}}}\n"
                  f"\\acmConference[{conference}]{{{record['conference']} {year}}}"
                  f"{{{record['month']} {record['day']}--{record['day'] + 2}, {year}}}"
                  f"{{New York, NY, USA}}\n"
                  f"\\acmBooktitle{{Proceedings of {record['conference']} {year}}}\n"
                  f"\\acmISBN{{978-1-4503-{record['id']:04d}-2/{year % 100:02d}/"
                  f"{MONTHS.index(record['month']) + 1:02d}}}\n"
                  f"\\begin{{document}}\n\\title{{{title}}}\n{people}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n"
                  f"\\keywords{{variability, testing}}\n\\maketitle\n{intro}\\end{{document}}\n")
        # The book title is where the paper appears, as jmlr's proceedings
        # are: the journal where the page's reference format prints it whole
        # ("In Proceedings of KDD 2019."), none where a column breaks it.
        truth.update(doi=record['doi'], venue=f"Proceedings of {record['conference']} {year}")
    elif family == 'llncs-institutes':
        index = {m: k + 1 for k, m in enumerate(used)}
        people = ' \\and '.join(f"{name}\\inst{{{index[record['member'][i]]}}}"
                                for i, name in enumerate(authors))
        institutes = ' \\and\n'.join(
            f"{aff_text(affs[m])}, {affs[m]['city']}\\\\ \\email{{"
            + ', '.join(email(record, i) for i in range(len(authors)) if record['member'][i] == m)
            + '}' for m in used)
        source = (f"\\documentclass{{llncs}}\n\\usepackage{{url}}\n\\begin{{document}}\n"
                  f"\\title{{{title}}}\n\\author{{{people}}}\n"
                  f"\\authorrunning{{{record['people'][0][1]} et al.}}\n"
                  f"\\institute{{{institutes}}}\n\\maketitle\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n{intro}"
                  f"\\end{{document}}\n")
        truth['year'] = ''
    elif family == 'elsarticle-marks':
        journal = rng.choice(['Journal of Computational Physics', 'Pattern Recognition',
                              'Computers \\& Education', 'Information and Software Technology'])
        people = '\n'.join(f"\\author[a{record['member'][i]}]{{{name}}}\\ead{{{email(record, i)}}}"
                           + ("\\cortext[cor]{Corresponding author}" if i == 0 else '')
                           for i, name in enumerate(authors))
        places = '\n'.join(f"\\affiliation[a{m}]{{organization={{{affs[m]['department']}, "
                           f"{affs[m]['place']}}}, city={{{affs[m]['city'].split(',')[0]}}}}}"
                           for m in used)
        source = (f"\\documentclass[preprint,12pt]{{elsarticle}}\n\\usepackage{{url}}\n"
                  f"\\journal{{{journal}}}\n\\begin{{document}}\n"
                  f"\\renewcommand{{\\today}}{{{date}}}\n"
                  f"\\begin{{frontmatter}}\n\\title{{{title}}}\n{people}\n{places}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n"
                  f"\\end{{frontmatter}}\n{intro}\\end{{document}}\n")
        truth['journal'] = journal.replace('\\&', '&')
    else:  # revtex-groups
        groups = []
        for m in used:
            members = [i for i in range(len(authors)) if record['member'][i] == m]
            groups.append('\n'.join(f"\\author{{{authors[i]}}}\\email{{{email(record, i)}}}"
                                    for i in members)
                          + f"\n\\affiliation{{{aff_text(affs[m])}, {affs[m]['city']}}}")
        source = (f"\\documentclass[aps,prd,twocolumn,superscriptaddress]{{revtex4-2}}\n"
                  f"\\begin{{document}}\n\\title{{{title}}}\n" + '\n'.join(groups) +
                  f"\n\\date{{Received {record['day']} {record['month']} {record['received']}; "
                  f"published {date}. DOI: {record['doi']}}}\n"
                  f"\\begin{{abstract}}{abstract(record, rng)}\\end{{abstract}}\n\\maketitle\n"
                  f"{intro}\\end{{document}}\n")
        truth['doi'] = record['doi']
    return source, truth


def records(family_name, count, lists, seed):
    """The family's records and sources, drawn from a generator of its own."""
    rng = random.Random(f'{seed}-{family_name}')
    many = {'acmart-sigconf-many': (5, 10), 'names-two-lines': (6, 10),
            'two-column-names': (3, 8), 'ieee-author-blocks': (2, 6)}
    many.update(families_bylines.AUTHOR_RANGES)
    many.update(families_shapes.AUTHOR_RANGES)
    for index in range(count):
        record = make_record(rng, family_name, index, lists, many.get(family_name, (1, 5)))
        source, truth = (families_heads.tex if family_name in families_heads.FAMILIES
                         else tex)(record, rng)
        yield record, source, truth


# Journal head lines and titles, the bylines and the shapes of real
# papers: modules of their own.
import families_heads  # noqa: E402
import families_bylines  # noqa: E402
import families_shapes  # noqa: E402

FAMILIES += families_heads.FAMILIES + families_bylines.FAMILIES + families_shapes.FAMILIES
CLASS_FILES.update(families_heads.CLASS_FILES)
CLASS_FILES.update(families_bylines.CLASS_FILES)
CLASS_FILES.update(families_shapes.CLASS_FILES)
