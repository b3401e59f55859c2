#pragma once

#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "old-metadata-extraction/Line.h"

// Layout rules over the styled lines of a paper's first page: the title set
// in the largest type, the author lines under it, the names in those lines
// and the year the paper itself was published.
class FirstPageRules
{
public:
    struct Title
    {
        QString text;
        // The title's type size over the page's body size; 0 for no title.
        double score = 0;
        // The lines in the title's first size where a smaller line (a
        // subtitle) continues it; empty otherwise.
        QString lead;
    };

    explicit FirstPageRules(const QVector<OldClient::Line> &lines);

    // The plain rule: the first lines set in the page's largest type.
    Title largestFontTitle() const;
    // The same rule past running heads, page numbers, stamps and lines too
    // short to be a title.
    // A line that reads as one of the banners (the journal's name set
    // large above the title) is no title either.
    Title layoutTitle(const QStringList &banners = QStringList()) const;
    // How a candidate title from another extractor fares on the page: the
    // score of the lines that hold its words, 0 when it is not on the page.
    double titleScore(const QString &candidate) const;

    // Whether the page prints the text's letters in their order, whatever
    // its spacing, punctuation and line breaks.
    bool holds(const QString &text) const;

    // The lines between the layout title and the abstract or the first
    // affiliation, e-mail or body line.
    QVector<OldClient::Line> authorLines() const;
    // The person names of the author lines, before any check of each name.
    QStringList authorNames() const;
    // Whether the name's surname stands on a line of the page that is no
    // address, affiliation or editor line.
    bool onNameLine(const QString &name) const;
    // The names in one author line: separators, affiliation marks (digits,
    // symbols, superscript letters) and capitals handled.
    static QStringList namesOfLine(const OldClient::Line &line);
    // Whether a name found elsewhere has the shape the author lines' names
    // must have: two to five capitalised words, the surname last and no
    // initial ("K C" and "T S" are no names).
    static bool isNameShaped(const QString &name);

    // The year of the paper: the arXiv stamp's, then a year where the page
    // says where the paper appears (a venue, "To appear in", the journal's
    // header line), then the latest next to a copyright, publication or
    // submission cue, then one in the page's head or foot; never one in a
    // reference or citation. 0 when none is found.
    int publicationYear() const;
    static int publicationYear(const QStringList &lines, int latestYear);

    // Whether a line of the page prints the year outside references and
    // citations, as a year found elsewhere must to be the paper's own.
    bool printsOwnYear(int year) const;

    // The year of an arXiv stamp in the text, 0 for none.
    static int arxivStampYear(const QString &text);

    // The journal a cue names: "Submitted to X", "Accepted in X", "To appear
    // in X", or a head "X 000, 1-5 (2019)" or "X, Vol. 12, No. 4".
    QString cuedJournal() const;
    // Whether a journal name from the knowledge base is one the page prints:
    // the whole name or one of its abbreviations stands on the page as
    // whole words, it is no part of the title, and a name of one word
    // stands next to a volume or a year.
    bool printsJournal(const QString &journal, const QString &title,
                       const QStringList &abbreviations = QStringList()) const;
    // False for what names no journal: generic words ("Proceedings"),
    // publishers and the placeholders of document classes and templates.
    static bool isJournalName(const QString &name);

    // A section's number alone, or before the section's short heading ("1",
    // "2.1 Background"): where the body begins, never a title's words.
    static bool isSectionStart(const QString &text);

    // The body size: the type size of most words on the page.
    int bodySize() const { return m_bodySize; }

private:
    static int lineSize(const OldClient::Line &line);
    // The author lines; the indexes of the lines the author blocks hold as
    // affiliations without saying so go into affiliations.
    QVector<OldClient::Line> authorLines(QSet<int> *affiliations) const;
    // The line's text without the marks set smaller than most of it after
    // its last word or apart from its words; sub- and superscripts that
    // touch a word stay.
    static QString mainText(const OldClient::Line &line);
    bool titleCandidate(int index, const QStringList &banners = QStringList()) const;
    // The first line of the next row of author blocks after the affiliation
    // line at the index, or -1 when the author block ends there.
    int nextAuthorRow(int affiliation, int nameSize) const;
    // The name line of the next author block set in the names' size after
    // the affiliation line at the index, or -1 when the blocks end there.
    int nextAuthorBlock(int affiliation, const OldClient::Line &names) const;
    // The next block's name that an affiliation line ends in after "and",
    // or no words.
    OldClient::Line nextAuthorBlockAfterAnd(int affiliation) const;
    // How many lines from the index, the first after the title, are a
    // subtitle: announced by the title's colon or opening with one or a
    // dash, and set larger than the line of names under it.
    int subtitleLines(int index) const;
    // The lines of the layout title and its subtitle.
    QSet<int> titleLines() const;
    // The lines that the reading order puts after the abstract's heading
    // but that the page sets beside the author lines above it, under the
    // title: the author blocks of the right column. None where the page's
    // positions are unknown.
    QVector<int> besideAuthorLines() const;
    // The lines under the body's last line or beside its column, by their
    // place on the page; none where the page's positions are unknown.
    // Those beside it in the body's size are a margin only beside a byline
    // (the first author line) of the body's column.
    QSet<int> footAndMarginLines(const OldClient::Line &byline) const;
    // Where the page's running text stands, once found; empty where the
    // positions are unknown or the page holds too little of it.
    QRectF bodyColumn() const;
    // Whether the line stands under the body or beside the text's columns.
    bool apartFrom(const QRectF &text, const OldClient::Line &line) const;
    // Whether the line stands beside the body while the byline stands in
    // the body's column.
    bool besideBylineInColumn(const OldClient::Line &line, const OldClient::Line &byline) const;
    // The name line of the signature that closes the page's text, or -1.
    int signatureLine() const;
    // The texts of the lines that onNameLine looks in, found once.
    const QVector<QString> &nameLines() const;
    Title titleFrom(int first, bool skipImplausible) const;
    // The index after the title's lines set a size step smaller than its
    // first lines and larger than what follows them, from the line at
    // next; next itself when there are none.
    int subtitleEnd(int next, int titleSize) const;
    // Whether the one-word line at the index is the page's title.
    bool oneWordTitle(int index) const;
    int titleStart(bool skipImplausible, const QStringList &banners = QStringList()) const;
    // Whether the line reads as a title: several words, small ones in lower
    // case, set well above the body's size.
    bool readsAsTitle(int index) const;
    // Whether the line is a journal's banner above the title: short, at the
    // top, numbered, repeated or in capitals, with a title under it, or a
    // column's name over the article's title.
    bool isBanner(int index, const QStringList &banners) const;
    // Whether the line is a column's standing head over the article's title.
    bool isColumnHead(int index, const QStringList &banners) const;

    QVector<OldClient::Line> m_lines;
    int m_bodySize = 0;
    int m_largestSize = 0;
    mutable QVector<QString> m_nameLines;
    mutable bool m_nameLinesKnown = false;
    mutable QRectF m_bodyColumn;
    mutable bool m_bodyColumnKnown = false;
    // The body's column and the title's lines together, and where the text
    // begins: the body's first line or the abstract's heading above it.
    mutable QRectF m_textColumn;
    mutable double m_textTop = 0;
    mutable bool m_textColumnKnown = false;
};
