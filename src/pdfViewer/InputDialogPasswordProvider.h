#pragma once

#include "pdfViewer/PdfPasswordProvider.h"

class QWidget;

// Asks for the password of a protected PDF in a modal input dialog over the
// given widget (none: a window of its own). Asked from any thread but the GUI
// thread it answers as a cancelled prompt, without a dialog.
class InputDialogPasswordProvider : public PdfPasswordProvider
{
public:
    explicit InputDialogPasswordProvider(QWidget *parent);

    QString requestPassword(const QString &fileName, bool *ok) override;

private:
    QWidget *m_parent;
};
