/*
 * Shows one plug-in card: the flags given to setupWidget() pick one of four constant parameter
 * sets, whose texts and images then fill the form. The flags stay in m_states, and a click on the
 * install button reads them again to choose which request signal to emit; the card only asks for
 * the installation and does not perform it. When the installation is reported back,
 * onPluginInstalled() sets the card up again in its installed look. The constructor fills in no
 * texts or images, so setupWidget() has to run before the card is of use.
 */
#include "ui/onboarding/WordPluginWidget.h"

#include <QIcon>
#include <QPushButton>

#include "ui/onboarding/WelcomeAndCitationPluginWidget.h"
#include "ui_WordPluginWidget.h"

// The strings are only marked for translation here, because statics are initialised before a
// translator can be installed; setupWidget() passes them to tr() when the card is filled. The
// context has to equal the class name, or tr() would not find the translations.
const WordPluginWidget::PluginParams WordPluginWidget::wordParams
        = {QT_TRANSLATE_NOOP("WordPluginWidget",
                             "<p>Citation Plugin for Microsoft Word<sup>&reg;</sup></p>"),
           QT_TRANSLATE_NOOP("WordPluginWidget", "INSTALLED"),
           ":/images/onboarding/wordPlugin/word.png",
           QT_TRANSLATE_NOOP("WordPluginWidget",
                             "<p><br>You will be able to <b>cite</b> your Corvanta references in "
                             "Microsoft Word<sup>&reg;</sup> with the Citation Plugin.</p>"),
           ":/images/onboarding/wordPlugin/word-citation.png"};

// The state string decides the layout as well as the label: anything other than INSTALLED makes
// setupWidget() show the install button and use the image as a background instead of an icon.
const WordPluginWidget::PluginParams WordPluginWidget::wordNotInstallParams = {
        QT_TRANSLATE_NOOP("WordPluginWidget",
                          "<p>Citation Plugin for Microsoft Word<sup>&reg;</sup></p>"),
        QT_TRANSLATE_NOOP("WordPluginWidget", "NOT INSTALLED"),
        ":/images/onboarding/wordPlugin/word.png",
        QT_TRANSLATE_NOOP("WordPluginWidget",
                          "<p><br>Please close Microsoft Office<sup>&reg;</sup> before trying to "
                          "install Citation Plugin for Microsoft Word<sup>&reg;</sup>. You can "
                          "also install the Citation Plugin from the Tools menu.</p>"),
        ":/images/onboarding/wordPlugin/word-preview.png"};

const WordPluginWidget::PluginParams WordPluginWidget::writerOfficeParams
        = {QT_TRANSLATE_NOOP("WordPluginWidget",
                             "<p>Citation Plugin for LibreOffice<sup>&trade;</sup></p>"),
           QT_TRANSLATE_NOOP("WordPluginWidget", "INSTALLED"),
           ":/images/onboarding/wordPlugin/libreoffice.png",
           QT_TRANSLATE_NOOP("WordPluginWidget",
                             "<p><br>You will be able to <b>cite</b> your Corvanta references in "
                             "LibreOffice<sup>&trade;</sup> with the Citation Plugin.</p>"),
           ":/images/onboarding/wordPlugin/libreoffice-citation.png"};

const WordPluginWidget::PluginParams WordPluginWidget::writerOfficeNotInstallParams
        = {QT_TRANSLATE_NOOP("WordPluginWidget",
                             "<p>Citation Plugin for LibreOffice<sup>&trade;</sup></p>"),
           QT_TRANSLATE_NOOP("WordPluginWidget", "NOT INSTALLED"),
           ":/images/onboarding/wordPlugin/libreoffice.png",
           QT_TRANSLATE_NOOP("WordPluginWidget",
                             "<p><br>Please close LibreOffice<sup>&trade;</sup> before trying to "
                             "install the Citation Plugin for LibreOffice<sup>&trade;</sup>. You "
                             "can also install the Citation Plugin from the Tools menu.</p>"),
           ":/images/onboarding/wordPlugin/libreoffice-preview.png"};

// Word wins when both word processors are found: flags 13 (1 + 4 + 8, LibreOffice with its plug-in
// and Word without) still give the Word card, not installed. An installed flag counts only
// together with its found flag, so 2 alone, like 0, ends at the last return. The result refers to
// a static and stays valid.
const WordPluginWidget::PluginParams &
WordPluginWidget::pluginParamsForPluginState(CitationPluginStates states)
{
    if (states.testFlag(WordFound))
        return states.testFlag(WordPluginInstalled) ? wordParams : wordNotInstallParams;
    if (states.testFlag(LibreOfficeFound))
        return states.testFlag(LibreOfficePluginInstalled) ? writerOfficeParams
                                                           : writerOfficeNotInstallParams;
    return wordNotInstallParams;
}

WordPluginWidget::WordPluginWidget(const QString &installedStyle, const QString &notInstalledStyle,
                                   EventLog *eventLog, QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_WordPluginWidget)
    , m_installedStyle(installedStyle)
    , m_notInstalledStyle(notInstalledStyle)
    , m_eventLog(eventLog)
{
    // Has to come before setupUi(), which already loads the registered images.
    WelcomeAndCitationPluginWidget::initImages();
    m_ui->setupUi(this);
    // Wired once: a card set up again keeps its one connection per signal.
    connect(m_ui->pluginInstallButton, &QPushButton::clicked, this,
            &WordPluginWidget::trackButtonClick, Qt::QueuedConnection);
    // Queued after the tracking connection, so the click is recorded before the request goes out.
    // The flags are read when the queued call runs, not when the button is pressed.
    connect(
            m_ui->pluginInstallButton, &QPushButton::clicked, this,
            [this] {
                // The same precedence as in pluginParamsForPluginState(): flags 5 (both found,
                // neither plug-in installed) emit wordPlugin() alone. With no word processor
                // found, neither signal is emitted.
                if (m_states.testFlag(WordFound) && !m_states.testFlag(WordPluginInstalled))
                    emit wordPlugin();
                else if (m_states.testFlag(LibreOfficeFound)
                         && !m_states.testFlag(LibreOfficePluginInstalled))
                    emit libreOfficePlugin();
            },
            Qt::QueuedConnection);
}

WordPluginWidget::~WordPluginWidget()
{
    // The form object is no QObject, so no parent frees it; the widgets it points to are children
    // of this one and go with it.
    delete m_ui;
}

void WordPluginWidget::setupWidget(CitationPluginStates states)
{
    // Kept for the click handler, which must judge by the same flags as the card on display.
    m_states = states;
    const PluginParams &params = pluginParamsForPluginState(states);
    m_ui->pluginLogoButton->setStyleSheet(WelcomeAndCitationPluginWidget::logoButtonStyle());
    m_ui->pluginLogoButton->setIcon(QIcon(QLatin1String(params.logo)));
    m_ui->pluginImageButton->setIcon(QIcon(QLatin1String(params.image)));
    m_ui->pluginTitle->setText(tr(params.title));
    m_ui->pluginTitle->setStyleSheet(QStringLiteral("font: 15px;"));
    m_ui->pluginStatusButton->setText(tr(params.state));
    setupInstallButton();
    // Compares the untranslated marker, not the label, so the test holds in every language. Both
    // branches set the same properties, because a card can be set up more than once and must not
    // keep remains of its former look.
    if (qstrcmp(params.state, "INSTALLED") != 0) {
        m_ui->pluginInstallButton->show();
        m_ui->pluginImageButton->hide();
        m_ui->pluginStatusButton->setIcon(QIcon());
        m_ui->pluginStatusButton->setStyleSheet(m_notInstalledStyle);
        m_ui->pluginImageWidget->setStyleSheet(
                QStringLiteral("QWidget {background-image: url(%1); border: none}")
                        .arg(QLatin1String(params.image)));
    } else {
        m_ui->pluginStatusButton->setIcon(
                QIcon(QStringLiteral(":/images/onboarding/wordPlugin/check.png")));
        m_ui->pluginStatusButton->setIconSize(QSize(12, 12));
        m_ui->pluginStatusButton->setStyleSheet(m_installedStyle);
        m_ui->pluginInstallButton->hide();
        m_ui->pluginImageButton->show();
        m_ui->pluginImageWidget->setStyleSheet(
                QStringLiteral("QWidget {background-color: white; border: none}"));
    }
    m_ui->pluginText->setText(tr(params.description));
    m_ui->pluginText->setStyleSheet(QStringLiteral("font: 13px;"));
}

void WordPluginWidget::setupInstallButton()
{
    m_ui->pluginInstallButton->move(80, 40);
}

// Replaces all flags by the two of the given suite, so what was known of the other word processor
// is dropped: MSOffice gives 1 + 2 = 3 and the installed Word card. Any other suite is taken as
// LibreOffice, 4 + 8 = 12.
void WordPluginWidget::onPluginInstalled(WordProcessorPluginInstaller::WordProcessorsSuites suite)
{
    m_ui->pluginInstallButton->hide();
    if (suite == WordProcessorPluginInstaller::MSOffice)
        setupWidget(WordFound | WordPluginInstalled);
    else
        setupWidget(LibreOfficeFound | LibreOfficePluginInstalled);
}

void WordPluginWidget::trackButtonClick()
{
    // Needs to be reached through a signal, since sender() is null in a direct call and
    // recordClick() then records nothing.
    WelcomeAndCitationPluginWidget::recordClick(m_eventLog, metaObject()->className(), sender());
}

#include "moc_WordPluginWidget.cpp"
