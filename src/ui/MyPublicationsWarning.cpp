#include "MyPublicationsWarning.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/settings/Settings.h"

MyPublicationsWarning::MyPublicationsWarning(EventLog *log, QWidget *parent)
    : QDialog(parent)
    , m_skip(Settings::global()->value(Settings::General_SkipMyPublicationsWarning).toBool())
    , m_checkBox(new QCheckBox(tr("Do not ask me again"), this))
    , m_text(new QLabel(this))
    , m_eventLog(log)
{
    setWindowTitle(tr("My Publications"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("I agree"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(m_checkBox);
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(row);
}

void MyPublicationsWarning::setDocuments(CorvantaWebProfile::Pointer profile,
                                         QList<Document::Pointer> documents)
{
    m_documents = documents;
    m_profile = profile;
}

void MyPublicationsWarning::loadContent()
{
    const QString address = m_profile ? m_profile->link().toString() : QString();
    QString text = tr("Documents in My Publications are listed as your own work on your "
                      "profile.");
    if (!address.isEmpty())
        text += QLatin1Char(' ') + tr("Your profile: %1").arg(address);
    text += QLatin1Char('\n')
            + tr("Add %n document(s) to My Publications?", nullptr, m_documents.size());
    m_text->setText(text);
    adjustSize();
}

int MyPublicationsWarning::showIfNecessary()
{
    if (m_skip)
        return QDialog::Accepted;
    loadContent();
    return exec();
}

bool MyPublicationsWarning::okToAddToMyPublications(QList<Document::Pointer> documents,
                                                    CorvantaWebProfile::Pointer profile,
                                                    EventLog *log, QWidget *parent)
{
    MyPublicationsWarning warning(log, parent);
    warning.setDocuments(profile, documents);
    return warning.showIfNecessary() == QDialog::Accepted;
}

void MyPublicationsWarning::done(int resultCode)
{
    if (resultCode == QDialog::Accepted) {
        m_skip = m_checkBox->isChecked();
        Settings::global()->setValue(Settings::General_SkipMyPublicationsWarning, m_skip);
    }
    if (m_eventLog) {
        Event event(Event::MyPublicationsDialogResponse);
        event.addAttribute(Event::DocumentsCount, m_documents.size())
                .addAttribute(Event::Status, resultCode == QDialog::Accepted)
                .addAttribute(Event::DontAskAgainChecked, m_checkBox->isChecked());
        m_eventLog->recordEvent(event);
    }
    QDialog::done(resultCode);
}

#include "moc_MyPublicationsWarning.cpp"
