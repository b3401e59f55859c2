#pragma once

#include <QWidget>

namespace Ui {
class DocumentSimpleActionPanel;
}

// A grey strip with a text and one button, offering to act on the documents
// selected in a list that is not the library (e.g. saving them to it).
class DocumentSimpleActionPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentSimpleActionPanel(QWidget *parent = nullptr);
    ~DocumentSimpleActionPanel() override;

    void setActionText(const QString &text);
    void setButton(bool visible, const QString &text);

signals:
    void triggered();

private:
    Ui::DocumentSimpleActionPanel *m_ui;
};
