#pragma once

#include <QString>

class QKeyEvent;
class QLabel;
class QLayout;
class QWidget;

// Chores that many widgets share: styled rich-text labels, label HTML loaded
// from resources, emptying layouts, centring children, deletion keys.
class UiUtilities
{
public:
    // Puts a link style in front of a text that has links, so they show in
    // the label's text colour and/or without underline.
    static void setQLabelRichTextWithStyledLinks(QLabel *label, const QString &text,
                                                 bool linksInTextColour, bool noUnderline);
    // Empty when the HTML file is empty or cannot be read.
    static QString getLabelHtmlFromResource(const QString &htmlPath, const QString &cssPath,
                                            bool wholeDocument);
    static QString makeLabelStyledHtml(const QString &html, const QString &cssPath,
                                       bool wholeDocument);
    static void deleteLayoutAndContents(QLayout *layout);
    static void centerChildWidget(QWidget *parent, QWidget *child);
    // Backspace or Delete, whatever the modifiers.
    static bool isDeletionKeyEvent(QKeyEvent *event);
};
