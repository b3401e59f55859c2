/*
 * Saves pictures through ResourceMapper into a fresh test database and reads them back, checking
 * both the stored row and the resource made from it. Rows that the mapper would not write itself
 * are inserted with plain SQL, to see what reading makes of them. The last test hands resources to
 * NotificationTemplateMap, whose icons are held statically, and looks them up by resource id.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/NotificationTemplateMap.h"
#include "data/ResourceMapper.h"

#include <QPainter>
#include <QtTest>

namespace {

// Width and height differ, so a swap would show, and one of the two coloured pixels is half
// transparent (alpha 128), so a lost alpha channel would show too.
QPixmap picture()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 2, QColor(10, 200, 30));
    image.setPixelColor(3, 0, QColor(250, 0, 0, 128));
    return QPixmap::fromImage(image);
}

} // namespace

class ResourceMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesRoundTripAsPng()
    {
        LibraryTestDatabase library;
        ResourceMapper mapper(library.db, nullptr);
        QVERIFY(mapper.fetchAll().isEmpty());

        const QPixmap icon = picture();
        mapper.save({QStringLiteral("groups"), RemoteEnums::ImageType, icon});
        // The hash is keyed by the same id that the resource carries.
        mapper.saveAll({{QStringLiteral("other"),
                         {QStringLiteral("other"), RemoteEnums::UnknownType, icon}}});
        // Saved again: the row is replaced.
        mapper.save({QStringLiteral("groups"), RemoteEnums::ImageType, icon});

        // Three saves under two ids leave two rows.
        QCOMPARE(library.count(QStringLiteral("Resources")), 2);
        // The type is stored as the name of the enum value, not as its number.
        QCOMPARE(library.one(QStringLiteral("SELECT type FROM Resources WHERE id = 'groups'"))
                         .toString(),
                 QStringLiteral("ImageType"));
        // These are the first four bytes of the PNG signature, so the column holds a whole encoded
        // image and not raw pixels.
        QVERIFY(library.one(QStringLiteral("SELECT iconData FROM Resources WHERE id = 'groups'"))
                        .toByteArray()
                        .startsWith("\x89PNG"));

        const Resource read = mapper.fetch(QStringLiteral("groups"));
        QCOMPARE(read.m_id, QStringLiteral("groups"));
        QCOMPARE(read.m_type, RemoteEnums::ImageType);
        // Both sides are brought to one format first, because a pixmap may keep its pixels in
        // another one and the test is about the pixels.
        QCOMPARE(read.m_icon.toImage().convertToFormat(QImage::Format_ARGB32),
                 icon.toImage().convertToFormat(QImage::Format_ARGB32));

        const QHash<QString, Resource> all = mapper.fetchAll();
        QCOMPARE(all.keys().size(), 2);
        QCOMPARE(all.value(QStringLiteral("other")).m_type, RemoteEnums::UnknownType);
        QVERIFY(!all.value(QStringLiteral("other")).m_icon.isNull());

        // An id without a row gives a resource with an empty id, which is how a caller can tell
        // that nothing was found.
        QVERIFY(mapper.fetch(QStringLiteral("missing")).m_id.isEmpty());
    }

    void damagedRowsReadSafely_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("readType");
        QTest::addColumn<bool>("hasIcon");

        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Encodes the picture in memory, so the rows about types carry a valid image and differ
        // from a normal row in the type alone.
        picture().toImage().save(&buffer, "PNG");
        QTest::newRow("type in other letter case")
                << QStringLiteral("imagetype") << png << int(RemoteEnums::ImageType) << true;
        QTest::newRow("type of no kind")
                << QStringLiteral("VideoType") << png << int(RemoteEnums::UnknownType) << true;
        // Data that cannot be decoded costs the icon but not the row: id and type are still read.
        QTest::newRow("not a PNG") << QStringLiteral("ImageType") << QByteArray("GIF89a....")
                                   << int(RemoteEnums::ImageType) << false;
        QTest::newRow("no data") << QStringLiteral("ImageType") << QByteArray()
                                 << int(RemoteEnums::ImageType) << false;
    }

    void damagedRowsReadSafely()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, data);
        QFETCH(int, readType);
        QFETCH(bool, hasIcon);

        LibraryTestDatabase library;
        SqlQuery insert(library.db, nullptr);
        // Written past the mapper, since save() takes an enum value and a pixmap and so offers no
        // way to store these texts and bytes.
        QVERIFY(insert.prepare(QStringLiteral(
                "INSERT INTO Resources (id,type,iconData) VALUES ('r',:type,:data)")));
        insert.bindValue(":type", type);
        insert.bindValue(":data", data);
        QVERIFY(insert.exec());

        ResourceMapper mapper(library.db, nullptr);
        const Resource read = mapper.fetch(QStringLiteral("r"));
        QCOMPARE(read.m_id, QStringLiteral("r"));
        QCOMPARE(int(read.m_type), readType);
        QCOMPARE(!read.m_icon.isNull(), hasIcon);
        // One damaged row must not drop out of the full list either.
        QCOMPARE(mapper.fetchAll().size(), 1);
    }

    void templatesTakeTheirIconsFromTheResources()
    {
        const Resource resource {QStringLiteral("groups"), RemoteEnums::ImageType, picture()};
        NotificationTemplateMap::setMessagesResources({{resource.m_id, resource}});
        QCOMPARE(NotificationTemplateMap::icon(QStringLiteral("groups")).size(), QSize(4, 3));
        QVERIFY(NotificationTemplateMap::icon(QStringLiteral("nothing")).isNull());
        // The resources are set through a static call and outlive this test, so they are emptied
        // again; the lookup after it shows that the old icon is gone.
        NotificationTemplateMap::setMessagesResources({});
        QVERIFY(NotificationTemplateMap::icon(QStringLiteral("groups")).isNull());

        const NotificationTemplateMap templates;
        // The message texts are there in a newly made map, without any resources set.
        QVERIFY(templates.contains(RemoteEnums::NoConnectionToCreateGroupsMessage));
        QCOMPARE(templates.value(RemoteEnums::NoConnectionToCreateGroupsMessage).m_text,
                 QStringLiteral("Please connect to the Internet to create Groups."));
    }
};

CORVANTA_TEST_CLASS(ResourceMapperTest)
#include "tst_ResourceMapper.moc"
