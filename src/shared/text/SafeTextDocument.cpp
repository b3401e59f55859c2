#include "SafeTextDocument.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>
#include <QVariant>

#include "shared/xml/XmlUtils.h"

namespace {

// Elements that never hold others, so they open no level.
bool safeTextDocumentIsVoidElement(const QStringRef &name)
{
    static const char *const voidElements[]
            = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
               "input", "link", "meta", "param", "source", "track", "wbr"};
    for (const char *element : voidElements) {
        if (name.compare(QLatin1String(element), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

SafeTextDocument::SafeTextDocument(QObject *parent)
    : QTextDocument(parent)
{ }

bool SafeTextDocument::setBoundedHtml(const QString &html)
{
    if (isWithinLimits(html)) {
        setHtml(html);
        return true;
    }
    setPlainText(plainTextOf(html));
    return false;
}

bool SafeTextDocument::isWithinLimits(const QString &html)
{
    if (html.size() <= MaxHtmlLength && nestingDepth(html) <= MaxHtmlDepth)
        return true;
    qWarning().noquote() << QStringLiteral("Markup of %1 characters is too large or too deeply "
                                           "nested to read as HTML; kept as plain text")
                                    .arg(html.size());
    return false;
}

int SafeTextDocument::nestingDepth(const QString &html, int stopAt)
{
    int depth = 0;
    int deepest = 0;
    const int length = html.size();
    for (int i = html.indexOf(QLatin1Char('<')); i >= 0 && i + 1 < length;
         i = html.indexOf(QLatin1Char('<'), i + 1)) {
        const int end = html.indexOf(QLatin1Char('>'), i + 1);
        if (end < 0)
            break;
        const QChar first = html.at(i + 1);
        if (first == QLatin1Char('/')) {
            depth = qMax(0, depth - 1);
        } else if (first.isLetter() && html.at(end - 1) != QLatin1Char('/')) {
            int nameEnd = i + 1;
            while (nameEnd < end && (html.at(nameEnd).isLetterOrNumber()))
                ++nameEnd;
            if (!safeTextDocumentIsVoidElement(html.midRef(i + 1, nameEnd - i - 1))) {
                deepest = qMax(deepest, ++depth);
                if (deepest >= stopAt)
                    return deepest;
            }
        }
        i = end;
    }
    return deepest;
}

QString SafeTextDocument::plainTextOf(const QString &html)
{
    static const QRegularExpression lineEnds(
            QStringLiteral("<(br|/p|/div|/li|/tr|/h[1-6])(\\s[^<>]*)?/?>"),
            QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.replace(lineEnds, QStringLiteral("\n"));
    return decodeCharacterReferences(XmlUtils::XmlProcessors::removeAllTags(text));
}

QString SafeTextDocument::decodeCharacterReferences(const QString &text)
{
    static const QRegularExpression reference(
            QStringLiteral("&(amp|lt|gt|quot|apos|#[0-9]+|#[xX][0-9a-fA-F]+);"));
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QString decoded;
        if (name == QLatin1String("amp")) {
            decoded = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            decoded = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            decoded = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            decoded = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            decoded = QStringLiteral("'");
        } else {
            bool ok = false;
            const bool hex = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X');
            const uint code = hex ? name.midRef(2).toUInt(&ok, 16) : name.midRef(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10ffff)
                decoded = QString::fromUcs4(&code, 1);
            else
                decoded = match.captured(0);
        }
        result += text.midRef(last, match.capturedStart() - last);
        result += decoded;
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

QVariant SafeTextDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type)
    Q_UNUSED(name)
    return QVariant();
}
