/*
 * Fills the about box with the application's version and offers the full build string, made by
 * buildString(), as a tooltip and for copying to the clipboard.
 */
#include "AboutDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>

#include "shared/application/BuildConfiguration.h"
#include "ui_AboutDialog.h"

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    // The icon lives in the core library: nothing else may have pulled it in.
    static const bool iconsRegistered = [] {
        Q_INIT_RESOURCE(applicationIcons);
        return true;
    }();
    Q_UNUSED(iconsRegistered)

    Ui::AboutDialog ui;
    // The ui object may go out of scope after the constructor, since the widgets it creates belong
    // to the dialog.
    ui.setupUi(this);
    connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &QDialog::accept);

    ui.versionLabel->setText(QObject::tr("Version %1").arg(QCoreApplication::applicationVersion()));
    // With this policy Qt builds the context menu from the label's own actions.
    ui.versionLabel->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copyVersion = new QAction(tr("Copy Version"), ui.versionLabel);
    connect(copyVersion, &QAction::triggered, this, &AboutDialog::copyVersionInfo);
    ui.versionLabel->addAction(copyVersion);
    ui.versionLabel->setToolTip(buildString());
}

void AboutDialog::showAboutDialog(QWidget *parent)
{
    AboutDialog dialog(parent);
    // Blocks until the dialog is closed, which is why it can live on the stack.
    dialog.exec();
}

QString AboutDialog::buildString()
{
    return QStringLiteral("%1 (Build %2, using Qt %3)")
            .arg(QCoreApplication::applicationVersion(), BuildConfiguration::buildVersion(),
                 QString::fromLatin1(qVersion()));
}

void AboutDialog::copyVersionInfo()
{
    QApplication::clipboard()->setText(buildString(), QClipboard::Clipboard);
}

#include "moc_AboutDialog.cpp"
