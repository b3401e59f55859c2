#pragma once

#include "old-metadata-extraction/IFormatReader.h"

#include <QStringList>

#include <algorithm>

// A document of styled lines held in memory, read the way the rule-based
// extractor reads a PDF. For the extractor's tests and fuzz target.
class PagesFormatReader : public OldClient::IFormatReader
{
public:
    QVector<QVector<OldClient::Line>> pages;

    // A line of the words of text (split at blanks) in one style.
    static OldClient::Line line(const QString &text, int fontSize = 10, bool bold = false)
    {
        OldClient::Line result;
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            OldClient::Word styled;
            styled.text = word;
            styled.style.fontSize = fontSize;
            styled.style.bold = bold;
            result.words.append(styled);
        }
        return result;
    }

    // The texts of the lines (OldClient::Line::GetText).
    static QStringList texts(const QVector<OldClient::Line> &lines)
    {
        QStringList result;
        for (const OldClient::Line &line : lines)
            result.append(line.GetText());
        return result;
    }

    // A page of one line per text.
    void addPage(const QStringList &texts)
    {
        QVector<OldClient::Line> lines;
        for (const QString &text : texts)
            lines.append(line(text));
        pages.append(lines);
    }

    double EstimateNativeness(const QString &) const override { return 1.0; }
    QStringList GetExtensions() const override { return {}; }
    void OpenFile(const QString &) override { }
    void CloseFile() override { }
    QString GetFile() const override { return QString(); }
    QMap<QString, QString> GetMetaInfo() const override { return {}; }
    int GetNumberOfPages() const override { return pages.size(); }
    QString GetText(unsigned int, bool) const override { return QString(); }

    QVector<OldClient::Line> GetLines(unsigned int page, int count, int start) const override
    {
        if (page < 1 || page > unsigned(pages.size()))
            return {};
        const QVector<OldClient::Line> &lines = pages.at(int(page) - 1);
        if (count == -1)
            return lines;
        if (count < 0)
            return {};
        int first = start;
        if (start < 0) {
            if (lines.size() < -start)
                return {};
            first = lines.size() + start;
        } else if (start >= lines.size()) {
            return {};
        }
        return lines.mid(first, std::min(count, int(lines.size()) - first));
    }
};
