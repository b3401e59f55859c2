#pragma once

#include <QList>
#include <QWidget>

#include "data/Document.h"

class ImportDocumentsModel;
class QLabel;
class SuggestedDocumentDelegate;
class WidgetResizeEventFilter;

namespace Ui {
class SuggestedDocumentsImportWidget;
}

// A list of suggested documents with a check box each, for the user to pick
// what to import; a message or a busy spinner can stand over the list, and a
// search line above it.
class SuggestedDocumentsImportWidget : public QWidget
{
    Q_OBJECT

public:
    enum CentralWidgetContent { NoCentralWidget = 0, ThrobberContent = 1, MessageContent = 2 };
    Q_ENUM(CentralWidgetContent)

    explicit SuggestedDocumentsImportWidget(QWidget *parent = nullptr);
    ~SuggestedDocumentsImportWidget() override;

    void setDocuments(const QList<Document::Pointer> &documents);
    void setTopNDocumentsToImport(int n);
    bool hasDocuments() const;
    QList<int> documentsToImportIndexes() const;
    void markAsImported();
    QList<int> selectionHistory() const;
    void setAllSelected(bool selected);

    void setTextFromResource(const QString &text, const QString &resource);
    // Puts the URL where the top text says "$link-my-profile$".
    void setProfileUrl(const QString &url);
    void setMessage(const QString &text);
    QLabel *messageLabel() const;

    void changeCentralWidget(CentralWidgetContent content);
    void hideCentralWidget();
    CentralWidgetContent centralWidgetContent() const { return m_content; }

    void enableSearchLine(const QString &hint);
    bool isSearchLineEnabled() const;
    void setSearchLineQuery(const QString &text);
    void focusSearchLine();

signals:
    void searchUpdated(const QString &searchText);

private:
    QWidget *overlay(CentralWidgetContent content) const;

    Ui::SuggestedDocumentsImportWidget *m_ui;
    ImportDocumentsModel *m_model;
    SuggestedDocumentDelegate *m_delegate;
    WidgetResizeEventFilter *m_resizeFilter;
    CentralWidgetContent m_content = NoCentralWidget;
};
