#include "ui/UiUtilities.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>

#include "libCorvanta/FileSystemUtils.h"

void UiUtilities::setQLabelRichTextWithStyledLinks(QLabel *label, const QString &text,
                                                   bool linksInTextColour, bool noUnderline)
{
    if (!text.contains(QLatin1String("<a href"))) {
        label->setText(text);
        return;
    }
    QString style;
    if (linksInTextColour) {
        const QColor colour = label->palette().color(QPalette::WindowText);
        style += QStringLiteral("color: rgb(%1,%2,%3); ")
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue());
    }
    if (noUnderline)
        style += QLatin1String("text-decoration: none; ");
    if (style.isEmpty()) {
        label->setText(text);
        return;
    }
    label->setText(QStringLiteral("<style>a:link {") + style + QStringLiteral("}</style>") + text);
}

QString UiUtilities::getLabelHtmlFromResource(const QString &htmlPath, const QString &cssPath,
                                              bool wholeDocument)
{
    const QString html = FileSystemUtils::readTextFile(htmlPath);
    if (html.isEmpty())
        return QString();
    return makeLabelStyledHtml(html, cssPath, wholeDocument);
}

QString UiUtilities::makeLabelStyledHtml(const QString &html, const QString &cssPath,
                                         bool wholeDocument)
{
    const QString css = cssPath.isEmpty() ? QString() : FileSystemUtils::readTextFile(cssPath);
    QString result;
    if (wholeDocument) {
        result = QStringLiteral("<html><head><style>") + css
                + QStringLiteral("</style></head><body>") + html + QStringLiteral("</body></html>");
    } else {
        result = QStringLiteral("<style>") + css + QStringLiteral("</style>") + html;
    }
    // The label files carry the marker as the class of their outer element,
    // so their style sheets can size text per operating system.
    result.replace(QLatin1String("<!-- $OS$ -->"), QLatin1String("os-mac"));
    return result;
}

void UiUtilities::deleteLayoutAndContents(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        // A nested layout is its own item: asked for after it is deleted,
        // the item would be read from freed memory.
        if (QLayout *nested = item->layout())
            deleteLayoutAndContents(nested);
        else
            delete item;
    }
    delete layout;
}

void UiUtilities::centerChildWidget(QWidget *parent, QWidget *child)
{
    if (!parent || !child)
        return;
    child->move((parent->width() - 1) / 2 - child->width() / 2,
                (parent->height() - 1) / 2 - child->height() / 2);
}

bool UiUtilities::isDeletionKeyEvent(QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}
