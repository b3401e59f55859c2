/*
 * Shows a tool window with four "Learn how" links and a button that leads to the start of the
 * online guides. guideUrl() builds the addresses, which are put into the labels as HTML anchors
 * and come back as text in linkActivated() on a click. The button takes the same route with its
 * own address and then closes the window, while the links leave it open.
 */
#include "ui/dialogs/HelpAccessWidget.h"
#include "ui_HelpAccessWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/account/WebSiteLink.h"
#include "shared/system/DesktopServices.h"

// The log may be null; otherwise it is not owned and has to outlive the window, as every followed
// link uses it.
HelpAccessWidget::HelpAccessWidget(EventLog *log, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_eventLog(log)
    , m_ui(new Ui::helpAccessWidget)
{
    m_ui->setupUi(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_ui->gettingStartedTitle->setStyleSheet(QStringLiteral("font: bold 17px;"));
    for (QLabel *label : {m_ui->getStartedContent, m_ui->altContent1AddDocuments,
                          m_ui->altContent2ReadHighlight, m_ui->altContent3WritingAndCiting,
                          m_ui->altContent4DiscoverAndImport})
        label->setStyleSheet(QStringLiteral("font: 12px;"));
    for (QLabel *label : {m_ui->altContent1Title, m_ui->altContent2Title, m_ui->altContent3Title,
                          m_ui->altContent4Title})
        label->setStyleSheet(QStringLiteral("font: bold 14px;"));

    const QList<QPair<QLabel *, QString>> links = {
            {m_ui->altContent1LearnHow, QStringLiteral("/guides/dorazer/05-find-import-new-content")},
            {m_ui->altContent2LearnHow, QStringLiteral("/guides/dorazer/04-read-highlight-annotate")},
            {m_ui->altContent3LearnHow, QStringLiteral("/guides/dorazer/06-writing-citing")},
            {m_ui->altContent4LearnHow,
             QStringLiteral("/guides/using-citation-editor/08-editing-citations")}};
    for (const auto &link : links) {
        QLabel *label = link.first;
        label->setStyleSheet(QStringLiteral("font: 14px;"));
        label->setTextFormat(Qt::RichText);
        // With this on, QLabel would open the address itself and not emit linkActivated(), and the
        // click would go unrecorded.
        label->setOpenExternalLinks(false);
        // Both values go into one arg() call, which replaces the markers in a single pass. In
        // chained calls an encoded "%2F" in the address could be taken for the marker %2. The HTML
        // escaping keeps the address intact within the quoted attribute.
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(guideUrl(link.second).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                    tr("Learn how").toHtmlEscaped()));
        // Queued, so the slot runs from the event loop after the label has finished handling the
        // click.
        connect(label, &QLabel::linkActivated, this, &HelpAccessWidget::linkActivated,
                Qt::QueuedConnection);
    }
    connect(m_ui->readOnlineGuidesButton, &QPushButton::clicked, this,
            &HelpAccessWidget::onButtonClicked, Qt::QueuedConnection);
}

HelpAccessWidget::~HelpAccessWidget()
{
    delete m_ui;
}

QUrl HelpAccessWidget::guideUrl(const QString &path)
{
    QUrl url = WebSiteLink::url(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("dorazer_help"));
    // Replaces any query the address already has; "/guides" ends as
    // "/guides?utm_source=dorazer_help" after the host.
    url.setQuery(query);
    return url;
}

void HelpAccessWidget::linkActivated(const QString &link)
{
    if (m_eventLog) {
        Event event(Event::UserInteraction);
        event.set(Event::Location, objectName());
        // The action is the full address, tracking parameter included.
        event.set(Event::Action, link);
        event.set(Event::Method, QStringLiteral("unverified"));
        m_eventLog->recordEvent(event);
    }
    DesktopServices::openUrl(QUrl::fromUserInput(link));
}

void HelpAccessWidget::onButtonClicked()
{
    // Called directly, so the event is recorded and the page requested before the window closes.
    linkActivated(guideUrl(QStringLiteral("/guides")).toString(QUrl::FullyEncoded));
    accept();
}

#include "moc_HelpAccessWidget.cpp"
