/*
 * Shows the review and download states of a merge as a title, a text and a confirm button, with a
 * second button for rejecting a duplicate. The public setters choose the wording and pass it to
 * setState(), which fills the three widgets. Clicks are only forwarded as signals, so the panel
 * makes no merge decision itself.
 */
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"

#include <QSpacerItem>

#include "shared/system/Platform.h"
#include "shared/system/SupportLink.h"

#include "ui_DocumentDetailsDeduplicationPanel.h"

// Registers the panel icons; defined beside the read-only panel.
void initDetailsPanelIconResources();

DocumentDetailsDeduplicationPanel::DocumentDetailsDeduplicationPanel(QWidget *parent)
    : NotificationPanel(parent)
    , m_ui(new Ui_deduplicationPane)
{
    // Has to run before setupUi(): an icon path looked up before its resource is registered finds
    // nothing.
    initDetailsPanelIconResources();
    m_ui->setupUi(this);
    m_ui->detailsLabel->setWordWrap(true);
    // The label then opens a clicked link itself, in the system's browser. The "More info" link in
    // the details text depends on this.
    m_ui->titleLabel->setOpenExternalLinks(true);
    m_ui->detailsLabel->setOpenExternalLinks(true);
    m_ui->confirmation->setText(tr("Yes, the details below are correct -default"));
    m_ui->notADuplicate->setText(tr("Not a Duplicate"));
    // One signal serves all states, although the button may read Confirm Merge, Merge Documents,
    // Cancel Merge or OK. The receiver has to know which state it last set to decide what a click
    // means.
    connect(m_ui->confirmation, &QPushButton::clicked, this,
            &DocumentDetailsDeduplicationPanel::confirmationClicked);
    connect(m_ui->notADuplicate, &QPushButton::clicked, this,
            &DocumentDetailsDeduplicationPanel::notADuplicateClicked);

    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        QFont title = font();
        title.setPointSize(12);
        // On the 0 to 99 weight scale of Qt 5, 75 is bold and the 50 used below is normal.
        title.setWeight(75);
        m_ui->titleLabel->setFont(title);
        QFont details = font();
        details.setPointSize(11);
        details.setWeight(50);
        m_ui->detailsLabel->setFont(details);
        for (QPushButton *button : {m_ui->confirmation, m_ui->notADuplicate}) {
            button->setStyleSheet(QStringLiteral("QPushButton { font-size: 12pt; }"));
            button->setMaximumHeight(button->height() - 6);
        }
        m_ui->topSpacer->changeSize(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_ui->bottomSpacer->changeSize(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
    } else {
        m_ui->buttonSpacer->changeSize(9, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_ui->topSpacer->changeSize(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_ui->bottomSpacer->changeSize(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    // Changing the size of a spacer that is already in a layout has no effect until the layout is
    // invalidated.
    m_ui->gridLayout->invalidate();
}

DocumentDetailsDeduplicationPanel::~DocumentDetailsDeduplicationPanel()
{
    delete m_ui;
}

QString DocumentDetailsDeduplicationPanel::moreInformationUrl()
{
    // Only the path is set here; scheme and host come from supportSite(), so a change of site
    // carries over to this link.
    QUrl url = SupportLink::supportSite();
    url.setPath(QStringLiteral("/app/answers/detail/a_id/19611/kw/duplicates/supporthub/corvanta/"));
    return url.toString();
}

void DocumentDetailsDeduplicationPanel::setClusterSelected(bool noConflicts, bool filesUnavailable,
                                                           int count)
{
    static const QString moreInfoColor = QStringLiteral("#025b90");
    // The note opens a paragraph of its own and is appended to either text below. When no file is
    // unavailable it is an empty string and its place simply vanishes.
    const QString downloadNote =
            filesUnavailable
                    ? tr("<p>Some files cannot be merged because they are not available for "
                         "download.")
                    : QString();
    if (noConflicts) {
        setState(tr("No conflicting fields"),
                 tr("You can safely merge the %1 duplicates in this set. <a style='color:%2' "
                    "href='%3'>More info...</a>%4")
                         .arg(QString::number(count), moreInfoColor, moreInformationUrl(),
                              downloadNote),
                 tr("Confirm Merge"));
    } else {
        // Conflicts change the wording but not the button: setState() enables it here too, so a
        // set can be confirmed with boxes still unchecked.
        setState(tr("Duplicates have conflicting fields"),
                 tr("Unchecked boxes indicate fields where the duplicates conflict. Please review "
                    "these fields before merging. <a style='color:%1' href='%2'>More info...</a>%3")
                         .arg(moreInfoColor, moreInformationUrl(), downloadNote),
                 tr("Confirm Merge"));
    }
    // A whole set is selected, so there is no single document to reject.
    // setDuplicateCandidateSelected() shows the button again.
    m_ui->notADuplicate->hide();
    show();
}

void DocumentDetailsDeduplicationPanel::setDuplicateCandidateSelected(int index, int total)
{
    // The index is printed as given, so the caller counts from 1: index 1 and total 3 give
    // "Duplicate document 1 of 3".
    setState(tr("Duplicate document %1 of %2").arg(index).arg(total),
             tr("Tick the boxes next to the fields you know are correct."),
             tr("Merge Documents"));
    m_ui->notADuplicate->show();
    show();
}

void DocumentDetailsDeduplicationPanel::setDownloading()
{
    // The download states change texts only. Whether the panel and the second button are visible
    // stays as the last selection left it.
    setState(tr("Downloading Attached Files"), tr("The files are being downloaded."),
             tr("Cancel Merge"));
}

void DocumentDetailsDeduplicationPanel::setDownloadFailed()
{
    setState(tr("Download Failed"), tr("Some files in this cluster cannot be downloaded."),
             tr("OK"));
}

void DocumentDetailsDeduplicationPanel::setCanceling()
{
    setState(tr("Canceling Merge"), tr("Canceling file downloads..."), tr("Canceling..."));
    // Must follow setState(), which enables the button at its end; in the other order the button
    // could be clicked during the cancel.
    m_ui->confirmation->setEnabled(false);
}

void DocumentDetailsDeduplicationPanel::setState(const QString &title, const QString &details,
                                                 const QString &confirmation)
{
    m_ui->titleLabel->setText(title);
    m_ui->detailsLabel->setText(details);
    m_ui->confirmation->setText(confirmation);
    // Enabling it each time brings the button back after setCanceling(), whichever state follows.
    m_ui->confirmation->setEnabled(true);
}

#include "moc_DocumentDetailsDeduplicationPanel.cpp"
