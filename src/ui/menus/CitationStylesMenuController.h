#pragma once

#include <QObject>

#include "citationFormat/CslStyles.h"
#include "ui/dialogs/CitationStyleDialog.h"

class QAction;
class QActionGroup;
class QMenu;

// Fills the citation style menu with the recently used styles (the selected
// one checked) and the entries that open the citation style dialog, and
// rebuilds it whenever the style catalogue announces a new choice.
class CitationStylesMenuController : public QObject
{
    Q_OBJECT

public:
    enum ActionType { Style = 0, MoreStyles = 1, Abbreviations = 2 };
    Q_ENUM(ActionType)

    CitationStylesMenuController(QMenu *menu, QObject *parent);
    ~CitationStylesMenuController() override;

signals:
    void showCitationStyleDialog(CitationStyleDialog::Tab tab);

private slots:
    void citationStyleChanged(const CslStyles::StyleConfig &config);
    void menuTriggered(QAction *action);

private:
    void citationStyleChanged();

    QMenu *m_menu;
    QActionGroup *m_styleGroup;
    QAction *m_moreStylesAction;
    QAction *m_journalAbbreviationsAction;
    QAction *m_separator;
};
