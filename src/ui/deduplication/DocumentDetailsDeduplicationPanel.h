#pragma once

#include "ui/notifications/NotificationPanel.h"

class Ui_deduplicationPane;

// The notice at the top of the details pane while duplicates are reviewed:
// whether the selected set can be merged, which document of the set is
// shown, and how the file downloads of a merge are going.
class DocumentDetailsDeduplicationPanel : public NotificationPanel
{
    Q_OBJECT

public:
    explicit DocumentDetailsDeduplicationPanel(QWidget *parent = nullptr);
    ~DocumentDetailsDeduplicationPanel() override;

    // The help article about duplicates on the support site.
    static QString moreInformationUrl();

    void setClusterSelected(bool noConflicts, bool filesUnavailable, int count);
    void setDuplicateCandidateSelected(int index, int total);
    void setDownloading();
    void setDownloadFailed();
    void setCanceling();

signals:
    void confirmationClicked();
    void notADuplicateClicked();

private:
    void setState(const QString &title, const QString &details, const QString &confirmation);

    Ui_deduplicationPane *m_ui;
};
