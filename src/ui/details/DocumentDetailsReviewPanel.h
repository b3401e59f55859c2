#pragma once

#include "ui/notifications/NotificationPanel.h"

namespace Ui {
class DocumentDetailsReviewPanel;
}

// The notice above the metadata editor that asks the user to confirm
// extracted or imported details, or to search the catalog for them.
class DocumentDetailsReviewPanel : public NotificationPanel
{
    Q_OBJECT

public:
    explicit DocumentDetailsReviewPanel(QWidget *parent = nullptr);
    ~DocumentDetailsReviewPanel() override;

    void setSearchByMetadataEnabled(bool enabled);
    void setReadOnly(bool readOnly);

public slots:
    void searchStarted();
    void searchSucceeded();
    void searchFailed();

signals:
    void confirmDocumentClicked();
    void searchByTitleClicked();

private:
    Ui::DocumentDetailsReviewPanel *m_ui;
};
