#pragma once

#include "data/DocumentBookmarkNode.h"
#include "localData/PdfLink.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QTransform>
#include <QVector>

class PdfImageGenerator;
class PdfPasswordProvider;
class PdfTextSelector;

// The door through which the viewer, the renderers, the annotated export and
// the bookmark providers reach a PDF: opening, pages and their sizes, the
// image generator, the outline and the links.
class PdfBackend : public QObject
{
    Q_OBJECT

public:
    struct PageInfo
    {
        // The page as shown: crop box with the page's own rotation applied.
        QSizeF size = QSizeF(-1, -1);
        // From PDF user space to the page as shown (y upwards).
        QTransform transform;
    };

    explicit PdfBackend(QObject *parent = nullptr);

    // A new backend of the PDF layer without parent; the caller owns it.
    static PdfBackend *createBackend();

public slots:
    // Opens a file, replacing any open one; the provider may be null.
    virtual bool openFile(const QString &path, PdfPasswordProvider *provider) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isChangeEnabled() const = 0;
    virtual int pageCount() const = 0;
    // Owned by the backend.
    virtual PdfImageGenerator *imageGenerator() = 0;
    virtual DocumentBookmarkNode::Pointer extractTableOfContents() const = 0;
    // Pages count from 1.
    virtual QList<PdfLink> linksOnPage(int pageNumber) const = 0;
    virtual QVector<PdfBackend::PageInfo> calculatePageSizes() const = 0;
    // A new selector over the open document; the caller owns it.
    virtual PdfTextSelector *createTextSelector() = 0;

signals:
    // A translated text for the user.
    void error(const QString &message);
};
