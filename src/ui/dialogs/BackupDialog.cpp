#include "BackupDialog.h"

#include <QHBoxLayout>
#include <QTimer>

#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"
#include "ui_BackupDialog.h"

BackupDialog::BackupDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::BackupDialog)
{
    m_ui->setupUi(this);
    // The form's size, kept whatever the message: a layout fitted to its
    // contents would shrink the dialog to the spinner while the line is empty.
    setFixedSize(size());
    m_throbber = new ThrobberWidget(m_ui->throbberWidget);
    auto *layout = new QHBoxLayout(m_ui->throbberWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_throbber);
    m_ui->messageLabel->setText(QString());
    m_throbber->throbber()->start();
    m_throbber->show();
}

BackupDialog::~BackupDialog()
{
    delete m_ui;
}

void BackupDialog::showMessage(const QString &text)
{
    m_ui->messageLabel->setText(text);
}

void BackupDialog::finishedBackup()
{
    m_throbber->throbber()->stop();
    QTimer::singleShot(CloseDelayMs, this, &QDialog::close);
}

#include "moc_BackupDialog.cpp"
