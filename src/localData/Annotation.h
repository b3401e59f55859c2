#pragma once

#include "localData/PdfPoint.h"
#include "localData/PdfRect.h"

#include <QColor>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedData>
#include <QString>

class AnnotationObserver;

// One mark a user put on an attached PDF: the record that highlights, sticky
// notes and entity annotations share. Always held through Annotation::Pointer,
// also before its first setter call (a change notification holds the record
// for its pass). Every change goes through a setter, which emits
// annotationModified and then tells the registered observers. GUI thread
// only, except the colour readers.
class Annotation : public QObject, public QSharedData
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<Annotation> Pointer;

    enum Type { HighlightType = 0, NoteType = 1 };
    enum LinkStatus { Linked = 0, Unlinked = 1 };

    enum ChangeDetail {
        AllChanged = 1,
        NoteChanged = 2,
        RegionChanged = 4,
        TimeChanged = 8,
        IdChanged = 16,
        AuthorChanged = 32,
        ColorChanged = 64,
    };
    Q_DECLARE_FLAGS(ChangeDetails, ChangeDetail)

    enum CloneFlag { KeepUuid = 1, KeepAuthor = 2 };
    Q_DECLARE_FLAGS(CloneFlags, CloneFlag)

    enum DefaultColor {
        YellowColor = 0,
        GreenColor = 1,
        BlueColor = 2,
        PurpleColor = 3,
        PinkColor = 4,
        RedColor = 5,
        OrangeColor = 6,
        GreyColor = 7,
    };
    Q_ENUM(DefaultColor)

    static const int MaxNoteLength = 65536;

    // A null uuid gets a new one, a null time the current UTC time, an
    // invalid colour the palette's yellow.
    Annotation(const QString &uuid, const QString &fileHash, const QString &author,
               const QDateTime &creationTime, LinkStatus linkStatus, Type type,
               const QColor &color);
    ~Annotation() override;

    QString uuid() const { return m_uuid; }
    Type type() const { return m_type; }
    QString fileHash() const { return m_fileHash; }
    bool isUnlinked() const { return m_unlinked; }
    LinkStatus linkStatus() const { return m_unlinked ? Unlinked : Linked; }

    virtual bool isValid() const;
    virtual Pointer clone(CloneFlags flags, const QString &uuid) const = 0;
    // Annotations of other members of a shared group cannot be edited.
    virtual bool isReadOnly() const;

    QString author() const { return m_author; }
    void setAuthor(const QString &author);
    QDateTime creationTime() const { return m_creationTime; }
    void setCreationTime(const QDateTime &time);
    QString note() const { return m_note; }
    // Keeps the first MaxNoteLength characters.
    void setNote(const QString &note);
    QDateTime modificationTime() const { return m_modificationTime; }
    void setModificationTime(const QDateTime &time);
    QList<PdfRect> region() const { return m_region; }
    // Announces a change even when the region is the same.
    void setRegion(const QList<PdfRect> &region);
    // The top-left point of the first rectangle; invalid without a region.
    PdfPoint position() const;
    // One zero-size rectangle at the point.
    void setPosition(PdfPoint point);
    // adjusted: the colour to show, which follows the coloured-annotations
    // setting; otherwise the stored colour.
    QColor color(bool adjusted) const;
    void setColor(const QColor &color);
    QString profileUuid() const { return m_profileUuid; }
    // Silent: not announced to anyone.
    void setProfileUuid(const QString &profileUuid) { m_profileUuid = profileUuid; }

    // Announces a change made elsewhere.
    void save(ChangeDetails details);
    // Tells everyone the annotation is gone, then marks it unlinked; once.
    void unlink();

    void addObserver(AnnotationObserver *observer);
    void removeObserver(AnnotationObserver *observer);

    static QColor defaultColorValue(const DefaultColor &color);
    static QColor defaultColor();
    static QColor convertToLighterColor(const QColor &color);

    // Reading order of the annotations' regions; true when either is empty.
    static bool positionLessThan(const Pointer &a, const Pointer &b);

signals:
    void annotationModified(Annotation::Pointer annotation);
    void annotationRemoved(Annotation::Pointer annotation);

protected:
    // For the subclasses' clone(): a given newUuid wins over KeepUuid; outputs
    // no rule writes keep what the caller put there.
    void getCloneAttributes(CloneFlags flags, QString *uuid, QString *author,
                            const QString &newUuid) const;
    // Takes note, modification time and region of other.
    void cloneFrom(const Annotation *other);
    void notifyModified(ChangeDetails details);

private:
    QSet<AnnotationObserver *> m_observers;
    QString m_uuid;
    QString m_author;
    QString m_fileHash;
    QDateTime m_creationTime;
    Type m_type;
    bool m_unlinked = false;
    QString m_note;
    QDateTime m_modificationTime;
    QList<PdfRect> m_region;
    QColor m_color;
    QString m_profileUuid;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Annotation::ChangeDetails)
Q_DECLARE_OPERATORS_FOR_FLAGS(Annotation::CloneFlags)
Q_DECLARE_METATYPE(Annotation::Pointer)
Q_DECLARE_METATYPE(Annotation::ChangeDetails)
