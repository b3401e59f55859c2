#pragma once

#include <QWidget>

#include "data/Document.h"

class DocumentFile;
class PdfWidget;

// Base of the details pane's widgets that keep one page per main-window tab:
// the library tab and each open PDF.
class DetailTabBase : public QWidget
{
    Q_OBJECT

public:
    explicit DetailTabBase(QWidget *parent = nullptr);
    ~DetailTabBase() override;

    // The document shown on the page of the given tab.
    virtual Document::Pointer document(int tabIndex) const = 0;
    virtual void tabOpened(int tabIndex, PdfWidget *pdfWidget, const Document::Pointer &document,
                           const DocumentFile &file);
    virtual void tabSelected(int tabIndex);
    virtual void tabClosed(int tabIndex);

public slots:
    // Shows the document on the current tab's page; a representative document
    // stands for several selected ones.
    virtual void setDocument(const Document::Pointer &document, int selectionCount) = 0;
};
