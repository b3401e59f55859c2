#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"

namespace {

// The build tree, then where each row of the table is found, one a line.
int printShippedResources()
{
    QTextStream out(stdout);
    out << Locations::rootBuildDir() << '\n';
    for (int i = 0; i < ShippedResources::ResourceCount; ++i)
        out << ShippedResources::find(ShippedResources::Resource(i)) << '\n';
    return 0;
}

} // namespace

CORVANTA_TEST_CHILD(shippedResources, printShippedResources)

// Everything the program ships is found where the built program looks: the
// table the code reads, resolved in a process started from an unrelated
// folder whose source-tree variables name an empty one, so neither the
// working folder nor the sources can stand in for the build's resources.
class ShippedResourcesTest : public QObject
{
    Q_OBJECT

private:
    QString m_buildDir;
    QStringList m_found;

private slots:
    void initTestCase()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QByteArray output;
        QByteArray errors;
        int result = -1;
        {
            ScopedEnvironment environment;
            environment.set("CORVANTA_SOURCE_DIR", QFile::encodeName(elsewhere.path()));
            environment.set("CORVANTA_BUILD_DIR", QFile::encodeName(elsewhere.path()));
            result = TestRegistry::runChild(QStringLiteral("shippedResources"), &errors, &output);
        }
        QDir::setCurrent(saved);
        QVERIFY2(result == 0, errors.constData());

        m_found = QString::fromUtf8(output).split(QLatin1Char('\n'));
        QVERIFY(m_found.size() > ShippedResources::ResourceCount);
        m_buildDir = m_found.takeFirst();
        QVERIFY2(!m_buildDir.isEmpty(), "the test runs from a build tree");
    }

    void foundInTheBuild_data()
    {
        QTest::addColumn<int>("resource");
        for (int i = 0; i < ShippedResources::ResourceCount; ++i) {
            const auto resource = ShippedResources::Resource(i);
            QTest::newRow(qPrintable(ShippedResources::path(resource))) << i;
        }
    }

    void foundInTheBuild()
    {
        QFETCH(int, resource);
        const ShippedResources::Entry &entry = ShippedResources::entries[resource];
        const QString name = ShippedResources::path(ShippedResources::Resource(resource));
        const QString found = m_found.value(resource);
        QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("not found: ") + name));
        QVERIFY2(found.startsWith(m_buildDir + QLatin1Char('/')), qPrintable(found));

        const QFileInfo info(found);
        if (entry.kind == ShippedResources::Folder) {
            QVERIFY2(info.isDir(), qPrintable(found));
            QVERIFY2(!QDir(found).isEmpty(), qPrintable(QStringLiteral("empty: ") + found));
        } else {
            QVERIFY2(info.isFile() && info.isReadable(), qPrintable(found));
            QVERIFY2(info.size() > 0, qPrintable(QStringLiteral("empty: ") + found));
        }
        // The code opens this one inside the folder it found first.
        if (entry.folder != ShippedResources::NoFolder)
            QCOMPARE(found,
                     m_found.value(entry.folder) + QLatin1Char('/') + QLatin1String(entry.name));
    }
};

CORVANTA_TEST_CLASS(ShippedResourcesTest)
#include "tst_ShippedResources.moc"
