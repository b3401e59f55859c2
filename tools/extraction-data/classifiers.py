"""Title and author line classifiers, trained on first pages typeset with
pdfLaTeX from records of known truth. The program's own extraction and
feature code writes the training data (trainer/); libsvm's tools scale and
train. The context model learns from first-pass labels that the line model
predicts on pages it was not trained on. Held out for the benchmark: a fifth
of the records and the whole revtex layout family.
"""

import os
import random
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDS = 240
HELD_OUT_FAMILY = 'revtex'
# The benchmark's sample: held-out pages of the seen layouts and of the
# unseen one, each with its truth.
SAMPLE_PER_KIND = 20
FONTS = ['', '\\usepackage{mathptmx}', '\\usepackage{mathpazo}',
         '\\usepackage{helvet}\\renewcommand{\\familydefault}{\\sfdefault}']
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
    return {'id': index, 'title': title, 'authors': [f'{g} {f}' for g, f in authors],
            'journal': journal, 'year': rng.randint(1960, 2023), 'volume': rng.randint(1, 300),
            'issue': rng.randint(1, 12), 'first': rng.randint(1, 2000),
            'doi': f'10.{rng.randint(1000, 9999)}/{invented(rng, 3)}.{rng.randint(100, 99999)}',
            'abstract': ' '.join(rng.choice(vocabulary) for _ in range(rng.randint(60, 120))),
            'body': ' '.join(rng.choice(vocabulary) for _ in range(rng.randint(150, 300))),
            'affiliation': f'Department of {rng.choice(vocabulary).capitalize()}, '
                           f'University of {rng.choice(vocabulary).capitalize()}'}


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


def document(record, family, font, rng):
    title = latex_text(record['title'])
    authors = [latex_text(a) for a in record['authors']]
    journal = latex_text(record['journal'])
    pages = f"{record['first']}--{record['first'] + rng.randint(5, 30)}"
    citation = (f"{journal}, Vol.~{record['volume']}, No.~{record['issue']}, pp.~{pages}, "
                f"{record['year']}. doi:{record['doi']}")
    affiliation = latex_text(record['affiliation'])
    abstract = record['abstract']
    body = record['body']
    if family in ('article1', 'article2'):
        options = '10pt,twocolumn' if family == 'article2' else rng.choice(['10pt', '11pt', '12pt'])
        joined = ' \\and '.join(authors)
        return (f"\\documentclass[{options}]{{article}}\n\\usepackage[T1]{{fontenc}}\n{font}\n"
                f"\\pagestyle{{myheadings}}\\markright{{{citation}}}\n"
                f"\\title{{{title}}}\n\\author{{{joined}\\\\ \\small {affiliation}}}\n\\date{{}}\n"
                f"\\begin{{document}}\n\\maketitle\\thispagestyle{{myheadings}}\n"
                f"\\begin{{abstract}}\n{abstract}\n\\end{{abstract}}\n"
                f"\\section{{Introduction}}\n{body}\n\\end{{document}}\n")
    if family == 'ieee':
        joined = ', '.join(authors[:-1]) + (' and ' if len(authors) > 1 else '') + authors[-1]
        return (f"\\documentclass[journal]{{IEEEtran}}\n\\usepackage[T1]{{fontenc}}\n"
                f"\\markboth{{{citation}}}{{{journal}}}\n"
                f"\\title{{{title}}}\n\\author{{{joined}\\thanks{{{affiliation}}}}}\n"
                f"\\begin{{document}}\n\\maketitle\n"
                f"\\begin{{abstract}}\n{abstract}\n\\end{{abstract}}\n"
                f"\\section{{Introduction}}\n{body}\n\\end{{document}}\n")
    if family == 'elsarticle':
        people = '\n'.join(f"\\author{{{a}}}" for a in authors)
        return (f"\\documentclass[preprint,{rng.choice(['10pt', '12pt'])}]{{elsarticle}}\n"
                f"\\usepackage[T1]{{fontenc}}\n{font}\n\\journal{{{journal}}}\n"
                f"\\begin{{document}}\n\\begin{{frontmatter}}\n\\title{{{title}}}\n{people}\n"
                f"\\address{{{affiliation}}}\n"
                f"\\begin{{abstract}}\n{citation}\n\n{abstract}\n\\end{{abstract}}\n"
                f"\\end{{frontmatter}}\n\\section{{Introduction}}\n{body}\n\\end{{document}}\n")
    people = '\n'.join(f"\\author{{{a}}}" for a in authors)
    return (f"\\documentclass[aps,prl,twocolumn]{{revtex4-2}}\n\\usepackage[T1]{{fontenc}}\n"
            f"\\begin{{document}}\n\\title{{{title}}}\n{people}\n"
            f"\\affiliation{{{affiliation}}}\n\\date{{{citation}}}\n"
            f"\\begin{{abstract}}\n{abstract}\n\\end{{abstract}}\n\\maketitle\n"
            f"\\section{{Introduction}}\n{body}\n\\end{{document}}\n")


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
    subprocess.run(['svm-train', '-q', '-c', '4', scaled, model], check=True)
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
    families = ['article1', 'article2', 'ieee', 'elsarticle', HELD_OUT_FAMILY]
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
    line_pages = os.path.join(work, 'line-pages.tsv')
    context_pages = os.path.join(work, 'context-pages.tsv')
    write_pages(line_pages, training[:split])
    write_pages(context_pages, training[split:])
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
    counts['classifiers/line-pages'] = split
    counts['classifiers/context-pages'] = len(training) - split
    counts['classifiers/held-out-pages'] = len(held_out)
    write_sample(os.path.join(os.path.dirname(resources), 'bench', 'extraction-sample'), held_out,
                 counts)
    shutil.rmtree(work)
