#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

#include <poppler-qt5.h>

// Reads a PDF the tests wrote back through poppler's Qt binding: words with
// their boxes in PDF points (y upwards, from the lower-left corner of the
// page as shown), annotations, rendered pages.
namespace PopplerReadBack {

struct Word
{
    QString text;
    QRectF box; // left, bottom (y), width, height: y upwards
};

inline std::unique_ptr<Poppler::Document> open(const QString &path)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    return document;
}

inline std::unique_ptr<Poppler::Page> page(Poppler::Document *document, int pageNumber)
{
    return std::unique_ptr<Poppler::Page>(document ? document->page(pageNumber - 1) : nullptr);
}

inline QList<Word> words(Poppler::Page *page)
{
    QList<Word> result;
    if (!page)
        return result;
    const double height = page->pageSizeF().height();
    const QList<Poppler::TextBox *> boxes = page->textList();
    for (Poppler::TextBox *box : boxes) {
        const QRectF r = box->boundingBox();
        result.append({box->text(), QRectF(r.left(), height - r.bottom(), r.width(), r.height())});
        delete box;
    }
    return result;
}

inline QList<Word> wordsNamed(Poppler::Page *page, const QString &text)
{
    QList<Word> result;
    for (const Word &word : words(page)) {
        if (word.text == text)
            result.append(word);
    }
    return result;
}

// Whether a word's box stands on the baseline: the box reaches below it by
// no more than a glyph's descent and above it.
inline bool standsOn(const Word &word, double baseline, double fontSize)
{
    const double bottom = word.box.top();
    const double top = word.box.bottom();
    return bottom <= baseline + 1 && bottom >= baseline - 0.35 * fontSize - 1 && top > baseline;
}

inline QList<Poppler::Annotation *> annotations(Poppler::Page *page,
                                                Poppler::Annotation::SubType type)
{
    QList<Poppler::Annotation *> result;
    const QList<Poppler::Annotation *> all = page->annotations();
    for (Poppler::Annotation *annotation : all) {
        if (annotation->subType() == type)
            result.append(annotation);
        else
            delete annotation;
    }
    return result;
}

} // namespace PopplerReadBack
