#pragma once

#include <QAbstractButton>

class QCheckBox;
class QLabel;

// A check box whose text is a word-wrapping label of its own, so that long or
// rich texts can sit beside the box; clicking the text works the box.
class CustomLabelCheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CustomLabelCheckBox(QWidget *parent = nullptr);

    void setCheckable(bool checkable);
    void setText(const QString &text);
    Qt::CheckState checkState() const;

    QCheckBox *checkBox() const { return m_checkBox; }
    QLabel *label() const { return m_label; }

signals:
    void stateChanged(int state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    // Names the parts after the button, for style sheets.
    void onObjectNameChanged(const QString &name);

private:
    QCheckBox *m_checkBox;
    QLabel *m_label;
};
