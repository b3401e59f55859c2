/*
 * Turns a source position into text for the log, as method with file and line, method alone, or
 * file and line. A location without a file, such as a default-constructed one, gives "Unknown" in
 * each format.
 */
#include "CodeLocation.h"

#include "shared/log/SourcePaths.h"

CodeLocation::CodeLocation(const char *function, const char *file, int line)
    : m_function(function)
    , m_file(file)
    , m_line(line)
{
}

QString CodeLocation::toString(StringFormat format) const
{
    if (!m_file)
        return QStringLiteral("Unknown");

    const QString path = QString::fromLatin1(m_file);
    switch (format) {
    case Full:
        return QStringLiteral("%1 (%2:%3)")
                .arg(extractMethodName(QString::fromLatin1(m_function)),
                     extractRelativeSourcePath(path))
                .arg(m_line);
    case MethodName:
        return extractMethodName(QString::fromLatin1(m_function));
    case FileAndLine:
        return QStringLiteral("%1:%2").arg(extractFileName(path)).arg(m_line);
    }
    return QString();
}

QString CodeLocation::extractMethodName(const QString &signature)
{
    const int parenthesis = signature.indexOf(QLatin1Char('('));
    if (parenthesis < 0)
        return signature;
    // Walks back from the parenthesis to the nearest space: in "void Foo::bar(int)" they stand at
    // 13 and 4, so mid(5, 8) gives "Foo::bar".
    for (int k = parenthesis - 1; k >= 0; --k) {
        if (signature.at(k).isSpace())
            return signature.mid(k + 1, parenthesis - k - 1);
    }
    return signature.left(parenthesis);
}
