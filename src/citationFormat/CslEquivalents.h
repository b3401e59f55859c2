#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "data/DocumentEnums.h"
#include "data/TwoWayHash.h"

// How the library's document types and fields correspond to CSL item types,
// variables and locator labels; every conversion between documents and
// CSL-JSON asks here. Also writes the report that "--show-csl-mappings" prints.
class CslEquivalents
{
    Q_GADGET

public:
    // The key names are stored (the last locator the citation editor used).
    enum LocatorType {
        NoLocator = 0,
        PageLocator,
        BookLocator,
        ChapterLocator,
        ColumnLocator,
        FigureLocator,
        FolioLocator,
        IssueLocator,
        LineLocator,
        NoteLocator,
        OpusLocator,
        ParagraphLocator,
        PartLocator,
        SectionLocator,
        SubVerboLocator,
        VerseLocator,
        VolumeLocator
    };
    Q_ENUM(LocatorType)

    static QString corvantaToCslType(DocumentEnums::Type type);
    // "article" reads as Generic and "report" as Report; a text no entry
    // carries (the empty text too) as Generic.
    static DocumentEnums::Type cslToCorvantaType(const QString &cslType);

    // The variable of a field carried as plain text; a null text otherwise.
    static QString corvantaToCslField(DocumentEnums::Field field);
    static DocumentEnums::Field documentField(const QString &cslVariable);
    static QStringList simpleFields();

    static QString corvantaToCslLocator(LocatorType type);
    static LocatorType cslToCorvantaLocator(const QString &label);

    // A null text for 0 (no PubMed id); 0 for text that is not a number.
    static QString corvantaToCslPmid(quint64 pmid);
    static quint64 cslToCorvantaPmid(const QString &text);

    // "number-of-pages" for books, reports, theses and working papers.
    static QString cslFieldForPages(DocumentEnums::Type type);
    // The variable the pages of a document go under: a range ("12-30") or
    // a list of pages is a "page" for every type, a count the type's own.
    static QString cslFieldForPages(DocumentEnums::Type type, const QString &pages);

    // "a, b, c -> d"; empty leading items leave no separator.
    static QString formatEquivalence(const QStringList &items);
    static QString equivalencesInfo();

    static void initTypes();
    static void initFields();
    static void initLocatorTypes();

private:
    // Filled once each, under a one-time guard, then only read.
    static QHash<DocumentEnums::Type, QString> m_typesCorvantaToCsl;
    static TwoWayHash<DocumentEnums::Field, QString> m_simpleFields;
    static TwoWayHash<LocatorType, QString> m_locatorTypeToCsl;
};
