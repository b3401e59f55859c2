/*
 * Edits the list of fields of one document type at a time, through a FieldsListModel that is
 * replaced whenever the type changes or the settings are loaded. The model holds the unsaved
 * edits, so it must be saved before it is replaced, or they are lost.
 */
#include "ui/preferences/FieldsForm.h"

#include <QMessageBox>

#include "ui/details/DocumentEditor.h"
#include "ui/preferences/FieldsListModel.h"
#include "ui_FieldsForm.h"

FieldsForm::FieldsForm(QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui_FieldsForm)
{
    m_ui->setupUi(this);
    showModel(new FieldsListModel(DocumentEnums::Generic, this));
    m_ui->listView->setMouseTracking(true);
    // Filled before the connection below, so that filling it does not start a type change.
    DocumentEditor::setupDocumentTypeComboBox(m_ui->typeCombo);
    connect(m_ui->typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FieldsForm::updateType, Qt::QueuedConnection);
}

FieldsForm::~FieldsForm()
{
    delete m_ui;
}

bool FieldsForm::isChanged() const
{
    return m_changed;
}

QString FieldsForm::label() const
{
    return tr("Document Details");
}

void FieldsForm::setSelectedType(DocumentEnums::Type type)
{
    DocumentEditor::selectTypeInComboBox(type, m_ui->typeCombo);
}

void FieldsForm::setChanged(bool changed)
{
    m_changed = changed;
    emit formChanged();
}

// Takes over the new model and deletes the former one, which goes last so that the view no longer
// uses it.
void FieldsForm::showModel(FieldsListModel *model)
{
    FieldsListModel *previous = m_model;
    m_model = model;
    m_ui->listView->setModel(model);
    // Queued, so the page reacts once the toggle is done.
    connect(model, &QAbstractItemModel::dataChanged, this, &FieldsForm::fieldsChanged,
            Qt::QueuedConnection);
    delete previous;
}

void FieldsForm::updateType()
{
    bool valid = false;
    int read = m_ui->typeCombo->currentData(Qt::UserRole).toInt(&valid);
    if (!valid)
        read = 0;
    const DocumentEnums::Type oldType = m_type;
    m_type = DocumentEnums::Type(read);
    // Choosing the same type again keeps the model and its unsaved edits.
    if (m_type == oldType)
        return;

    if (m_changed) {
        QMessageBox question(QMessageBox::Question, QString(),
                             tr("You have unsaved field changes."),
                             QMessageBox::Save | QMessageBox::Discard, this);
        question.setInformativeText(tr("Do you want to save your changes to %1?")
                                            .arg(DocumentEnums::typeStringFromType(oldType)));
        question.setDefaultButton(QMessageBox::Save);
        // m_type is already the new type, but m_model still belongs to the old one, so the save
        // goes to the right type. Discarding needs no step: the edits vanish with the model.
        if (question.exec() == QMessageBox::Save)
            saveSettings();
    }
    showModel(new FieldsListModel(m_type, this));
    setChanged(false);
}

void FieldsForm::loadSettings()
{
    showModel(new FieldsListModel(m_type, this));
    // Clears the flag first, so updateType() does not ask about edits that are already gone.
    setChanged(false);
    // Differs from the combo box's type, so updateType() does not return early and builds the
    // model for the type selected there.
    m_type = DocumentEnums::Type(-9999);
    updateType();
}

void FieldsForm::fieldsChanged()
{
    setChanged(true);
}

bool FieldsForm::saveSettings()
{
    m_model->save();
    setChanged(false);
    emit settingsSaved();
    return true;
}

#include "moc_FieldsForm.cpp"
