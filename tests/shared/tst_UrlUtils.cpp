/*
 * Runs UrlUtils::sanitize over typed or pasted addresses and checks both the returned URL and the
 * flag for invalid input. The rows of sanitize_data hold input, expected text and flag, and
 * sanitize calls the function with and without the flag for each. Input that cannot be used is
 * expected back unchanged, with the flag set. The last method checks only the flag, for a bad host
 * hidden by percent-encoding.
 */
#include "common/TestRegistry.h"

#include "shared/utils/UrlUtils.h"

#include <QtTest>

class UrlUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void sanitize_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sanitized");
        QTest::addColumn<bool>("invalid");

        // Windows drive and root-relative paths
        QTest::newRow("drive with backslashes")
                << "C:\\Users\\me\\a.pdf" << "file:///C:/Users/me/a.pdf" << false;
        QTest::newRow("lower-case drive with slashes") << "c:/x.pdf" << "file:///c:/x.pdf" << false;
        QTest::newRow("root-relative on the current drive")
                << "\\docs\\a.pdf" << "file:///C:/docs/a.pdf" << false;
        QTest::newRow("backslash before a drive") << "\\D:\\a.pdf" << "file:///D:/a.pdf" << false;
        QTest::newRow("surrounding blanks") << "  C:\\a.pdf \n" << "file:///C:/a.pdf" << false;

        // Local and network paths
        QTest::newRow("absolute path") << "/Users/me/a.pdf" << "file:///Users/me/a.pdf" << false;
        QTest::newRow("UNC with backslashes")
                << "\\\\server\\share\\a.pdf" << "file://server/share/a.pdf" << false;
        QTest::newRow("UNC with slashes")
                << "//server/share/a.pdf" << "file://server/share/a.pdf" << false;
        // The host is matched without regard to case and dropped before a drive. The backslash
        // after the drive stays here, unlike in the loopback row below that starts with
        // backslashes.
        QTest::newRow("localhost with a drive")
                << "//LOCALHOST/C:\\a.pdf" << "file:///C:\\a.pdf" << false;
        QTest::newRow("localhost with a path")
                << "//localhost/home/a.pdf" << "file://localhost/home/a.pdf" << false;
        // The loopback address is rewritten as localhost, and the host stays because a share
        // follows, not a drive.
        QTest::newRow("loopback address")
                << "//127.0.0.1/share/a.pdf" << "file://localhost/share/a.pdf" << false;
        QTest::newRow("loopback address with a drive")
                << "\\\\127.0.0.1\\C:\\a.pdf" << "file:///C:/a.pdf" << false;
        QTest::newRow("numeric host") << "//10.1.2.3/share/a.pdf" << "file://10.1.2.3/share/a.pdf"
                                      << false;
        QTest::newRow("numeric host with backslashes")
                << "\\\\10.1.2.3\\share\\a.pdf" << "file://10.1.2.3/share/a.pdf" << false;
        // 300 is above 255, the largest value of an address part, so the text is returned as it
        // came.
        QTest::newRow("numeric host part too large")
                << "//10.1.2.300/share" << "//10.1.2.300/share" << true;
        // Blanks are trimmed from good input only; a rejected text keeps them.
        QTest::newRow("bad numeric host returned untrimmed")
                << " //256.0.0.1/x " << " //256.0.0.1/x " << true;

        // File URLs
        QTest::newRow("doubled slashes in a file URL")
                << "file:///C:/a//b.pdf" << "file:///C:/a/b.pdf" << false;
        // Slashes are joined in pairs in a single pass: of the three after home, two become one
        // and the third stays, which leaves two.
        QTest::newRow("tripled slashes in a file URL")
                << "file:///home///a.pdf" << "file:///home//a.pdf" << false;
        // %5C is a backslash, so the host decodes to C:\docs\a.pdf and is then treated as a drive
        // path.
        QTest::newRow("percent-encoded path in the host")
                << "file://C:%5Cdocs%5Ca.pdf" << "file:///C:/docs/a.pdf" << false;
        QTest::newRow("drive in the host") << "file://C:\\docs\\a.pdf" << "file:///C:/docs/a.pdf"
                                           << false;
        QTest::newRow("file URL without a path") << "file://" << "file://" << true;
        QTest::newRow("localhost without a path") << "file://localhost" << "file://localhost" << true;
        // A lone slash does not count as a path, and the spelling of the host is kept in the
        // returned text.
        QTest::newRow("localhost with a slash only")
                << "file://LocalHost/" << "file://LocalHost/" << true;
        QTest::newRow("ordinary file URL") << "file:///home/a.pdf" << "file:///home/a.pdf" << false;

        // Other URLs
        QTest::newRow("web URL unchanged")
                << "https://example.org/a?b=1#c" << "https://example.org/a?b=1#c" << false;
        QTest::newRow("bare host gets a scheme") << "example.org" << "http://example.org" << false;
        // Empty input is invalid and stays empty; it does not get the scheme that a bare host
        // gets.
        QTest::newRow("empty") << "" << "" << true;
    }

    void sanitize()
    {
        QFETCH(QString, url);
        QFETCH(QString, sanitized);
        QFETCH(bool, invalid);
        // Starts as the opposite of the expected flag, so the check below fails if sanitize leaves
        // the flag unwritten, for valid and invalid rows alike.
        bool reported = !invalid;
        QCOMPARE(UrlUtils::sanitize(url, &reported), sanitized);
        QCOMPARE(reported, invalid);
        // The flag is optional, and leaving it out must not change the text.
        QCOMPARE(UrlUtils::sanitize(url), sanitized);
    }

    // A host that decodes to a bad network path stays flagged although a
    // later step still makes a URL of the text.
    void encodedBadNetworkPathStaysInvalid()
    {
        bool invalid = false;
        const QString url = QStringLiteral("file://%5C%5C10.0.0.999%5Cshare");
        UrlUtils::sanitize(url, &invalid);
        QVERIFY(invalid);
    }
};

CORVANTA_TEST_CLASS(UrlUtilsTest)
#include "tst_UrlUtils.moc"
