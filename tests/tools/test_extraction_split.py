"""The evaluation set's split into tuned and held-out pages, and the
classifiers' training leaving the held-out ones out."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'extraction-eval'))
sys.path.insert(0, os.path.join(ROOT, 'tools', 'extraction-data'))
import classifiers  # noqa: E402
import split  # noqa: E402


def rows(family, count, group='unseen'):
    return [[f'{family}-{i:04d}.pdf', 'cls', group, f'Title {i}', 'Ann Author', '2020', '', '',
             family] for i in range(count)]


def held(result):
    return {row[0] for row in result if len(row) > split.SPLIT and row[split.SPLIT] == split.HELD_OUT}


class SplitTest(unittest.TestCase):
    def test_a_third_of_each_family_is_held_out(self):
        for sizes in ([20], [1, 2, 3], [9, 20, 4], [5, 5, 5, 5]):
            with self.subTest(sizes=sizes):
                table = [row for n, size in enumerate(sizes) for row in rows(f'f{n}', size)]
                result = split.with_split(table)
                for n, size in enumerate(sizes):
                    family = [row for row in result if row[split.FAMILY] == f'f{n}']
                    self.assertEqual(sum(row[split.SPLIT] == split.HELD_OUT for row in family),
                                     round(size / 3))
                self.assertEqual({row[split.SPLIT] for row in result} - {split.TUNE, split.HELD_OUT},
                                 set())

    def test_a_paper_keeps_its_part_when_other_families_grow_or_rows_move(self):
        first = held(split.with_split(rows('a', 12) + rows('b', 3)))
        grown = held(split.with_split(rows('b', 30) + list(reversed(rows('a', 12)))))
        self.assertEqual({name for name in first if name.startswith('a-')},
                         {name for name in grown if name.startswith('a-')})

    def test_rows_without_a_family_take_their_group_and_a_stale_split_is_redone(self):
        old = [row[:8] for row in rows('x', 6, group='r-vignettes')]
        stale = [row + [split.HELD_OUT] for row in rows('y', 6)]
        result = split.with_split(old + stale)
        self.assertEqual({row[split.FAMILY] for row in result[:6]}, {'r-vignettes'})
        self.assertTrue(all(len(row) == 10 for row in result))
        self.assertEqual(sum(row[split.SPLIT] == split.HELD_OUT for row in result[6:]), 2)

    def test_the_file_is_rewritten_with_its_comments_and_readable_columns(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'truth.tsv')
            with open(path, 'w', encoding='utf-8') as f:
                f.write('# file\tclass\n')
                for row in rows('z', 3):
                    f.write('\t'.join(row[:8]) + '\n')
            sys.argv = ['split.py', path]
            split.main()
            with open(path, encoding='utf-8') as f:
                lines = f.read().splitlines()
        self.assertEqual(lines[0], '# file\tclass')
        self.assertEqual([len(line.split('\t')) for line in lines[1:]], [10, 10, 10])
        self.assertEqual(lines[1].split('\t')[:8], rows('z', 3)[0][:8])


class TrainingPagesTest(unittest.TestCase):
    def test_held_out_pages_never_reach_training(self):
        with tempfile.TemporaryDirectory() as folder:
            table = split.with_split(rows('a', 9) + rows('b', 3)) + [
                # A set written before the split: every page may be trained on.
                ['old.pdf', 'pkg', 'r-vignettes', 'Old Title', 'Bo Brown', '', '', '']]
            for row in table:
                open(os.path.join(folder, row[0]), 'w').close()
            # A row whose PDF is missing counts nowhere.
            table.append(['gone.pdf', 'pkg', 'g', 'Gone', 'Cy Cole', '', '', '', 'a', 'tune'])
            with open(os.path.join(folder, 'truth.tsv'), 'w', encoding='utf-8') as f:
                f.write('# header\n')
                for row in table:
                    f.write('\t'.join(row) + '\n')
            trained = {os.path.basename(pdf) for pdf, _ in classifiers.layout_pages(folder)}
            held_out = held(table)
            self.assertEqual(len(held_out), 4)
            self.assertEqual(trained & held_out, set())
            self.assertEqual(trained, {row[0] for row in table[:-1]} - held_out)
            self.assertEqual(classifiers.layout_families(folder), {
                'a': {'trainedOn': 6, 'heldOut': 3}, 'b': {'trainedOn': 2, 'heldOut': 1},
                'r-vignettes': {'trainedOn': 1, 'heldOut': 0}})


if __name__ == '__main__':
    unittest.main()
