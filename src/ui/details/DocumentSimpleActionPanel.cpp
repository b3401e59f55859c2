/*
 * Passes texts and the button's visibility into the generated form and sends the button's click on
 * as triggered(); the panel keeps no other state.
 */
#include "ui/details/DocumentSimpleActionPanel.h"

#include "ui_DocumentSimpleActionPanel.h"

DocumentSimpleActionPanel::DocumentSimpleActionPanel(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::DocumentSimpleActionPanel)
{
    m_ui->setupUi(this);
    connect(m_ui->actionButton, &QPushButton::clicked, this, &DocumentSimpleActionPanel::triggered);
}

void DocumentSimpleActionPanel::setActionText(const QString &text)
{
    m_ui->actionLabel->setText(text);
}

void DocumentSimpleActionPanel::setButton(bool visible, const QString &text)
{
    m_ui->actionButton->setVisible(visible);
    m_ui->actionButton->setText(text);
}

DocumentSimpleActionPanel::~DocumentSimpleActionPanel()
{
    // Frees only the form's set of pointers; the widgets are children of the panel.
    delete m_ui;
}

#include "moc_DocumentSimpleActionPanel.cpp"
