#include "ProxySettingsForm.h"

#include <QMetaEnum>

#include "network/NetworkBackend.h"
#include "shared/account/Account.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/settings/Settings.h"
#include "ui/links/ExternalLinkHandler.h"
#include "ui/widgets/Throbber.h"
#include "ui_ProxySettingsForm.h"

namespace {
const char proxySupportArticle[] = "https://support.corvanta.com/app/answers/detail/a_id/19601/kw/"
                                   "connectivity/supporthub/corvanta/";
}

Qt::CheckState ProxySettingsForm::m_originalUseSystemSettingsState = Qt::PartiallyChecked;

ProxySettingsForm::ProxySettingsForm(QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui::ProxySettingsFormClass)
    , m_linkHandler(new ExternalLinkHandler(nullptr))
{
    if (m_originalUseSystemSettingsState == Qt::PartiallyChecked) {
        m_originalUseSystemSettingsState
                = Settings::global()->value(Settings::Feature_UsePlatformNetworkLib).toBool()
                ? Qt::Checked
                : Qt::Unchecked;
    }

    m_ui->setupUi(this);

    connect(m_ui->useSystemSettingsCheckBox, &QCheckBox::toggled, this,
            &ProxySettingsForm::setUseSystemSettings);
    connect(m_ui->useSystemSettingsCheckBox, &QCheckBox::toggled, this,
            &ProxySettingsForm::inputChanged);
    connect(m_ui->proxyTypeField, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProxySettingsForm::proxyTypeChanged);
    connect(m_ui->proxyTypeField, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProxySettingsForm::inputChanged);
    connect(m_ui->serverField, &QLineEdit::textChanged, this, &ProxySettingsForm::inputChanged);
    connect(m_ui->portField, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ProxySettingsForm::inputChanged);
    connect(m_ui->usernameField, &QLineEdit::textChanged, this, &ProxySettingsForm::inputChanged);
    connect(m_ui->passwordField, &QLineEdit::textChanged, this, &ProxySettingsForm::inputChanged);

    m_connectionTester = new ConnectionTester(this);
    connect(m_connectionTester, &ConnectionTester::testFinished, this,
            &ProxySettingsForm::settingsTestFinished);

    m_testTimer = new UpdateTimer(this);
    connect(m_testTimer, &UpdateTimer::update, this, &ProxySettingsForm::startSettingsTest);
}

ProxySettingsForm::~ProxySettingsForm()
{
    delete m_ui;
}

QString ProxySettingsForm::label() const
{
    return tr("Connection");
}

bool ProxySettingsForm::isInvalid() const
{
    return m_proxyType != NetworkAccess::NoProxy && m_ui->serverField->text().isEmpty();
}

void ProxySettingsForm::forgetStartupState()
{
    m_originalUseSystemSettingsState = Qt::PartiallyChecked;
}

bool ProxySettingsForm::restartRequired() const
{
    return m_ui->useSystemSettingsCheckBox->checkState() != m_originalUseSystemSettingsState;
}

int ProxySettingsForm::defaultPort(NetworkAccess::ProxyType type) const
{
    switch (type) {
    case NetworkAccess::HttpProxy:
        return 3128;
    case NetworkAccess::Socks5Proxy:
        return 1080;
    case NetworkAccess::NoProxy:
        break;
    }
    return 0;
}

ConnectionTester::ProxySettings ProxySettingsForm::currentProxySettings() const
{
    ConnectionTester::ProxySettings settings;
    settings.host = m_ui->serverField->text();
    settings.port = m_ui->portField->value();
    settings.type = m_proxyType;
    settings.user = m_ui->usernameField->text();
    settings.password = m_ui->passwordField->text();
    return settings;
}

void ProxySettingsForm::setAccountEmail(const QString &email)
{
    m_accountEmail = email;
}

void ProxySettingsForm::setApplicationProxy()
{
    NetworkAccess::updateApplicationProxy(Settings::global());
}

void ProxySettingsForm::loadSettings()
{
    Settings *settings = Settings::global();
    dismissConnectionMessage();

    if (NetworkBackend::isPlatformBackendAvailable()) {
        const bool useSystem = settings->value(Settings::Feature_UsePlatformNetworkLib).toBool();
        m_ui->useSystemSettingsCheckBox->setChecked(useSystem);
        m_ui->stackedWidget->setEnabled(!useSystem);
    } else {
        // Nothing to switch to: the user never sees the box.
        m_ui->useSystemSettingsCheckBox->setChecked(false);
        m_ui->stackedWidget->setEnabled(true);
        m_ui->useSystemSettingsCheckBox->hide();
    }

    // The network layer reads the stored name the same way, so the page
    // shows what is in effect, also for a value set by hand.
    const NetworkAccess::ProxyType type = NetworkAccess::proxyTypeFromName(
            settings->value(Settings::CorvantaWeb_ProxyType).toString());
    m_ui->proxyTypeField->setCurrentIndex(int(type));

    m_ui->serverField->setText(settings->value(Settings::CorvantaWeb_ProxyServer).toString());
    m_ui->portField->setValue(settings->value(Settings::CorvantaWeb_ProxyPort).toInt());
    m_ui->usernameField->setText(settings->value(Settings::CorvantaWeb_ProxyUser).toString());
    m_ui->passwordField->setText(settings->value(Settings::CorvantaWeb_ProxyPassword).toString());

    m_accountEmail = Account::fromSettings().email();
    proxyTypeChanged();
    m_changed = false;
    m_testTimer->scheduleUpdate();
}

bool ProxySettingsForm::saveSettings()
{
    Settings *settings = Settings::global();
    const QMetaEnum types = QMetaEnum::fromType<NetworkAccess::ProxyType>();
    settings->setValue(Settings::CorvantaWeb_ProxyType,
                       QString::fromLatin1(types.valueToKey(m_proxyType)));
    settings->setValue(Settings::CorvantaWeb_ProxyServer, m_ui->serverField->text());
    settings->setValue(Settings::CorvantaWeb_ProxyPort, m_ui->portField->value());
    settings->setValue(Settings::CorvantaWeb_ProxyUser, m_ui->usernameField->text());
    // The settings layer keeps this one in the encrypted credential store.
    settings->setValue(Settings::CorvantaWeb_ProxyPassword, m_ui->passwordField->text());
    settings->setValue(Settings::Feature_UsePlatformNetworkLib,
                       m_ui->useSystemSettingsCheckBox->isChecked());

    NetworkAccess::updateApplicationProxy(settings);
    m_changed = false;
    emit formChanged();
    emit settingsSaved();
    return true;
}

void ProxySettingsForm::inputChanged()
{
    m_changed = true;
    emit formChanged();
    dismissConnectionMessage();
    m_ui->connectionCheckIndicator->throbber()->start();
    m_testTimer->scheduleUpdate();
}

void ProxySettingsForm::proxyTypeChanged()
{
    const NetworkAccess::ProxyType previousType = m_proxyType;
    const int index = m_ui->proxyTypeField->currentIndex();
    bool enabled;
    if (index == NetworkAccess::HttpProxy || index == NetworkAccess::Socks5Proxy) {
        m_proxyType = static_cast<NetworkAccess::ProxyType>(index);
        enabled = true;
    } else if (index == NetworkAccess::NoProxy) {
        m_proxyType = NetworkAccess::NoProxy;
        enabled = false;
    } else {
        enabled = m_proxyType != NetworkAccess::NoProxy;
    }
    setProxyFieldsEnabled(enabled);

    // A port the user typed is kept; a default follows the type.
    if (m_ui->portField->value() == defaultPort(previousType))
        m_ui->portField->setValue(defaultPort(m_proxyType));
}

void ProxySettingsForm::setUseSystemSettings(bool on)
{
    m_changed = true;
    m_ui->useSystemSettingsCheckBox->setChecked(on);
    m_ui->stackedWidget->setEnabled(!on);
}

void ProxySettingsForm::startSettingsTest()
{
    m_connectionTester->startTest(currentProxySettings(), Option<int>());
}

void ProxySettingsForm::settingsTestFinished(const ConnectionTester::TestResult &result)
{
    m_ui->connectionCheckIndicator->throbber()->stop();
    const bool useSystem = m_ui->useSystemSettingsCheckBox->isChecked();
    const bool success = result.isBackendOk(useSystem ? NetworkAccess::PlatformBackend
                                                      : NetworkAccess::QtBackend);
    QString message = success ? tr("<p>Corvanta was able to connect using these settings.</p>")
                              : tr("<p>Corvanta was unable to connect using these settings. "
                                   "<a href=\"%1\">Visit support page</a></p>")
                                        .arg(QLatin1String(proxySupportArticle));
    if (restartRequired())
        message += tr("<p>Corvanta Dorazer needs to be restarted for these changes to take "
                      "effect</p>");

    auto notification = Notification::Pointer::create(QIcon(), message, false);
    notification->setLinkHandler(m_linkHandler);
    showConnectionMessage(notification);
}

void ProxySettingsForm::showConnectionMessage(const Notification::Pointer &notification)
{
    // The label hands the links of the text to the notification, which
    // passes them to its link handler.
    m_ui->connectionCheckLabel->addNotification(notification);
}

void ProxySettingsForm::dismissConnectionMessage()
{
    m_ui->connectionCheckLabel->dismissNotification();
}

void ProxySettingsForm::setProxyFieldsEnabled(bool enabled)
{
    m_ui->serverField->setEnabled(enabled);
    m_ui->portField->setEnabled(enabled);
    m_ui->usernameField->setEnabled(enabled);
    m_ui->passwordField->setEnabled(enabled);
}

#include "moc_ProxySettingsForm.cpp"
