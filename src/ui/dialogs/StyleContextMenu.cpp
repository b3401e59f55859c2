#include "ui/dialogs/StyleContextMenu.h"

#include <QUrl>

#include <algorithm>

#include "citationFormat/CslStyles.h"
#include "libCorvanta/EditAction.h"
#include "ui/actions/SharedAction.h"

namespace {

StyleContextMenu::Question &question()
{
    static StyleContextMenu::Question ask = [](QWidget *parent, const QString &title,
                                               const QString &text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes);
    };
    return ask;
}

} // namespace

StyleContextMenu::StyleContextMenu(EventLog *eventLog, QWidget *parent)
    : QMenu(parent)
    , m_eventLog(eventLog)
{
    connect(this, &QMenu::aboutToShow, this, &StyleContextMenu::updateMenus, Qt::QueuedConnection);
}

void StyleContextMenu::setQuestion(const Question &ask)
{
    question() = ask;
}

SharedAction *StyleContextMenu::createSharedAction(const QString &text, const QString &objectName,
                                                   QObject *parent) const
{
    auto *action = new SharedAction(text, parent);
    action->setObjectName(objectName);
    action->registerAction(action, parent ? parent->objectName() : QString(),
                           Event::UserInteraction);
    action->setEventLog(m_eventLog);
    return action;
}

void StyleContextMenu::updateMenus()
{
    if (!m_editAction) {
        m_editAction = createSharedAction(tr("Edit Style"), QStringLiteral("editStyle"), this);
        m_uninstallAction
                = createSharedAction(tr("Uninstall Style"), QStringLiteral("uninstallStyle"), this);
        m_updateAction
                = createSharedAction(tr("Update Style"), QStringLiteral("updateStyle"), this);
        m_copyLinkAction
                = createSharedAction(tr("Copy Style Link"), QStringLiteral("copyStyleLink"), this);
        addAction(m_updateAction);
        addAction(m_uninstallAction);
        addAction(m_editAction);
        addSeparator();
        addAction(m_copyLinkAction);
        connect(m_editAction, &QAction::triggered, this, &StyleContextMenu::editStyle,
                Qt::QueuedConnection);
        connect(m_uninstallAction, &QAction::triggered, this, &StyleContextMenu::uninstallStyle,
                Qt::QueuedConnection);
        connect(m_updateAction, &QAction::triggered, this, &StyleContextMenu::updateStyle,
                Qt::QueuedConnection);
        connect(m_copyLinkAction, &QAction::triggered, this, &StyleContextMenu::copyStyleLink,
                Qt::QueuedConnection);
    }

    const bool present = m_index.row() >= 0 && m_index.column() >= 0 && m_index.model();
    for (QAction *action : {m_editAction, m_uninstallAction, m_updateAction, m_copyLinkAction})
        action->setEnabled(present);
    if (!present)
        return;

    const auto info = m_index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    m_uninstallAction->setEnabled(info.removable);
    m_updateAction->setEnabled(info.origin == 1 && (info.updateAvailable || !info.visible));
}

void StyleContextMenu::uninstallStyle()
{
    if (question()(nullptr, QStringLiteral("Corvanta Dorazer"),
                   tr("Are you sure that you want to uninstall the style?"))
        != QMessageBox::Yes)
        return;
    auto info = m_index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    info.uninstallRequested = true;
    CslStyles::instance()->setData(m_index, QVariant::fromValue(info), styleInformationRole);
}

void StyleContextMenu::updateStyle()
{
    const QString id = m_index.data(Qt::UserRole).toString();
    const CslStyles::Pointer registry = CslStyles::instance();
    QStringList titles;
    for (const QString &dependent : registry->dependentStyles(id))
        titles.append(registry->getStyleInformationFromStyleId(dependent).metadata.title());
    std::sort(titles.begin(), titles.end());
    if (!titles.isEmpty()) {
        const QString text = tr("The following styles:\n\n%1\n\nwill also be updated, do you "
                                "want to continue?")
                                     .arg(titles.join(QLatin1Char('\n')));
        if (question()(this, tr("Corvanta Dorazer"), text) != QMessageBox::Yes)
            return;
    }
    auto info = m_index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    info.updateRequested = true;
    registry->setData(m_index, QVariant::fromValue(info), styleInformationRole);
}

void StyleContextMenu::editStyle()
{
    CslStyles::launchStyleEditor(m_index.data(Qt::UserRole).toString());
}

void StyleContextMenu::copyStyleLink()
{
    EditAction::copyLink(QUrl(m_index.data(Qt::UserRole).toString(), QUrl::TolerantMode));
}

#include "moc_StyleContextMenu.cpp"
