/*
 * Reports a field's text when it differs between gaining and losing the focus. registerEditor()
 * installs the event filter on text edits, line edits and combo boxes; FocusIn then stores the
 * text, and FocusOut compares it and emits textChangedManually.
 */
#include "ui/details/UserEditDetector.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTextEdit>

UserEditDetector::UserEditDetector(QObject *parent)
    : QObject(parent)
{
    // The signal names the field by the Document spelling of its type.
    qRegisterMetaType<Document::Field>("Document::Field");
}

QString UserEditDetector::text(QObject *widget, bool *ok)
{
    if (ok)
        *ok = true;
    // Plain text for rich editors, so a change of formatting alone is no edit.
    if (auto *textEdit = qobject_cast<QTextEdit *>(widget))
        return textEdit->toPlainText();
    if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
        return lineEdit->text();
    if (auto *comboBox = qobject_cast<QComboBox *>(widget))
        return comboBox->currentText();
    if (ok)
        *ok = false;
    return QString();
}

void UserEditDetector::registerEditor(DocumentEnums::Field field, QWidget *widget)
{
    bool ok = false;
    // Called just for its ok flag: a widget of another type has no readable text and is left
    // unwatched.
    text(widget, &ok);
    if (!ok)
        return;
    widget->installEventFilter(this);
    WidgetInformation information;
    information.field = field;
    m_widgets.insert(widget, information);
}

void UserEditDetector::saveText(QObject *widget)
{
    auto it = m_widgets.find(widget);
    if (it != m_widgets.end())
        it->text = text(widget, nullptr);
}

bool UserEditDetector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // A repeated FocusIn without a FocusOut in between must not overwrite the starting text.
        if (!m_focusedWidgets.contains(watched)) {
            m_focusedWidgets.insert(watched);
            saveText(watched);
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (m_focusedWidgets.contains(watched)) {
            const WidgetInformation information = m_widgets.value(watched);
            const QString current = text(watched, nullptr);
            // With "a" at focus-in, leaving at "ab" reports "a" and "ab"; typing back to "a"
            // before leaving reports nothing.
            if (current != information.text)
                emit textChangedManually(information.field, information.text, current);
            m_focusedWidgets.remove(watched);
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_UserEditDetector.cpp"
