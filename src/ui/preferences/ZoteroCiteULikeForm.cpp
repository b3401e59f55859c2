#include "ui/preferences/ZoteroCiteULikeForm.h"

ZoteroCiteULikeForm::ZoteroCiteULikeForm(FolderManagerImport *importer, QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_importer(importer)
{ }

bool ZoteroCiteULikeForm::isChanged() const
{
    return false;
}

QString ZoteroCiteULikeForm::label() const
{
    return tr("Zotero");
}

void ZoteroCiteULikeForm::loadSettings() { }

bool ZoteroCiteULikeForm::saveSettings()
{
    emit settingsSaved();
    return true;
}

#include "moc_ZoteroCiteULikeForm.cpp"
