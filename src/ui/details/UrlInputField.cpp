/*
 * Combines a URL line, a download button and a result indicator. The button and Return both emit
 * urlConfirmed with the text as it stands. Typing first resets the indicator to Idle and then
 * emits urlChanged, while the owner reports progress through setState().
 */
#include "ui/details/UrlInputField.h"

#include <QPixmap>

#include "ui/details/DetailsIcons.h"
#include "ui/widgets/Throbber.h"
#include "ui_UrlInputField.h"

UrlInputField::UrlInputField(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::UrlInputField)
{
    DetailsIcons::ensureRegistered();
    m_ui->setupUi(this);
    connect(m_ui->download, &QPushButton::clicked, this, &UrlInputField::emitUrlConfirmed);
    connect(m_ui->styleUrl, &QLineEdit::returnPressed, this, &UrlInputField::emitUrlConfirmed);
    // Slots run in the order they were connected, so the indicator is already idle when urlChanged
    // goes out, and a state that a receiver sets in response is kept.
    connect(m_ui->styleUrl, &QLineEdit::textEdited, this, &UrlInputField::setIdleState);
    connect(m_ui->styleUrl, &QLineEdit::textEdited, this, &UrlInputField::emitUrlChanged);
    setState(Idle);
    m_ui->styleUrl->setHint(tr("Enter URL"));
}

UrlInputField::~UrlInputField()
{
    delete m_ui;
}

void UrlInputField::setState(UrlInputField::State state)
{
    // Stays null for Idle and Busy, which hides the result label below.
    QPixmap pixmap;
    if (state == Succeeded)
        pixmap = QPixmap(QStringLiteral(":/icons/16x16/actions/tick.png"));
    else if (state == Failed)
        pixmap = QPixmap(QStringLiteral(":/icons/16x16/actions/warning-triangle.png"));
    const bool busy = state == Busy;
    m_ui->throbber->setVisible(busy);
    m_ui->throbber->throbber()->setActive(busy);
    m_ui->result->setPixmap(pixmap);
    m_ui->result->setVisible(!pixmap.isNull());
}

CorvantaUrl UrlInputField::corvantaUrl() const
{
    return CorvantaUrl(m_ui->styleUrl->text());
}

void UrlInputField::emitUrlChanged()
{
    emit urlChanged(corvantaUrl());
}

void UrlInputField::emitUrlConfirmed()
{
    emit urlConfirmed(corvantaUrl());
}

void UrlInputField::setIdleState()
{
    setState(Idle);
}

#include "moc_UrlInputField.cpp"
