/*
 * Collects an e-mail address and a password and leaves checking them to the owner. Edits clear the
 * message label and go out as loginDetailsChanged(), Return in either field as submitted(). The
 * owner puts lock() and unlock() around its check and reports through an error or a notice text,
 * which share one label. A preserved password is not in the field, so the owner has to ask
 * isPasswordPreserved() as well as password().
 */
#include "LoginWidget.h"

#include <QStyle>
#include <QUrl>

#include "shared/account/WebSiteLink.h"
#include "ui/UiUtilities.h"
#include "ui_LoginWidget.h"

namespace {
const QString loginStoredPasswordPlaceholder = QStringLiteral("*******");
}

LoginWidget::LoginWidget(const QString &email, bool passwordStored, QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::LoginWidget)
    , m_emailToRestore(email)
    , m_passwordStored(passwordStored)
    , m_passwordPreserved(false)
{
    m_ui->setupUi(this);
    // Takes focus so that it can hand it to the right field.
    setFocusPolicy(Qt::StrongFocus);

    m_ui->emailEdit->setText(email);
    if (m_passwordStored) {
        showStoredPasswordPlaceholder();
        m_passwordPreserved = true;
    } else {
        m_ui->passwordEdit->clear();
        m_passwordPreserved = false;
    }
    clearErrorLabel();

    // Connected after the fields are filled, so that filling them emits nothing and does not run
    // passwordChanged(), which would drop m_passwordPreserved.
    connect(m_ui->emailEdit, &QLineEdit::textChanged, this, &LoginWidget::textChanged);
    connect(m_ui->passwordEdit, &QLineEdit::textChanged, this, &LoginWidget::textChanged);
    connect(m_ui->passwordEdit, &QLineEdit::textChanged, this, &LoginWidget::passwordChanged);
    connect(m_ui->emailEdit, &QLineEdit::returnPressed, this, &LoginWidget::submitted);
    connect(m_ui->passwordEdit, &QLineEdit::returnPressed, this, &LoginWidget::submitted);
    m_ui->errorLabel->setOpenExternalLinks(false);
    connect(m_ui->errorLabel, &QLabel::linkActivated, this, &LoginWidget::linkActivated);

    // The link takes the label's colour, which the style sheet sets on polish.
    m_ui->forgotPasswordLabel->ensurePolished();
    const QUrl forgotUrl = WebSiteLink::url(QStringLiteral("/forgot/"));
    // Both values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would search the inserted URL again and take the start of a percent-encoded %2F for
    // the marker %2.
    UiUtilities::setQLabelRichTextWithStyledLinks(
            m_ui->forgotPasswordLabel,
            QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(forgotUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                         tr("Forgot password?")),
            true, true);
}

LoginWidget::~LoginWidget()
{
    delete m_ui;
}

QString LoginWidget::email() const
{
    return m_ui->emailEdit->text();
}

QString LoginWidget::password() const
{
    return m_ui->passwordEdit->text();
}

bool LoginWidget::staySignedIn() const
{
    return m_ui->staySignedInCheckBox->checkState() == Qt::Checked;
}

void LoginWidget::setStaySignedIn(bool stay)
{
    m_ui->staySignedInCheckBox->setChecked(stay);
}

void LoginWidget::clearErrorLabel()
{
    showInMessageLabel(QString(), false);
}

void LoginWidget::setErrorLabelText(const QString &text)
{
    showInMessageLabel(text, false);
}

void LoginWidget::setNoticeLabelText(const QString &text)
{
    showInMessageLabel(text, true);
}

void LoginWidget::showInMessageLabel(const QString &text, bool notice)
{
    QLabel *label = m_ui->errorLabel;
    // A label that never had the property reads as false, so a first error text needs no new
    // polish; a change from notice to error or back does.
    if (label->property("notice").toBool() != notice) {
        // The style sheet's colour follows the property only when polished
        // again; the links take the colour from the palette polished.
        label->setProperty("notice", notice);
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
    UiUtilities::setQLabelRichTextWithStyledLinks(label, text, true, false);
}

void LoginWidget::reset()
{
    m_ui->emailEdit->setText(m_emailToRestore);
    if (m_passwordStored) {
        showStoredPasswordPlaceholder();
    } else {
        m_ui->passwordEdit->clear();
        m_passwordPreserved = false;
    }
    clearErrorLabel();
}

void LoginWidget::lock()
{
    m_ui->emailEdit->setEnabled(false);
    m_ui->passwordEdit->setEnabled(false);
    m_ui->staySignedInCheckBox->setEnabled(false);
    // From here on reset() returns to the address being checked, not to the one given to the
    // constructor.
    m_emailToRestore = m_ui->emailEdit->text();
}

void LoginWidget::unlock()
{
    m_ui->emailEdit->setEnabled(true);
    m_ui->passwordEdit->setEnabled(true);
    m_ui->staySignedInCheckBox->setEnabled(true);
    // Has to follow the enabling, because a disabled widget does not take focus, and lock() took
    // it from the fields by disabling them.
    m_ui->passwordEdit->setFocus(Qt::OtherFocusReason);
}

void LoginWidget::textChanged()
{
    clearErrorLabel();
    emit loginDetailsChanged();
}

void LoginWidget::passwordChanged()
{
    m_passwordPreserved = false;
}

void LoginWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_ui->emailEdit->text().isEmpty())
        m_ui->emailEdit->setFocus(Qt::OtherFocusReason);
    else
        m_ui->passwordEdit->setFocus(Qt::OtherFocusReason);
}

void LoginWidget::showStoredPasswordPlaceholder()
{
    m_ui->passwordEdit->clear();
    // The asterisks are placeholder text, not content: password() returns an empty string while
    // they show, and the first typed character replaces them.
    m_ui->passwordEdit->setPlaceholderText(loginStoredPasswordPlaceholder);
}

#include "moc_LoginWidget.cpp"
