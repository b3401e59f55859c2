/*
 * Uploads the same bytes twice through one account, deletes the two resulting files one after the
 * other, and looks in the folder after each deletion. Small helpers build the calls, and the id
 * read from an upload's answer addresses the matching deletion. The bytes are looked up under
 * their SHA-1 in hexadecimal, so the test follows one disk file that two ids share.
 */
#include "common/TestRegistry.h"

#include "remote/WebServiceAccount.h"
#include "remote/WebServiceExchange.h"
#include "remote/WebServiceFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The bytes of files kept by the web service's stand-in, on disk.
class WebServiceFilesContentTest : public QObject
{
    Q_OBJECT

    static WebServiceCall upload(const QByteArray &body)
    {
        WebServiceCall call;
        call.method = "POST";
        call.target = WebServiceFiles::filesPath();
        call.headers.insert("link", "</documents/doc-1/>; rel=\"document\"");
        call.headers.insert("content-disposition", "attachment; filename=\"a.pdf\"");
        call.body = body;
        return call;
    }

    static WebServiceCall removal(const QString &id)
    {
        WebServiceCall call;
        call.method = "DELETE";
        call.target = WebServiceFiles::filesPath() + id.toUtf8();
        return call;
    }

    // Cuts the id out of the raw text without parsing the JSON. In {"id": "K7"} it finds the
    // marker, then the next quote, and takes everything up to the closing quote, giving K7. The
    // value must therefore be a JSON string.
    static QString idOf(const WebServiceAnswer &answer)
    {
        const QByteArray marker = "\"id\":";
        const int at = answer.body.indexOf(marker);
        const int start = answer.body.indexOf('"', at + marker.size()) + 1;
        return QString::fromUtf8(answer.body.mid(start, answer.body.indexOf('"', start) - start));
    }

private slots:
    // Deleting a file removes its bytes from the disk, once no other file
    // of the account has the same bytes.
    void deletedFilesLeaveNoBytes()
    {
        QTemporaryDir folder;
        WebServiceAccount account(folder.path());
        // The library's documents are not what this test is about.
        account.files.documentHeld = [](const QString &) { return true; };
        const QByteArray secret("the user's private text");
        const QString content = folder.filePath(QString::fromLatin1(
                QCryptographicHash::hash(secret, QCryptographicHash::Sha1).toHex()));

        const WebServiceAnswer first = account.answer(upload(secret));
        const WebServiceAnswer second = account.answer(upload(secret));
        QCOMPARE(first.status, 201);
        QCOMPARE(second.status, 201);
        QVERIFY(QFile::exists(content));

        QCOMPARE(account.answer(removal(idOf(first))).status, 204);
        // The second file still has these bytes, so the first deletion must leave them in place.
        QVERIFY(QFile::exists(content));
        QCOMPARE(account.answer(removal(idOf(second))).status, 204);
        QVERIFY(!QFile::exists(content));
        // Catches leftovers under other names too.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }
};

CORVANTA_TEST_CLASS(WebServiceFilesContentTest)
#include "tst_WebServiceFilesContent.moc"
