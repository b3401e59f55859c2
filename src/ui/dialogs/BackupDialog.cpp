#include "BackupDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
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
    // The line takes the room the row has to spare, so that the width it is
    // given below is the width it gets.
    m_ui->horizontalLayout->setStretchFactor(m_ui->messageLabel, 1);
    m_ui->messageLabel->setText(QString());
    // The last line names the backup file: the user may copy it.
    m_ui->messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_throbber->throbber()->start();
    m_throbber->show();
    // The backup cannot be stopped: the button closes the confirmation once
    // the backup has ended.
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::close);
}

BackupDialog::~BackupDialog()
{
    delete m_ui;
}

void BackupDialog::showMessage(const QString &text)
{
    m_ui->messageLabel->setText(text);
    fitToMessage();
}

// The dialog keeps its size unless a line needs more: the message that says
// where the backup went is shown whole, wider up to the screen's width and
// then on more lines.
void BackupDialog::fitToMessage()
{
    QLabel *label = m_ui->messageLabel;
    label->setWordWrap(false);
    // The rest of the dialog keeps its width; the label takes what it needs.
    const int others = width() - label->width();
    const int needed = others + label->sizeHint().width();
    if (needed <= width())
        return;
    const QScreen *screen = window()->screen() ? window()->screen()
                                                : QGuiApplication::primaryScreen();
    const int widest = qMax(width(), screen->availableGeometry().width() * 9 / 10);
    if (needed <= widest) {
        setFixedWidth(needed);
        return;
    }
    setFixedWidth(widest);
    label->setWordWrap(true);
    label->setMinimumWidth(widest - others);
    const int lines = label->heightForWidth(widest - others);
    setFixedHeight(qMax(height(), height() - label->height() + lines));
}

void BackupDialog::finishedBackup()
{
    m_throbber->throbber()->stop();
    m_ui->okButton->setEnabled(true);
    m_ui->okButton->setDefault(true);
    m_ui->okButton->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(CloseDelayMs, this, &QDialog::close);
}

#include "moc_BackupDialog.cpp"
