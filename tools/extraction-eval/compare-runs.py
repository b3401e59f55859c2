"""Compares two verbose runs of the evaluation bench paper by paper.

    python3 compare-runs.py TRUTH.tsv BEFORE.err AFTER.err

BEFORE.err and AFTER.err are what BM_PdfImportEvaluationSet writes to
stderr with CORVANTA_EVALUATION_VERBOSE set. For every paper whose import
differs, each changed field is printed with its value before and after and
whether it got better or worse: the title and year by the bench's own marks,
the authors by the surnames right, found and missed against the truth. The
other fields the import set are compared whole. The last line counts the
papers with a field worse; the exit code is 1 when there are any.
"""

import csv
import sys
import unicodedata


def surname(name):
    words = name.split()
    plain = unicodedata.normalize('NFKD', words[-1] if words else '')
    return ''.join(c for c in plain if c.isalnum()).lower()


def read_run(path):
    papers = {}
    for line in open(path, encoding='utf-8', errors='replace'):
        parts = line.rstrip('\n').split('\t')
        if len(parts) < 2 or not parts[0].endswith('.pdf'):
            continue
        paper = papers.setdefault(parts[0], {})
        if parts[1] == 'fields':
            paper['fields'] = dict(p.split('=', 1) for p in parts[2:] if '=' in p)
        elif parts[1] != 'time' and len(parts) >= 7:
            for key, part in zip(('title', 'authors', 'year', 'journal', 'doi'), parts[1:6]):
                mark, _, value = part.partition('|')
                paper[key] = (mark, value)
            paper['family'] = parts[6]
    return papers


def author_score(value, truth):
    found = [surname(n) for n in value.split(';') if n.strip()]
    wanted = [surname(n) for n in truth.split(';') if n.strip()]
    right = sum(1 for s in found if s in wanted)
    recalled = sum(1 for s in wanted if s in found)
    first = bool(found) and bool(wanted) and found[0] == wanted[0]
    return right, len(found), recalled, len(wanted), first


def main():
    truth_path, before_path, after_path = sys.argv[1:4]
    truth = {}
    with open(truth_path, encoding='utf-8') as f:
        for row in csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE):
            if row and not row[0].startswith('#'):
                truth[row[0]] = row
    before, after = read_run(before_path), read_run(after_path)
    worse_papers = set()
    for name in sorted(set(before) | set(after)):
        b, a = before.get(name, {}), after.get(name, {})
        if b == a:
            continue
        notes = []
        for key in ('title', 'year', 'journal', 'doi'):
            if b.get(key) != a.get(key):
                (bm, bv), (am, av) = b.get(key, ('0', '')), a.get(key, ('0', ''))
                verdict = 'worse' if am < bm else 'better' if am > bm else 'same mark'
                if verdict == 'same mark' and bm == '0' and key != 'title' and bv == '' and av != '':
                    verdict = 'given where none was'
                notes.append(f'  {key} {verdict}: {bv!r} -> {av!r}')
                if verdict in ('worse', 'given where none was'):
                    worse_papers.add(name)
        if b.get('authors') != a.get('authors'):
            wanted = truth.get(name, [''] * 5)[4]
            bv, av = b.get('authors', ('0', ''))[1], a.get('authors', ('0', ''))[1]
            bs, as_ = author_score(bv, wanted), author_score(av, wanted)
            # Worse: fewer surnames right, more wrong, or the first one lost.
            worse = (as_[0] < bs[0] or as_[1] - as_[0] > bs[1] - bs[0] or as_[2] < bs[2]
                     or (bs[4] and not as_[4]))
            better = not worse and (as_ != bs)
            verdict = 'worse' if worse else 'better' if better else 'same score'
            notes.append(f'  authors {verdict}: {bv!r} -> {av!r} (truth {wanted!r})')
            if worse:
                worse_papers.add(name)
        bf, af = b.get('fields', {}), a.get('fields', {})
        # The document's new id differs on every run; the title is above.
        skip = {'14', '26'}
        for key in sorted(set(bf) | set(af), key=lambda k: int(k) if k.isdigit() else 0):
            if key not in skip and bf.get(key) != af.get(key):
                notes.append(f'  field {key}: {bf.get(key)!r} -> {af.get(key)!r}')
        if notes:
            print(f"{name} ({a.get('family', b.get('family', ''))})")
            print('\n'.join(notes))
    print(f'{len(worse_papers)} papers with a field worse')
    return 1 if worse_papers else 0


if __name__ == '__main__':
    sys.exit(main())
