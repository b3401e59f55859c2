/*
 * Builds the page that explains the drop folder: a heading, a wrapped text and a Back button on a
 * white panel. It holds no state and does not change pages itself; a click on Back is passed on as
 * a signal, which the container answers by showing the drop page.
 */
#include "MyPublicationsInfoDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/MyPublicationsContainerDialog.h"

MyPublicationsInfoDialog::MyPublicationsInfoDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MyPublicationsInfoDialog"));
    setWindowTitle(tr("Dialog"));
    setMinimumWidth(400);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    panel->setStyleSheet(QStringLiteral("QWidget{background-color:white}"));
    auto *claim = new QLabel(panel);
    claim->setObjectName(QStringLiteral("label_3"));
    claim->setText(tr("<html><head/><body><p><span style=\" font-size:14pt; "
                      "color:#2d89db;\">Claim authorship</span></p></body></html>"));
    auto *explanation = new QLabel(panel);
    explanation->setObjectName(QStringLiteral("label_4"));
    explanation->setWordWrap(true);
    // A wrapping label can shrink to a narrow column, so it gets a floor. At the panel's minimum
    // of 400, the two margins of 12 leave it 376.
    explanation->setMinimumWidth(300);
    explanation->setText(tr("<html><head/><body><p>Drag and drop any papers you've authored into "
                            "this folder and they will be automatically linked to your "
                            "profile.</p></body></html>"));
    auto *backButton = new QPushButton(tr("Back"), panel);
    backButton->setObjectName(QStringLiteral("backPushButton"));
    backButton->setFocusPolicy(Qt::NoFocus);
    backButton->setAutoDefault(true);
    backButton->setDefault(true);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    panelLayout->setContentsMargins(12, 12, 12, 12);
    panelLayout->addWidget(claim);
    panelLayout->addWidget(explanation);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(backButton);
    // The stretch takes the rest of the row, keeping Back at its natural width on the leading
    // side.
    buttonRow->addStretch();
    panelLayout->addLayout(buttonRow);

    // Adds the shared heading and installs the page's layout, so this page must not set one
    // itself.
    MyPublicationsContainerDialog::layOutPage(this, panel);

    connect(backButton, &QPushButton::clicked, this,
            &MyPublicationsInfoDialog::onClickedBackButton);
}

#include "moc_MyPublicationsInfoDialog.cpp"
