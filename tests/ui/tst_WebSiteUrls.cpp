/*
 * Runs the program's web links through a table of server settings and checks that each link begins
 * with the site address expected for that setting. The data functions share one table, so a row
 * added to it runs through the builder, dialog, sign-in and entity search tests alike. Each test
 * puts the row's server in the settings before it builds the object to check, and cleanup()
 * removes it again. Links that sit in a label are cut out of its rich text; the others are read as
 * a QUrl or from a list of opened addresses.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"

#include "openapi/OApiEnrichmentAnnotation.h"
#include "pdfViewer/EntityAnnotationProvider.h"
#include "shared/account/Account.h"
#include "shared/account/WebSiteLink.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/HelpAccessWidget.h"
#include "ui/dialogs/LoginWidget.h"
#include "ui/dialogs/ResetDialog.h"
#include "ui/onboarding/OnBoardingLoginStep.h"

#include <QLabel>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// The pages of the web site the program links to, built from the server
// setting in both its forms: a host (the maker's service) and the URL of a
// local stand-in on a loopback port, whose scheme and port the links keep.
class WebSiteUrlsTest : public QObject
{
    Q_OBJECT

private:
    // The server column goes into the setting, the site column is the prefix expected in the
    // links. A bare host gains https, a loopback URL stays as it is, and the last row changes its
    // scheme to https while port 8080 stays.
    static void serverForms()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("site");
        QTest::newRow("host") << "dorazer.example.org" << "https://dorazer.example.org";
        QTest::newRow("local stand-in") << "http://127.0.0.1:8123" << "http://127.0.0.1:8123";
        QTest::newRow("local stand-in by name")
                << "http://localhost:8124" << "http://localhost:8124";
        // Plain HTTP goes to a loopback port only.
        QTest::newRow("http to another host")
                << "http://dorazer.example.org:8080" << "https://dorazer.example.org:8080";
    }

    // Must run before the object under test is made. Qt Test calls cleanup() even when a
    // comparison ends the row early, so the value does not reach the next row.
    static void useServer(const QString &server)
    {
        Settings::global()->setValue(Settings::CorvantaWeb_Server, server,
                                     Settings::RunOnlyStorage);
    }

    // The href of the first link in a label's rich text.
    static QString firstHref(const QString &richText)
    {
        // Group 1 is the text between the quotes, single or double. Text without a link gives an
        // empty capture, which then fails the comparison. Escaped ampersands are turned back so
        // that a query reads as in a plain URL.
        static const QRegularExpression href(QStringLiteral("href=[\"']([^\"']*)[\"']"));
        return href.match(richText).captured(1).replace(QStringLiteral("&amp;"),
                                                         QStringLiteral("&"));
    }

private slots:
    void cleanup() { Settings::global()->remove(Settings::CorvantaWeb_Server); }

    void builder_data() { serverForms(); }
    // Without an argument the site has no closing slash, and a path keeps its leading one. The
    // account's server is compared with the host part alone, so port 8123 of the second row must
    // be gone from it.
    void builder()
    {
        QFETCH(QString, server);
        QFETCH(QString, site);
        useServer(server);
        QCOMPARE(WebSiteLink::url().toString(), site);
        QCOMPARE(WebSiteLink::url(QStringLiteral("/a/b")).toString(), site + "/a/b");
        // The library's file name follows the bare host, whatever the port.
        QCOMPARE(Account::fromSettings().server(), QUrl(site).host());
    }

    void dialogLinks_data() { serverForms(); }
    void dialogLinks()
    {
        QFETCH(QString, server);
        QFETCH(QString, site);
        useServer(server);

        // The labels here and below are looked up by object name, so these strings must match the
        // names in the forms.
        LoginWidget login(QString(), false);
        QCOMPARE(firstHref(login.findChild<QLabel *>(QStringLiteral("forgotPasswordLabel"))->text()),
                 site + "/forgot/");

        const std::unique_ptr<ResetDialog> reset(
                ResetDialog::create(ResetDialog::ResetFromCloud, nullptr, nullptr));
        QCOMPARE(firstHref(reset->findChild<QLabel *>(QStringLiteral("label"))->text()),
                 site + "/library/");

        QCOMPARE(HelpAccessWidget::guideUrl(QStringLiteral("/guides")).toString(),
                 site + "/guides?utm_source=dorazer_help");
    }

    void signInLinks_data() { serverForms(); }
    void signInLinks()
    {
        QFETCH(QString, server);
        QFETCH(QString, site);
        useServer(server);
        // Declared before form and so destroyed after it: the widget goes while its step still
        // exists.
        OnBoardingLoginStep step(OnBoardingLoginStep::BuildParams {});
        // The wizard owns the step's form; here the test does.
        const std::unique_ptr<QWidget> form(step.widget());

        // The placeholder in the first template must come out as the download address in the
        // label's text.
        step.setErrorLabelTemplate(QStringLiteral("<a href='{{download-link}}'>download</a>"),
                                   QString(), QString());
        QCOMPARE(firstHref(form->findChild<QLabel *>(QStringLiteral("errorLabel"))->text()),
                 site + "/download-corvanta-desktop");

        // Has to exist before the click, as the checks read the opened address from its list.
        RecordingDesktopOpener desktop;
        step.extraButtonClicked();
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().toString(), site + "/join/?source=desktop-onboarding");
    }

    void entitySearch_data() { serverForms(); }
    void entitySearch()
    {
        QFETCH(QString, server);
        QFETCH(QString, site);
        useServer(server);
        const QVariantMap position {{QStringLiteral("pageid"), 1},
                                    {QStringLiteral("boundingbox"),
                                     QVariantMap {{QStringLiteral("minx"), 10},
                                                  {QStringLiteral("miny"), 20},
                                                  {QStringLiteral("maxx"), 110},
                                                  {QStringLiteral("maxy"), 40}}}};
        // The record has no URI, so the annotation gets a search link made from the label. The
        // ampersand in the label tests the encoding of that link.
        const QVariantMap record {{QStringLiteral("id"), 1},
                                  {QStringLiteral("type"), QStringLiteral(".NamedEntity")},
                                  {QStringLiteral("label"), QStringLiteral("R&D")},
                                  {QStringLiteral("positions"), QVariantList {position}}};
        bool ok = false;
        QString error;
        const OApiEnrichmentAnnotation read = OApiEnrichmentAnnotation::fromQVariant(record, &ok, error);
        QVERIFY2(ok, qPrintable(error));
        // Must be registered before the conversion that prints the warning. Qt Test also fails the
        // test if the expected message does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Missing URI for system entity")));
        const EntityAnnotation::Pointer annotation
                = EntityAnnotationProvider::convertEnrichmentAnnotation(QStringLiteral("f00d"), read);
        QVERIFY(annotation);
        const QUrl search(annotation->entityUri());
        // Path and query are checked apart. With a bare ampersand in the link, QUrlQuery would
        // split there and give R as the value of query instead of R&D.
        QCOMPARE(search.adjusted(QUrl::RemoveQuery).toString(), site + "/research-papers/search");
        QCOMPARE(QUrlQuery(search).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
                 QStringLiteral("R&D"));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
CORVANTA_TEST_CLASS(WebSiteUrlsTest)
#include "tst_WebSiteUrls.moc"
