#include "ui/webViews/MyPublicationsWarning.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/settings/Settings.h"
#include "shared/settings/ShippedResources.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/webViews/JSProfileInfo.h"
#include "ui/webViews/WebView.h"

MyPublicationsWarning::MyPublicationsWarning(EventLog *log, QWidget *parent)
    : WebDialog(parent)
    , m_skip(Settings::global()->value(Settings::General_SkipMyPublicationsWarning).toBool())
    , m_checkBox(new QCheckBox(tr("Do not ask me again"), this))
    , m_profileInfo(new JSProfileInfo(this))
    , m_eventLog(log)
{
    setWindowTitle(tr("My Publications"));
    setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    webView()->setConnectionErrorMessage(tr("My Publications Warning Missing"));
    button(QDialogButtonBox::Ok)->setText(tr("I agree"));
    buttonLayout()->insertWidget(0, m_checkBox);
}

void MyPublicationsWarning::setDocuments(CorvantaWebProfile::Pointer profile,
                                         QList<Document::Pointer> documents)
{
    m_documents = documents;
    m_profile = profile;
    m_profileInfo->setWebProfile(profile);
}

void MyPublicationsWarning::loadContent()
{
    webView()->corvantaScriptObject()->addModule(QStringLiteral("profile"), m_profileInfo);
    loadAndResizeToContents(WebView::fromLocalFile(
            ShippedResources::fileName(ShippedResources::MyPublicationsPromptPage)));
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
    WebDialog::done(resultCode);
}

#include "moc_MyPublicationsWarning.cpp"
