#pragma once

#include <QLabel>
#include <QString>

// A field bubble of the naming scheme editor: dragging it carries only the
// bubble itself, which the editor's frames recognise by the drag's source.
class OrganizerDragWidget : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString renameString READ renameString WRITE setOrganizerString)
    Q_PROPERTY(bool reusable READ reusable WRITE setReusable)

public:
    explicit OrganizerDragWidget(QWidget *parent = nullptr);

    // The placeholder the bubble stands for in a pattern, such as "%a".
    QString renameString() const;
    void setOrganizerString(const QString &renameString);
    // A reusable bubble stays in the unused fields when a copy is dropped.
    bool reusable() const;
    void setReusable(bool reusable);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_renameString;
    bool m_reusable = false;
};
