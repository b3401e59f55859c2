#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>

class OrganizerDragWidget;
class QHBoxLayout;
class QLabel;

// The scheme frame of the naming scheme editor: holds copies of the bubbles
// dropped on it, in scheme order, each remembering the bubble it was made
// from so that removing it shows that bubble again.
class OrganizerDropFrame : public QFrame
{
    Q_OBJECT

public:
    explicit OrganizerDropFrame(QWidget *parent = nullptr);

    void addDragWidget(OrganizerDragWidget *widget, int index);
    void addDragWidget(OrganizerDragWidget *widget);
    // The rename strings of the bubbles in order, without separators.
    QString renameScheme() const;
    bool isEmpty() const;

public slots:
    void widgetRemoved(OrganizerDragWidget *widget);
    void setSeparators(const QString &separator);

signals:
    void schemeChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QHash<OrganizerDragWidget *, OrganizerDragWidget *> m_origins;
    QList<OrganizerDragWidget *> m_bubbles;
    QHBoxLayout *m_layout;
    QLabel *m_placeholder;
    QString m_separator;
};
