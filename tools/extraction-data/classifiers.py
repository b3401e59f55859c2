"""Title and author line classifiers, trained on first pages typeset with
pdfLaTeX from records of known truth. The pages draw on the layouts of the
article class in one and two columns, a preprint with a rotated stamp in its
margin, the IEEE journal and conference classes and elsarticle, in several
fonts, with authors marked to their institutions (sometimes in capitals),
the institutions, e-mails and running heads. The program's own extraction
and feature code writes the training data (trainer/); libsvm's tools scale
and train. The context model learns from first-pass labels that the line
model predicts on pages it was not trained on. Held out for the benchmark: a
fifth of the records and the whole revtex layout family; the evaluation set's
other classes (acmart, llncs, amsart, mnras, aastex) are never drawn on.

Real layouts join the typeset pages when EXTRACTION_REAL_LAYOUTS names
folders (separated by ":") that hold PDFs and a truth.tsv of file, class or
package, group, title, authors (";"), and after year, journal and DOI the
family and the split: the evaluation set that
tools/extraction-eval/make-evaluation-set.sh builds (the publisher classes
and their shipped samples) and the real papers of make-real-set.sh. Their
pages go in turn to the line model and the context model; they draw nothing
from the random generator, so the typeset pages and the benchmark's sample
stay as they were. Pages of the held-out split never join: the benchmark
checks the models on them.
"""

import os
import random
import shutil
import subprocess
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDS = 360
HELD_OUT_FAMILY = 'revtex'
# The benchmark's sample: held-out pages of the seen layouts and of the
# unseen one, each with its truth.
SAMPLE_PER_KIND = 20
# The real papers are a few dozen pages among hundreds of generated ones:
# each counts this many times, so the models learn their layouts too.
REAL_PAPER_WEIGHT = 4
REAL_PAPERS_FOLDER = 'real-papers'
FONTS = ['', '\\usepackage{mathptmx}', '\\usepackage{mathpazo}',
         '\\usepackage{helvet}\\renewcommand{\\familydefault}{\\sfdefault}',
         '\\usepackage{lmodern}', '\\usepackage{charter}', '\\usepackage{tgtermes}',
         '\\usepackage{tgpagella}']
INSTITUTES = ['Department of Physics', 'School of Engineering', 'Institute of Mathematics',
              'Laboratory for Computing', 'Faculty of Science', 'Research Centre for Energy']
COUNTRIES = ['Germany', 'Japan', 'Canada', 'Brazil', 'India', 'Kenya', 'Norway', 'Australia',
             'Chile', 'Italy']
MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
          'September', 'October', 'November', 'December']
ARXIV_CATEGORIES = ['cs.LG', 'astro-ph.GA', 'math.PR', 'hep-th', 'q-bio.PE', 'cond-mat.str-el']
SYLLABLES = ['ka', 'lo', 'mi', 'ren', 'tu', 'sa', 'vor', 'el', 'dri', 'no', 'qua', 'zel', 'bi',
             'tran', 'fu', 'go', 'mer', 'pi', 'lan', 'os']


def invented(rng, parts):
    return ''.join(rng.choice(SYLLABLES) for _ in range(parts))


def make_record(rng, index, given, family, vocabulary, journals, outside):
    if outside:
        # Names and words the shipped lists do not hold.
        authors = [(invented(rng, 2).capitalize(), invented(rng, 3).capitalize())
                   for _ in range(rng.randint(1, 4))]
        words = [invented(rng, rng.randint(2, 4)) for _ in range(rng.randint(5, 12))]
    else:
        authors = [(rng.choice(given), rng.choice(family)) for _ in range(rng.randint(1, 4))]
        words = rng.sample(vocabulary, rng.randint(5, 12))
    title = ' '.join(words).capitalize()
    journal = rng.choice(journals)
    places = [rng.choice(vocabulary).capitalize() for _ in range(3)]
    return {'id': index, 'title': title, 'authors': [f'{g} {f}' for g, f in authors],
            'journal': journal, 'year': rng.randint(1960, 2023), 'volume': rng.randint(1, 300),
            'issue': rng.randint(1, 12), 'first': rng.randint(1, 2000),
            'doi': f'10.{rng.randint(1000, 9999)}/{invented(rng, 3)}.{rng.randint(100, 99999)}',
            'abstract': ' '.join(rng.choice(vocabulary) for _ in range(rng.randint(60, 120))),
            'body': ' '.join(rng.choice(vocabulary) for _ in range(rng.randint(150, 300))),
            'affiliation': f'Department of {rng.choice(vocabulary).capitalize()}, '
                           f'University of {places[0]}',
            # Up to three institutions the authors' marks point to.
            'affiliations': [f'{rng.choice(INSTITUTES)}, {rng.choice(vocabulary).capitalize()} '
                             f'University, {place}, {rng.choice(COUNTRIES)}' for place in places],
            'month': rng.choice(MONTHS), 'day': rng.randint(1, 28),
            'cited': rng.randint(1950, 2020)}


def real_page_records(rng, vocabulary, journals):
    """Pages for the real entries of the TeX packages' example bibliographies:
    their titles and authors, the rest of the page made up."""
    import reference_models
    records = []
    for item_type in sorted(set(reference_models.BIB_TYPES.values())):
        for item, _ in reference_models.real_records(item_type):
            authors = [f"{p['given']} {p['family']}".strip() for p in item['author']]
            record = make_record(rng, 0, ['x'], ['x'], vocabulary, journals, outside=False)
            record.update({'title': item['title'], 'authors': authors})
            records.append(record)
    return records


def latex_text(text):
    for a, b in (('\\', ' '), ('&', '\\&'), ('%', '\\%'), ('$', '\\$'), ('#', '\\#'),
                 ('_', '\\_'), ('{', ''), ('}', ''), ('~', ' '), ('^', ' ')):
        text = text.replace(a, b)
    return text


def ascii_word(text):
    return ''.join(c for c in unicodedata.normalize('NFKD', text).lower()
                   if c.isascii() and c.isalnum())


def emails(authors, place):
    """Each author's address at the first institution's domain."""
    result = []
    for author in authors:
        parts = author.split() or ['x']
        result.append(f"{ascii_word(parts[0])[:1] or 'x'}.{ascii_word(parts[-1]) or 'x'}"
                      f"@{ascii_word(place) or 'uni'}.edu")
    return result


def front_matter(record, rng):
    """The pieces around the title every layout draws on: authors with their
    institutions' marks, the institutions, e-mails, a running head."""
    authors = [latex_text(a) for a in record['authors']]
    count = min(len(authors), rng.randint(1, 3))
    affiliations = [latex_text(a) for a in record['affiliations'][:count]]
    # Every institution has an author; the authors after them any of the
    # institutions.
    marks = list(range(count)) + [rng.randrange(count) for _ in authors[count:]]
    if rng.random() < 0.2:
        authors = [a.upper() for a in authors]
    journal = latex_text(record['journal'])
    pages = f"{record['first']}--{record['first'] + rng.randint(5, 30)}"
    heads = [f"{journal}, Vol.~{record['volume']}, No.~{record['issue']}, pp.~{pages}, "
             f"{record['year']}. doi:{record['doi']}",
             f"{journal} {record['volume']} ({record['year']}) {pages}",
             f"Preprint submitted to {journal}"]
    place = record['affiliations'][0].split(', ')[-2]
    return {'authors': authors, 'affiliations': affiliations, 'marks': marks,
            'emails': [latex_text(e) for e in emails(record['authors'], place)],
            'journal': journal, 'head': rng.choice(heads), 'citation': heads[0],
            'date': f"{record['month']} {record['day']}, {record['year']}"}


def joined(names):
    return ', '.join(names[:-1]) + (' and ' if len(names) > 1 else '') + names[-1]


def introduction(record):
    """A body that cites older work, as a first page's text does."""
    return (f"\\section{{Introduction}}\nSince the work of Holloway et al. ({record['cited']}) "
            f"the question has stayed open [{record['cited'] % 17 + 1}]. {record['body']}\n")


def article(record, family, font, rng, parts):
    """The article class in one or two columns; the preprint adds a rotated
    stamp in the left margin and the date it was typeset."""
    columns = ('twocolumn' if family == 'article2'
               else rng.choice(['twocolumn', 'onecolumn']) if family == 'preprint'
               else 'onecolumn')
    options = f"{rng.choice(['10pt', '11pt', '12pt'])},{columns}"
    many = len(parts['affiliations']) > 1
    names = [a + (f"$^{{{m + 1}}}$" if many else '') for a, m in zip(parts['authors'],
                                                                  parts['marks'])]
    institutions = ' \\\\ '.join((f"$^{{{i + 1}}}$" if many else '') + a
                                 for i, a in enumerate(parts['affiliations']))
    people = ' \\and '.join(names) if rng.random() < 0.5 else joined(names)
    contact = (f" \\\\ \\texttt{{{', '.join(parts['emails'])}}}" if rng.random() < 0.6 else '')
    extra = ''
    head = ''
    if family == 'preprint':
        stamp = (f"arXiv:{record['year'] % 100:02d}{record['issue']:02d}."
                 f"{record['id']:05d}v{rng.randint(1, 3)} [{rng.choice(ARXIV_CATEGORIES)}] "
                 f"{record['day']} {record['month'][:3]} {record['year']}")
        extra = (f"\\usepackage{{graphicx,eso-pic}}\n\\AddToShipoutPictureBG*{{\\AtPageLowerLeft"
                 f"{{\\put({rng.randint(18, 40)},{rng.randint(150, 320)}){{\\rotatebox{{90}}"
                 f"{{\\Large\\textsf{{{stamp}}}}}}}}}}}\n")
        date = parts['date']
    else:
        head = (f"\\pagestyle{{myheadings}}\\markright{{{parts['head']}}}\n"
                if rng.random() < 0.8 else '')
        date = ''
    mark = '\\thispagestyle{myheadings}' if head else ''
    return (f"\\documentclass[{options}]{{article}}\n\\usepackage[T1]{{fontenc}}\n{font}\n"
            f"{extra}{head}\\title{{{latex_text(record['title'])}}}\n"
            f"\\author{{{people}\\\\ \\small {institutions}{contact}}}\n\\date{{{date}}}\n"
            f"\\begin{{document}}\n\\maketitle{mark}\n"
            f"\\begin{{abstract}}\n{record['abstract']}\n\\end{{abstract}}\n"
            f"{introduction(record)}\\end{{document}}\n")


def ieee_journal(record, rng, parts):
    head = (f"{parts['journal'].upper()}, VOL. {record['volume']}, NO. {record['issue']}, "
            f"{record['month'].upper()} {record['year']}" if rng.random() < 0.6
            else parts['citation'])
    names = [a.replace(' ', '~') for a in parts['authors']]
    if rng.random() < 0.4:
        names[-1] += ',~\\IEEEmembership{Member,~IEEE}'
    thanks = ''.join(
        f"\\thanks{{{joined([parts['authors'][i] for i, m in enumerate(parts['marks']) if m == k])}"
        f" {'is' if parts['marks'].count(k) == 1 else 'are'} with {a} (e-mail: "
        f"{'; '.join(e for e, m in zip(parts['emails'], parts['marks']) if m == k)}).}}"
        for k, a in enumerate(parts['affiliations']))
    doi = (f"\\thanks{{Digital Object Identifier {record['doi']}}}" if rng.random() < 0.5 else '')
    return (f"\\documentclass[journal]{{IEEEtran}}\n\\usepackage[T1]{{fontenc}}\n"
            f"\\markboth{{{head}}}{{{head}}}\n"
            f"\\title{{{latex_text(record['title'])}}}\n\\author{{{joined(names)}{thanks}{doi}}}\n"
            f"\\begin{{document}}\n\\maketitle\n"
            f"\\begin{{abstract}}\n{record['abstract']}\n\\end{{abstract}}\n"
            f"{introduction(record)}\\end{{document}}\n")


def ieee_conference(record, rng, parts):
    """Side-by-side author blocks, each with its institution and e-mail."""
    # The department in italics, the rest of the address and the e-mail below.
    addresses = [a.replace(', ', '} \\\\ ', 1) for a in parts['affiliations']]
    blocks = '\n\\and\n'.join(
        f"\\IEEEauthorblockN{{{a}}}\n\\IEEEauthorblockA{{\\textit{{{addresses[m]} \\\\ {e}}}"
        for a, m, e in zip(parts['authors'], parts['marks'], parts['emails']))
    pubid = ''
    if rng.random() < 0.6:
        pubid = (f"\\IEEEoverridecommandlockouts\\IEEEpubid{{\\makebox[\\columnwidth]"
                 f"{{978-1-{rng.randint(1000, 9999)}-{record['id']:04d}-0/"
                 f"{record['year'] % 100:02d}/\\$31.00~\\copyright{record['year']} "
                 f"IEEE\\hfill}}\\hspace{{\\columnsep}}\\makebox[\\columnwidth]{{}}}}\n")
    return (f"\\documentclass[conference]{{IEEEtran}}\n\\usepackage[T1]{{fontenc}}\n"
            f"\\begin{{document}}\n\\title{{{latex_text(record['title'])}}}\n"
            f"\\author{{{blocks}}}\n\\maketitle\n{pubid}"
            f"\\begin{{abstract}}\n{record['abstract']}\n\\end{{abstract}}\n"
            f"{introduction(record)}\\end{{document}}\n")


def elsarticle(record, font, rng, parts):
    options = f"{rng.choice(['preprint', 'review', '1p', '3p', '5p'])},{rng.choice(['10pt', '12pt'])}"
    letters = 'abc'
    corresponding = rng.random() < 0.5
    reference = '\\corref{cor1}'
    people = '\n'.join(
        f"\\author[{letters[m]}]{{{a}{reference if corresponding and i == 0 else ''}}}"
        + (f"\\ead{{{e}}}" if rng.random() < 0.5 else '')
        for i, (a, m, e) in enumerate(zip(parts['authors'], parts['marks'], parts['emails'])))
    if corresponding:
        people += '\n\\cortext[cor1]{Corresponding author}'
    if rng.random() < 0.5:
        places = '\n'.join(f"\\address[{letters[i]}]{{{a}}}"
                           for i, a in enumerate(parts['affiliations']))
    else:
        places = '\n'.join(
            f"\\affiliation[{letters[i]}]{{organization={{{', '.join(a.split(', ')[:2])}}}, "
            f"city={{{a.split(', ')[2]}}}, country={{{a.split(', ')[3]}}}}}"
            for i, a in enumerate(parts['affiliations']))
    citation = f"{parts['citation']}\n\n" if rng.random() < 0.4 else ''
    keywords = ' \\sep '.join(record['abstract'].split()[:4])
    return (f"\\documentclass[{options}]{{elsarticle}}\n\\usepackage[T1]{{fontenc}}\n{font}\n"
            f"\\journal{{{parts['journal']}}}\n"
            f"\\begin{{document}}\n\\begin{{frontmatter}}\n\\title{{{latex_text(record['title'])}}}\n"
            f"{people}\n{places}\n"
            f"\\begin{{abstract}}\n{citation}{record['abstract']}\n\\end{{abstract}}\n"
            f"\\begin{{keyword}}\n{keywords}\n\\end{{keyword}}\n"
            f"\\end{{frontmatter}}\n{introduction(record)}\\end{{document}}\n")


def document(record, family, font, rng):
    parts = front_matter(record, rng)
    if family in ('article1', 'article2', 'preprint'):
        return article(record, family, font, rng, parts)
    if family == 'ieee':
        return ieee_journal(record, rng, parts)
    if family == 'ieee-conference':
        return ieee_conference(record, rng, parts)
    if family == 'elsarticle':
        return elsarticle(record, font, rng, parts)
    people = '\n'.join(f"\\author{{{a}}}" for a in parts['authors'])
    return (f"\\documentclass[aps,prl,twocolumn]{{revtex4-2}}\n\\usepackage[T1]{{fontenc}}\n"
            f"\\begin{{document}}\n\\title{{{latex_text(record['title'])}}}\n{people}\n"
            f"\\affiliation{{{parts['affiliations'][0]}}}\n\\date{{{parts['citation']}}}\n"
            f"\\begin{{abstract}}\n{record['abstract']}\n\\end{{abstract}}\n\\maketitle\n"
            f"{introduction(record)}\\end{{document}}\n")


def typeset(work, record, family, font, rng):
    name = f"page-{record['id']:04d}"
    with open(os.path.join(work, name + '.tex'), 'w', encoding='utf-8') as f:
        f.write(document(record, family, font, rng))
    environment = dict(os.environ, FORCE_SOURCE_DATE='1')
    result = subprocess.run(['pdflatex', '-interaction=batchmode', '-halt-on-error', name + '.tex'],
                            cwd=work, capture_output=True, env=environment)
    pdf = os.path.join(work, name + '.pdf')
    return pdf if result.returncode == 0 and os.path.exists(pdf) else None


def write_pages(path, pages):
    with open(path, 'w', encoding='utf-8') as f:
        for pdf, record in pages:
            f.write(f"{pdf}\t{record['title']}\t{';'.join(record['authors'])}\n")


def real_layout_folders():
    return list(filter(None, os.environ.get('EXTRACTION_REAL_LAYOUTS', '').split(':')))


def layout_rows(folder):
    """The rows of one real-layout folder's truth.tsv whose PDF is there."""
    with open(os.path.join(folder, 'truth.tsv'), encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if line.startswith('#') or len(fields) < 5 or not fields[3]:
                continue
            if os.path.exists(os.path.join(folder, fields[0])):
                yield fields


def held_out(fields):
    return len(fields) > 9 and fields[9] == 'held-out'


def layout_pages(folder):
    """The pages of one real-layout folder that training may use, in file
    order, with their truth."""
    rows = [(os.path.join(folder, fields[0]),
             {'title': fields[3], 'authors': [a for a in fields[4].split(';') if a]})
            for fields in layout_rows(folder) if not held_out(fields)]
    return sorted(rows, key=lambda page: page[0])


def layout_families(folder):
    """Per family of a real-layout folder: its pages trained on and held out."""
    families = {}
    for fields in layout_rows(folder):
        family = fields[8] if len(fields) > 8 and fields[8] else fields[2]
        entry = families.setdefault(family, {'trainedOn': 0, 'heldOut': 0})
        entry['heldOut' if held_out(fields) else 'trainedOn'] += 1
    return dict(sorted(families.items()))


def real_layout_pages():
    """The pages of the real-layout folders, folder by folder."""
    return [page for folder in real_layout_folders() for page in layout_pages(folder)]


def weighted(pages):
    """The pages with each real paper repeated REAL_PAPER_WEIGHT times."""
    return [page for page in pages
            for _ in range(REAL_PAPER_WEIGHT
                           if os.path.basename(os.path.dirname(page[0])) == REAL_PAPERS_FOLDER
                           else 1)]


# svm-train's cost and class weights (1 author, 2 title). Author and title
# lines are a few in a hundred: unweighted, the models give up a page's one
# author line sooner than a few hundred body lines, and the context model,
# which has the last word, missed whole bylines of real papers the earlier
# models read. The context model weighs authors the most.
LINE_TRAINING = ['-c', '4', '-w1', '2', '-w2', '2']
CONTEXT_TRAINING = ['-c', '4', '-w1', '4', '-w2', '2']


def train(tool, resources, pages, data, model, range_file, line_model=None):
    """Trains one model; returns the number of training lines by label."""
    command = [tool, resources, 'train', pages, data]
    if line_model:
        command += list(line_model)
    subprocess.run(command, check=True, capture_output=True)
    labels = {}
    with open(data) as f:
        for line in f:
            label = line.split(' ', 1)[0]
            labels[label] = labels.get(label, 0) + 1
    scaled = data + '.scaled'
    with open(scaled, 'w') as out:
        subprocess.run(['svm-scale', '-l', '-1', '-u', '1', '-s', range_file, data], stdout=out,
                       check=True)
    options = CONTEXT_TRAINING if line_model else LINE_TRAINING
    subprocess.run(['svm-train', '-q'] + options + [scaled, model], check=True)
    return labels


def write_sample(sample, held_out, counts):
    """Copies a share of the held-out pages and their truth for the benchmark."""
    if os.path.isdir(sample):
        shutil.rmtree(sample)
    os.makedirs(sample)
    unseen = [page for page in held_out if page[1]['family'] == HELD_OUT_FAMILY]
    seen = [page for page in held_out if page[1]['family'] != HELD_OUT_FAMILY]
    chosen = unseen[:SAMPLE_PER_KIND] + seen[:SAMPLE_PER_KIND]
    with open(os.path.join(sample, 'truth.tsv'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('# file, layout (seen or unseen), title, authors separated by ";"\n')
        for pdf, record in chosen:
            name = os.path.basename(pdf)
            shutil.copyfile(pdf, os.path.join(sample, name))
            layout = 'unseen' if record['family'] == HELD_OUT_FAMILY else 'seen'
            f.write(f"{name}\t{layout}\t{record['title']}\t{';'.join(record['authors'])}\n")
    counts['bench/extraction-sample/unseen-layout-pages'] = len(unseen[:SAMPLE_PER_KIND])
    counts['bench/extraction-sample/seen-layout-pages'] = len(seen[:SAMPLE_PER_KIND])


def make(resources, tool, given, family, vocabulary, journals, counts, seed):
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix='extraction-corpus-')
    families = ['article1', 'article2', 'preprint', 'ieee', 'ieee-conference', 'elsarticle',
                HELD_OUT_FAMILY]
    training, held_out = [], []
    real = real_page_records(rng, vocabulary, journals)
    counts['classifiers/tex-entries'] = len(real)
    for index in range(RECORDS + len(real)):
        held = index % 5 == 0
        family_name = rng.choice(families)
        if index < len(real):
            record = dict(real[index], id=index)
        else:
            record = make_record(rng, index, given, family, vocabulary, journals,
                                 outside=held and rng.random() < 0.5)
        pdf = typeset(work, record, family_name, rng.choice(FONTS), rng)
        if not pdf:
            counts.setdefault('classifiers/failed-pages', 0)
            counts['classifiers/failed-pages'] += 1
            continue
        record['family'] = family_name
        (held_out if held or family_name == HELD_OUT_FAMILY else training).append((pdf, record))
    split = len(training) * 3 // 5
    real = real_layout_pages()
    line_pages = os.path.join(work, 'line-pages.tsv')
    context_pages = os.path.join(work, 'context-pages.tsv')
    line_real, context_real = weighted(real[0::2]), weighted(real[1::2])
    write_pages(line_pages, training[:split] + line_real)
    write_pages(context_pages, training[split:] + context_real)
    counts['classifiers/real-paper-weight'] = REAL_PAPER_WEIGHT
    counts['classifiers/real-layout-pages'] = len(real)
    out = os.path.join(resources, 'generated-svm-models')
    os.makedirs(out, exist_ok=True)
    line = (os.path.join(out, 'line-classifier.model'), os.path.join(out, 'line-classifier.range'))
    context = (os.path.join(out, 'context-classifier.model'),
               os.path.join(out, 'context-classifier.range'))
    for label, count in train(tool, resources, line_pages, os.path.join(work, 'line.data'),
                              line[0], line[1]).items():
        counts[f'classifiers/line-instances/{label}'] = count
    for label, count in train(tool, resources, context_pages, os.path.join(work, 'context.data'),
                              context[0], context[1], line).items():
        counts[f'classifiers/context-instances/{label}'] = count
    counts['classifiers/line-pages'] = split + len(line_real)
    counts['classifiers/context-pages'] = len(training) - split + len(context_real)
    counts['classifiers/held-out-pages'] = len(held_out)
    write_sample(os.path.join(os.path.dirname(resources), 'bench', 'extraction-sample'), held_out,
                 counts)
    shutil.rmtree(work)
