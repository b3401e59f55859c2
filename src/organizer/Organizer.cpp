#include "organizer/Organizer.h"

#include <QFile>

#include "shared/settings/Settings.h"
#include "shared/utils/FileNameGenerator.h"

Organizer::Organizer(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{ }

QString Organizer::renameFileFormat() const
{
    return m_settings->value(Settings::Organiser_RenameFilesFormat).toString();
}

void Organizer::setRenameFileFormat(const QString &format)
{
    m_settings->setValue(Settings::Organiser_RenameFilesFormat, QDir::fromNativeSeparators(format));
}

QString Organizer::saveDownloadedFile(const Document::Pointer &document, const QByteArray &data,
                                      const QDir &directory, const QString &extension)
{
    return saveDownloadedFileWithFormat(document, data, directory, extension, renameFileFormat());
}

QString Organizer::moveDownloadedFile(const Document::Pointer &document, const QString &sourcePath,
                                      const QDir &directory, const QString &extension)
{
    return moveDownloadedFileWithFormat(document, sourcePath, directory, extension,
                                        renameFileFormat());
}

QString Organizer::freeDownloadPath(const Document::Pointer &document, const QDir &directory,
                                    const QString &extension, const QString &format)
{
    // All three at once: a "%1" in a title must not take the suffix's place.
    const QString desired
            = QStringLiteral("%1/%2.%3")
                      .arg(directory.absolutePath(), parseName(document, format), extension);
    return FileNameGenerator::generateUniqueFilePath(desired, QString());
}

QString Organizer::moveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QString &sourcePath, const QDir &directory,
                                                const QString &extension, const QString &format)
{
    const QString path = freeDownloadPath(document, directory, extension, format);
    // rename() never replaces a file that appeared under the name meanwhile.
    if (path.isEmpty() || !QFile::rename(sourcePath, path))
        return QString();
    return path;
}

QString Organizer::saveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QByteArray &data, const QDir &directory,
                                                const QString &extension, const QString &format)
{
    const QString path = freeDownloadPath(document, directory, extension, format);
    if (path.isEmpty())
        return QString();
    // A caller that is told a path takes the file for written: a failed or
    // short write leaves no half file and no path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    if (file.write(data) != data.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return path;
}

QString Organizer::parseName(const Document::Pointer &document, const QString &pattern)
{
    static const char *const placeholders[] = {"%a", "%y", "%t", "%p"};
    QStringList segments = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &segment : segments) {
        for (const char *placeholder : placeholders) {
            const QString key = QLatin1String(placeholder);
            if (segment.contains(key))
                segment.replace(key, fieldText(document, key));
        }
        segment.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        FileNameGenerator::sanitizeFileName(segment);
    }
    return segments.join(QLatin1Char('/'));
}

QString Organizer::parseFileName(const Document::Pointer &document, const QString &pattern)
{
    return parseName(document, pattern);
}

QString Organizer::parseFolderName(const Document::Pointer &document, const QString &pattern)
{
    return parseName(document, pattern);
}

QString Organizer::fieldText(const Document::Pointer &document, QString placeholder)
{
    const QChar letter = placeholder.size() > 1 ? placeholder.at(1) : QChar();
    QString text;
    if (document) {
        switch (letter.unicode() > 255 ? 0 : letter.toLatin1()) {
        case 'a': {
            const auto authors
                    = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
            QStringList surnames;
            for (const QStringList &parts : authors)
                surnames.append(parts.isEmpty() ? QString() : parts.last());
            if (surnames.size() > 3)
                text = surnames.first() + tr(" et al.");
            else
                text = surnames.join(QLatin1String(", "));
            break;
        }
        case 'y': {
            const int year = document->fieldValue<int>(DocumentEnums::YearField);
            if (year != 0)
                text = QString::number(year);
            break;
        }
        case 't':
            text = document->fieldValue<QString>(DocumentEnums::TitleField);
            break;
        case 'p':
            text = document->fieldValue<QString>(DocumentEnums::PublicationField);
            break;
        default:
            break;
        }
    }
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text = text.simplified();
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

#include "moc_Organizer.cpp"
