#pragma once

#include "ui/widgets/RichTextDelegate.h"

class QCompleter;

// Rows of a completer's pop-up, with the typed prefix in bold.
class CompleterDelegate : public RichTextDelegate
{
    Q_OBJECT

public:
    // Becomes the item delegate of the completer's pop-up.
    CompleterDelegate(QCompleter *completer, QObject *parent = nullptr);

protected:
    void highlight(FormattedText *text) const override;

private:
    QCompleter *m_completer;
};
