#include "ui/menus/CitationStylesMenuController.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "shared/settings/Settings.h"

CitationStylesMenuController::CitationStylesMenuController(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_styleGroup(new QActionGroup(menu))
    , m_moreStylesAction(new QAction(QObject::tr("More Styles..."), this))
    , m_journalAbbreviationsAction(new QAction(QObject::tr("Journal Abbreviations..."), this))
    , m_separator(new QAction(this))
{
    m_moreStylesAction->setData(int(MoreStyles));
    m_separator->setSeparator(true);
    m_journalAbbreviationsAction->setData(int(Abbreviations));

    const CslStyles::Pointer styles = CslStyles::instance();
    connect(styles.data(), &CslStyles::styleChanged, this,
            qOverload<const CslStyles::StyleConfig &>(
                    &CitationStylesMenuController::citationStyleChanged));
    connect(m_menu, &QMenu::triggered, this, &CitationStylesMenuController::menuTriggered);

    styles->readStylesConfiguration();
    CslStyles::StyleConfig config;
    config.styleId = Settings::global()->value(Settings::View_CitationStyle).toString();
    citationStyleChanged(config);
}

CitationStylesMenuController::~CitationStylesMenuController() = default;

void CitationStylesMenuController::citationStyleChanged(const CslStyles::StyleConfig &config)
{
    citationStyleChanged();
    // By title, as the entries show it: of two styles with one title the
    // exclusive group keeps the last checked.
    const QString title = CslStyles::instance()->nameFromStyleId(config.styleId);
    for (QAction *action : m_styleGroup->actions())
        action->setChecked(action->text() == title);
}

void CitationStylesMenuController::citationStyleChanged()
{
    for (QAction *action : m_styleGroup->actions()) {
        m_styleGroup->removeAction(action);
        m_menu->removeAction(action);
        delete action;
    }
    // The fixed entries are kept for the next fill.
    for (QAction *action : m_menu->actions())
        m_menu->removeAction(action);

    const QList<QSharedPointer<CslStyles::StyleInformation>> recent
            = CslStyles::instance()->recentlyUsedStyles();
    for (const QSharedPointer<CslStyles::StyleInformation> &style : recent) {
        QAction *action = m_menu->addAction(style->metadata.title());
        action->setParent(m_menu);
        action->setCheckable(true);
        action->setData(style->metadata.id());
        m_styleGroup->addAction(action);
    }
    m_menu->addAction(m_moreStylesAction);
    m_menu->addAction(m_separator);
    m_menu->addAction(m_journalAbbreviationsAction);
}

void CitationStylesMenuController::menuTriggered(QAction *action)
{
    if (!m_styleGroup->actions().contains(action)) {
        if (action->data().isNull())
            return;
        switch (action->data().toInt()) {
        case MoreStyles:
            emit showCitationStyleDialog(CitationStyleDialog::InstalledTab);
            break;
        case Abbreviations:
            emit showCitationStyleDialog(CitationStyleDialog::AbbreviationsTab);
            break;
        default:
            break;
        }
        return;
    }

    CslStyles::StyleConfig config;
    config.styleId = action->data().toString();
    config.showAccess
            = Settings::global()->value(Settings::View_CitationStyleShowAccess).toBool() ? 1 : 0;
    const CslStyles::Pointer styles = CslStyles::instance();
    if (!styles->setSelectedStyle(config, CslStyles::CommitSelection)) {
        // The style went away since the menu was filled. The exclusive group
        // has already moved the check mark to it: give it back to the style
        // still in use, and drop the vanished entry.
        CslStyles::StyleConfig current;
        current.styleId = styles->selectedStyleId();
        citationStyleChanged(current);
    }
}

#include "moc_CitationStylesMenuController.cpp"
