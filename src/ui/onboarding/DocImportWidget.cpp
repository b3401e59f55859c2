/*
 * Fills the generated form with texts and styles, adds the import button and its icon in code, and
 * turns a click into importFiles(), leaving the import itself to whoever is connected.
 * adjustMinimumWidth() can later widen the text and the card; it relies on the form having given
 * the widget a layout.
 */
#include "ui/onboarding/DocImportWidget.h"

#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "ui/onboarding/WelcomeAndCitationPluginWidget.h"
#include "ui_DocImportWidget.h"

DocImportWidget::DocImportWidget(const QString &stateButtonStyle, const QString &buttonStyle,
                                 QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_DocImportWidget)
{
    WelcomeAndCitationPluginWidget::initImages();
    m_ui->setupUi(this);
    const QString logoStyle = WelcomeAndCitationPluginWidget::logoButtonStyle();
    m_ui->corvantaLogoButton->setStyleSheet(logoStyle);
    m_ui->corvantaTextLabel->setText(tr("Reference Manager"));
    m_ui->corvantaTextLabel->setStyleSheet(QStringLiteral("font: 15px;"));
    m_ui->corvantaInstallButton->setText(tr("INSTALLED"));
    m_ui->corvantaInstallButton->setStyleSheet(stateButtonStyle);
    m_ui->importTextlLabel->setText(
            tr("<br>Welcome to Corvanta!<br>To get started add your first <b>document</b> or "
               "<b>library</b> (Endnote XML, BibTex, RIS or other)."));
    m_ui->importTextlLabel->setStyleSheet(QStringLiteral("font: 13px;"));

    auto *importButton = new QPushButton(tr("Import documents or library"), m_ui->importWidget);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setMinimumSize(200, 30);
    importButton->setStyleSheet(buttonStyle);
    // Placed by coordinates: at its minimum width of 200 the button ends at x 260, 10 pixels
    // before the icon at 270.
    importButton->move(60, 40);
    connect(importButton, &QPushButton::clicked, this, &DocImportWidget::importButtonClicked);

    auto *iconButton = new QPushButton(m_ui->importWidget);
    iconButton->setObjectName(QStringLiteral("importIconButton"));
    iconButton->setFlat(true);
    iconButton->setGeometry(270, 40, 26, 31);
    iconButton->setIcon(QIcon(QStringLiteral(":/images/onboarding/wordPlugin/import.png")));
    iconButton->setIconSize(QSize(26, 31));
    iconButton->setStyleSheet(logoStyle);
}

DocImportWidget::~DocImportWidget()
{
    // Frees just the struct of pointers; the widgets are children of this one and go with it.
    delete m_ui;
}

// The card alone in the dialog: its text takes the wider line, and the card
// (laid out at its fixed size) grows with it, so that nothing is cut off.
void DocImportWidget::adjustMinimumWidth(int width)
{
    QLabel *label = m_ui->importTextlLabel;
    label->setFixedWidth(width);
    // heightForWidth() gives -1 for a label that cannot wrap, and qMax() then keeps the old
    // height.
    label->setMinimumHeight(qMax(label->minimumHeight(), label->heightForWidth(width)));
    label->setMaximumHeight(label->minimumHeight());
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // Grows only: width 400 with margins of 10 on each side asks for 420, and a card whose minimum
    // is already wider keeps it.
    setMinimumWidth(qMax(minimumWidth(), width + margins));
    setMaximumWidth(qMax(maximumWidth(), minimumWidth()));
}

void DocImportWidget::importButtonClicked()
{
    emit importFiles(QString(), QStringLiteral("DocImportWidget"));
}

#include "moc_DocImportWidget.cpp"
