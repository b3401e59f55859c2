/*
 * Writes bytes to a file in a temporary folder and runs an import plug-in over that file in a job.
 * addColumns and checkRow are the two halves of a table-driven test: one declares the columns, the
 * other fetches the current row and checks what the plug-in made of it. roundTrip chains two such
 * readings with an export between them, and compareRoundTrip then holds the two lists against each
 * other field by field. The files share one folder and one counter, and they last as long as the
 * object.
 */
#pragma once

#include "importExport/DocumentFieldText.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/OpenTestLibrary.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/text/NoteFormatter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPair>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

// Small files in the shapes other programs write, read through the real
// plug-ins and an import job. A table row gives the bytes, the number of
// records, "record field=value" checks and a text the warnings must hold
// (none at all when it is empty).
class OtherProgramsFileRows
{
public:
    static void addColumns()
    {
        // Names and types here must match the QFETCH lines in checkRow, which look the columns up
        // by name at run time.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("warning");
    }

    template<typename Plugin>
    QList<Document::Pointer> importThroughJob(const QByteArray &bytes, const QString &extension,
                                              QStringList *warnings)
    {
        // The counter goes up before each use, so no file of this object overwrites an earlier
        // one. The extension is kept, as it is part of the path the job is given.
        const QString path = writeImportSource(
                QDir(m_dir.path()), QStringLiteral("file%1.%2").arg(++m_files).arg(extension),
                bytes);
        Plugin plugin;
        return importFileThroughJob(&plugin, path, nullptr, warnings);
    }

    // Runs for one row at a time. The test macros return from the function they stand in, so a
    // failed check ends this function but not the test function that called it.
    template<typename Plugin>
    void checkRow(const QString &extension)
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(QStringList, fields);
        QFETCH(QString, warning);
        QStringList warnings;
        const QList<Document::Pointer> documents
                = importThroughJob<Plugin>(bytes, extension, &warnings);
        QCOMPARE(documents.size(), records);
        for (const QString &check : fields) {
            // Only the first space and the first equals sign split a check, so the value may hold
            // both. "0 title=A = B" has them at 1 and 7, which gives record 0, the five characters
            // "title" and the value "A = B".
            const int space = check.indexOf(QLatin1Char(' '));
            const int equals = check.indexOf(QLatin1Char('='));
            const int record = check.left(space).toInt();
            const QString field = check.mid(space + 1, equals - space - 1);
            // A row may name a record beyond its own count, and at() must not be reached with such
            // an index.
            QVERIFY2(record < documents.size(), qPrintable(check));
            QCOMPARE(documentFieldText(documents.at(record), field), check.mid(equals + 1));
        }
        const QString allWarnings = warnings.join(QLatin1Char('\n'));
        if (warning.isEmpty())
            QVERIFY2(warnings.isEmpty(), qPrintable(allWarnings));
        else
            QVERIFY2(allWarnings.contains(warning), qPrintable(allWarnings));
    }

    static QByteArray utf16(const QString &text, const char *codec, const QByteArray &mark)
    {
        // Without IgnoreHeader the codec would put a byte order mark of its own in front. The
        // caller's mark is thus the only one, and an empty one gives text without any.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return mark
                + QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(),
                                                               &state);
    }

    // The fields a round trip must keep, by name.
    static QMap<QString, QString> roundTripView(const Document::Pointer &document)
    {
        QMap<QString, QString> values;
        // A field missing from this list is not compared, so its loss in a round trip goes
        // unnoticed. The date is cut at its second hyphen: "2004-05-17" and "2004-05" both count
        // as "2004-05".
        for (const char *field : {"type", "title", "authors", "editors", "publication", "pages",
                                  "volume", "issue", "doi", "publisher", "city", "arxivId",
                                  "pmid", "isbn", "issn"})
            values.insert(QLatin1String(field), documentFieldText(document, QLatin1String(field)));
        // The writers give a note as its text.
        values.insert(QStringLiteral("note"),
                      NoteFormatter::noteToPlainText(documentFieldText(document, QStringLiteral("note"))));
        // Both writers give the year and month only.
        values.insert(QStringLiteral("year and month"),
                      documentFieldText(document, QStringLiteral("date")).section('-', 0, 1));
        return values;
    }

    // Imports the bytes, keeps the records in a real library, writes them
    // with the exporter and imports that file again; both readings.
    // A valid escapeSpecialChars is stored as the library's BibTeX setting.
    template<typename Importer, typename Exporter>
    QPair<QList<Document::Pointer>, QList<Document::Pointer>>
    roundTrip(const QByteArray &bytes, const QString &extension,
              const QVariant &escapeSpecialChars = QVariant())
    {
        // Opened before the first import and kept until the return, so both readings and the
        // export run with the same library and setting.
        OpenTestLibrary library;
        if (escapeSpecialChars.isValid()) {
            library->settingStore()->setValue(
                    Settings::keyName(Settings::Bibtex_EscapeSpecialChars), escapeSpecialChars);
            library->settingStore()->syncNow();
        }
        QStringList warnings;
        const QList<Document::Pointer> first
                = importThroughJob<Importer>(bytes, extension, &warnings);
        for (const Document::Pointer &document : first)
            library.add(document);
        const QString path
                = m_dir.filePath(QStringLiteral("exported%1.%2").arg(++m_files).arg(extension));
        {
            // The inner block closes the file, and so flushes it, before the second import reads
            // it. If it cannot be opened, both returned lists are empty.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            Exporter().exportDocuments({}, &file, first, {});
        }
        Importer importer;
        return {first, importFileThroughJob(&importer, path)};
    }

    static void compareRoundTrip(const QList<Document::Pointer> &first,
                                 const QList<Document::Pointer> &second)
    {
        // Equal sizes are checked first because the loop indexes the second list by positions of
        // the first. Records are paired by position, so a changed order fails too.
        QCOMPARE(second.size(), first.size());
        for (int i = 0; i < first.size(); ++i) {
            const QMap<QString, QString> expected = roundTripView(first.at(i));
            const QMap<QString, QString> actual = roundTripView(second.at(i));
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QVERIFY2(actual.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("record %1, %2: \"%3\" came back as \"%4\"")
                                            .arg(i)
                                            .arg(it.key(), it.value(), actual.value(it.key()))));
        }
    }

    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    // Shared by imported and exported files, so the numbers in their names have gaps.
    int m_files = 0;
};
