#pragma once

#include <QWidget>

namespace Corvanta {
class ExpandingLineEdit;
}

// The in-place rename editor of the collections tree: a line edit indented
// so that its text starts under the painted name. It asks to be closed once
// when editing finishes.
class FilterNameEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)

public:
    explicit FilterNameEdit(int indent, QWidget *parent = nullptr);

    Corvanta::ExpandingLineEdit *lineEdit() const { return m_lineEdit; }

public slots:
    void setText(const QString &text);
    QString text() const;

signals:
    void closeRequest();

private slots:
    void editingFinished();

private:
    Corvanta::ExpandingLineEdit *m_lineEdit;
};
