#include "ui/widgets/CompleterDelegate.h"

#include <QAbstractItemView>
#include <QCompleter>

CompleterDelegate::CompleterDelegate(QCompleter *completer, QObject *parent)
    : RichTextDelegate(parent)
    , m_completer(completer)
{
    FormattedTextHighlighter bold;
    bold.setHighlightFormat(FormattedTextHighlighter::BoldHighlight);
    setHighlighter(bold);
    if (m_completer)
        m_completer->popup()->setItemDelegate(this);
}

void CompleterDelegate::highlight(FormattedText *text) const
{
    // Without a completer the owner sets the phrases to mark itself.
    if (!m_completer) {
        RichTextDelegate::highlight(text);
        return;
    }
    // The prefix changes with every key; the delegate's own highlighter keeps
    // no phrases.
    FormattedTextHighlighter prefixHighlighter = highlighter();
    prefixHighlighter.setHighlightedPhrases({m_completer->completionPrefix()});
    prefixHighlighter.highlight(*text);
}

#include "moc_CompleterDelegate.cpp"
