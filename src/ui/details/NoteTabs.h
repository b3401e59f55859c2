#pragma once

#include <QPointer>

#include "ui/details/NotesWidgetBase.h"

class NotesWidget;
class QStackedLayout;

// The Notes tab of the details pane: one notes page per main-window tab,
// showing the page of the current tab. Each page shares its PDF viewer's
// annotation selection.
class NoteTabs : public NotesWidgetBase
{
    Q_OBJECT

public:
    explicit NoteTabs(QWidget *parent = nullptr);
    ~NoteTabs() override;

    NotesWidget *currentTab() const;
    NotesWidget *widgetForTab(int index) const;

    Document::Pointer document(int index) const override;
    void tabOpened(int index, PdfWidget *pdfWidget, const Document::Pointer &document,
                   const DocumentFile &file) override;
    void tabSelected(int index) override;
    void tabClosed(int index) override;
    QString note(int index) const override;
    void setAnnotationService(AnnotationService *service) override;
    AnnotationService *annotationService() const override { return m_annotationService; }

public slots:
    void setDocument(const Document::Pointer &document, int selectionCount) override;
    void setFieldValue(DocumentEnums::Field field, const QVariant &value) override;

private slots:
    void noteChanged();

private:
    QStackedLayout *m_layout;
    AnnotationService *m_annotationService = nullptr;
    // The file of the tab opened last.
    QString m_fileHash;
    QPointer<NotesWidget> m_forwardingPage;
};
