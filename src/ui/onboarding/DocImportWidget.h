#pragma once

#include <QString>
#include <QWidget>

class Ui_DocImportWidget;

// The welcome panel's card for the reference manager itself: always shown
// as installed, with a button that asks for documents or a library to
// import.
class DocImportWidget : public QWidget
{
    Q_OBJECT

public:
    DocImportWidget(const QString &stateButtonStyle, const QString &buttonStyle,
                    QWidget *parent = nullptr);
    ~DocImportWidget() override;

    // The smallest width of the card's text.
    void adjustMinimumWidth(int width);

public slots:
    void importButtonClicked();

signals:
    void importFiles(QString defaultFilter, QString referrer);

private:
    Ui_DocImportWidget *m_ui;
};
