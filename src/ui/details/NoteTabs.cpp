/*
 * Keeps a stacked layout of notes pages and hands each call on to the page it concerns. The
 * constructor puts in a first page that has no viewer, so a page is there before a tab is opened.
 * Calls that carry an index go to that page, while setDocument and setFieldValue go to the current
 * one, so tabSelected has to come before them. Text changes go out with the index of their page;
 * selections are forwarded from the page that was selected last.
 */
#include "ui/details/NoteTabs.h"

#include <QStackedLayout>

#include "data/DocumentFile.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/PdfWidget.h"
#include "shared/eventloop/SignalMethodConnectionList.h"
#include "shared/log/ApplicationLog.h"
#include "ui/details/NotesWidget.h"

NoteTabs::NoteTabs(QWidget *parent)
    : NotesWidgetBase(parent)
    , m_layout(new QStackedLayout(this))
{
    tabOpened(0, nullptr, Document::Pointer(), DocumentFile(QString(), QUrl()));
    tabSelected(0);
}

NoteTabs::~NoteTabs() = default;

NotesWidget *NoteTabs::currentTab() const
{
    return widgetForTab(m_layout->currentIndex());
}

NotesWidget *NoteTabs::widgetForTab(int index) const
{
    if (index < 0)
        return nullptr;
    return qobject_cast<NotesWidget *>(m_layout->widget(index));
}

Document::Pointer NoteTabs::document(int index) const
{
    NotesWidget *page = widgetForTab(index);
    if (!page) {
        LOG << "ASSERT: (page)";
        return Document::Pointer();
    }
    return page->document();
}

void NoteTabs::tabOpened(int index, PdfWidget *pdfWidget, const Document::Pointer &,
                         const DocumentFile &file)
{
    // The list and the viewer select through one model.
    const QSharedPointer<AnnotationSelectionModel> selection = pdfWidget
            ? pdfWidget->annotationSelection()
            : QSharedPointer<AnnotationSelectionModel>(new AnnotationSelectionModel);
    auto *page = new NotesWidget(this);
    page->setSelectionModel(selection);
    connect(page, &NotesWidget::noteTextChanged, this, &NoteTabs::noteChanged);
    page->setAnnotationService(m_annotationService);
    m_fileHash = file.hash();
    // Inserting at or before the current index moves that index up by one, so the page on show
    // stays on show until tabSelected.
    m_layout->insertWidget(index, page);
}

void NoteTabs::tabSelected(int index)
{
    m_layout->setCurrentIndex(index);
    SignalMethodConnectionList forwarding;
    const char *signal = SIGNAL(annotationsSelected(QList<Annotation::Pointer>));
    forwarding.append(qMakePair(signal, signal));
    // Without this, a page left behind would go on forwarding its selections, and selecting one
    // tab twice would forward them twice. The pointer is null once tabClosed has deleted the page.
    if (m_forwardingPage)
        forwarding.disconnectAll(m_forwardingPage, this);
    m_forwardingPage = currentTab();
    if (m_forwardingPage)
        forwarding.connectAll(m_forwardingPage, this);
}

void NoteTabs::tabClosed(int index)
{
    if (index < 0)
        return;
    // Deleting the page also takes it out of the layout, so the pages after it move down by one.
    delete widgetForTab(index);
}

QString NoteTabs::note(int index) const
{
    NotesWidget *page = widgetForTab(index);
    if (!page) {
        LOG << "ASSERT: (page)";
        return QString();
    }
    return page->note();
}

void NoteTabs::setAnnotationService(AnnotationService *service)
{
    m_annotationService = service;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (NotesWidget *page = widgetForTab(i))
            page->setAnnotationService(service);
    }
}

void NoteTabs::setDocument(const Document::Pointer &document, int selectionCount)
{
    NotesWidget *page = currentTab();
    if (!page)
        return;
    // The file the most recent tab showed, when the document has it; else
    // the document's first file.
    QString fileHash;
    if (document) {
        const QList<DocumentFile> files = document->files();
        // With files A, B and C, and B opened last, the first turn takes A as the fallback; the
        // second finds B and stops.
        for (const DocumentFile &file : files) {
            if (fileHash.isEmpty())
                fileHash = file.hash();
            if (file.hash() == m_fileHash) {
                fileHash = m_fileHash;
                break;
            }
        }
    }
    page->setDocument(document, fileHash, selectionCount);
}

void NoteTabs::setFieldValue(DocumentEnums::Field field, const QVariant &value)
{
    if (NotesWidget *page = currentTab())
        page->setFieldValue(field, value);
}

void NoteTabs::noteChanged()
{
    // Looked up when the change comes, since the index of a page shifts as other tabs open and
    // close.
    emit noteTextChanged(m_layout->indexOf(qobject_cast<QWidget *>(sender())));
}

#include "moc_NoteTabs.cpp"
