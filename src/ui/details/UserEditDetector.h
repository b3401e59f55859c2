#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include "data/Document.h"

class QWidget;

// Tells the edits a user typed into a metadata field apart from values the
// program put there: only the span from focus-in to focus-out is compared.
class UserEditDetector : public QObject
{
    Q_OBJECT

public:
    struct WidgetInformation
    {
        DocumentEnums::Field field = DocumentEnums::NullField;
        QString text;
    };

    explicit UserEditDetector(QObject *parent = nullptr);

    void registerEditor(DocumentEnums::Field field, QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void textChangedManually(Document::Field field, QString original, QString modified);

private:
    static QString text(QObject *widget, bool *ok);
    void saveText(QObject *widget);

    QHash<QObject *, WidgetInformation> m_widgets;
    QSet<QObject *> m_focusedWidgets;
};
