#include "ui/webViews/JSNativeUi.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaType>
#include <QVariant>
#include <QWidget>

#include "ui/dialogs/MessageDialog.h"
#include "ui/webViews/WebKitBridgeUtils.h"

// The web channel hands a page's array over as a variant list, which Qt
// cannot turn into the button list of showPrompt on its own.
static void registerNativeUiButtonListConversion()
{
    static const bool registered = QMetaType::registerConverter<QVariantList, QList<int>>(
            [](const QVariantList &values) {
                QList<int> numbers;
                for (const QVariant &value : values)
                    numbers.append(value.toInt());
                return numbers;
            });
    Q_UNUSED(registered)
}

JSNativeUi::JSNativeUi(QWidget *widget, QObject *parent)
    : QObject(parent)
    , m_widget(widget)
{
    registerNativeUiButtonListConversion();
    WebKitBridgeUtils::mapEnumsToProperties(this);
}

int JSNativeUi::showMenu(int x, int y, const QStringList &items, int checkedItemIndex)
{
    if (items.isEmpty())
        return -1;
    auto *menu = new QMenu(m_widget);
    QList<QAction *> actions;
    for (int i = 0; i < items.size(); ++i) {
        QAction *action = menu->addAction(items.at(i));
        if (i == checkedItemIndex) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        actions.append(action);
    }
    const QPoint at = m_widget ? m_widget->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    QAction *chosen = menu->exec(at);
    const int index = chosen ? actions.indexOf(chosen) : -1;
    menu->deleteLater();
    return index;
}

int JSNativeUi::showPrompt(int type, const QString &title, const QString &text,
                           const QString &informativeText, const QList<int> &buttons,
                           int defaultButton)
{
    int combined = 0;
    for (int button : buttons)
        combined |= button;
    if (combined == 0)
        combined = OkButton;
    QMessageBox::Icon icon = QMessageBox::Information;
    if (type == WarningMessage)
        icon = QMessageBox::Warning;
    else if (type == QuestionMessage)
        icon = QMessageBox::Question;
    MessageDialog dialog(icon, title, text, QMessageBox::StandardButtons(combined), m_widget,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    return MessageDialog::execMessageDialog(
            &dialog, informativeText,
            defaultButton ? QMessageBox::StandardButton(defaultButton) : QMessageBox::NoButton);
}

void JSNativeUi::copyToClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

#include "moc_JSNativeUi.cpp"
