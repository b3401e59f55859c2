#pragma once

#include <QString>

#include "data/DocumentEnums.h"
#include "ui/preferences/AbstractPreferencesWidget.h"

class FieldsListModel;
class Ui_FieldsForm;

// The "Document Details" page of the preferences: per document type, the
// optional fields the details pane shows besides the type's own.
class FieldsForm : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    explicit FieldsForm(QWidget *parent = nullptr);
    ~FieldsForm() override;

    bool isChanged() const override;
    QString label() const override;

    void setSelectedType(DocumentEnums::Type type);
    void setChanged(bool changed);

public slots:
    void loadSettings() override;
    bool saveSettings() override;

private slots:
    void fieldsChanged();
    void updateType();

private:
    void showModel(FieldsListModel *model);

    Ui_FieldsForm *m_ui;
    DocumentEnums::Type m_type = DocumentEnums::Generic;
    FieldsListModel *m_model = nullptr;
    bool m_changed = false;
};
