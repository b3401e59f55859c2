#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// Native menus, message boxes and the clipboard for a page; its enums'
// keys are also properties of the object, so a page reads OkButton as 1024.
class JSNativeUi : public QObject
{
    Q_OBJECT

public:
    enum MessageType { InfoMessage = 0, QuestionMessage = 1, WarningMessage = 2 };
    Q_ENUM(MessageType)
    enum DialogButtons {
        OkButton = 1024,
        YesButton = 16384,
        NoButton = 65536,
        CancelButton = 4194304
    };
    Q_ENUM(DialogButtons)

    // The widget is the parent of the menus and message boxes.
    JSNativeUi(QWidget *widget, QObject *parent = nullptr);

public slots:
    // The index of the chosen item; -1 when dismissed or for no items.
    int showMenu(int x, int y, const QStringList &items, int checkedItemIndex = -1);
    // The value of the button pressed; one OK button when none is given.
    int showPrompt(int type, const QString &title, const QString &text,
                   const QString &informativeText, const QList<int> &buttons, int defaultButton);
    void copyToClipboard(const QString &text);

private:
    QPointer<QWidget> m_widget;
};
