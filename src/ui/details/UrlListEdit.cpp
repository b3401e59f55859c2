/*
 * Shows a list of URLs as editable rows and keeps m_urls in step with what the user does to them.
 * setUrlList() builds all widgets anew; three signal mappers turn a row's click or edit into its
 * index and hand it, queued, to openUrl(), removeUrl() or urlModified(). A row's index is the same
 * in m_urls and in the three widget lists, so each change has to touch all four. addNewUrl() goes
 * back through setUrlList(), whereas removeUrl() takes out a single row and renumbers those after
 * it.
 */
#include "ui/details/UrlListEdit.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QRegExp>
#include <QSignalMapper>
#include <QVBoxLayout>

#include "shared/system/DesktopServices.h"
#include "ui/details/DetailsIcons.h"
#include "ui/details/DetailsLineEdit.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/UiUtilities.h"
#include "ui/widgets/ClearButton.h"
#include "ui/widgets/ImageButton.h"

UrlListEdit::UrlListEdit(QWidget *parent)
    : QWidget(parent)
{
    DetailsIcons::ensureRegistered();
}

UrlListEdit::~UrlListEdit() = default;

void UrlListEdit::setUrlList(const QList<QUrl> &urls)
{
    const bool readOnly = m_readOnly;
    // The old layout has to be gone before the new QVBoxLayout is made below, because Qt does not
    // install a second layout on a widget that still has one. The lists and pointers cleared next
    // refer to the old row widgets.
    UiUtilities::deleteLayoutAndContents(layout());
    m_openButtons.clear();
    m_lineEdits.clear();
    m_removeButtons.clear();
    m_newUrlEdit = nullptr;
    delete m_openMapper;
    delete m_removeMapper;
    delete m_modifiedMapper;

    m_urls = urls;

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(4, 0, 0, 0);
    // Queued: removing and adding delete the very widgets whose signals
    // trigger them.
    m_openMapper = new QSignalMapper(this);
    connect(m_openMapper, &QSignalMapper::mappedInt, this, &UrlListEdit::openUrl,
            Qt::QueuedConnection);
    m_removeMapper = new QSignalMapper(this);
    connect(m_removeMapper, &QSignalMapper::mappedInt, this, &UrlListEdit::removeUrl,
            Qt::QueuedConnection);
    m_modifiedMapper = new QSignalMapper(this);
    connect(m_modifiedMapper, &QSignalMapper::mappedInt, this, &UrlListEdit::urlModified,
            Qt::QueuedConnection);

    for (int i = 0; i < m_urls.size(); ++i) {
        auto *openButton = new ImageButton(QSize(16, 16), this);
        openButton->setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/open-external.png")));
        openButton->setToolTip(tr("Open in web browser"));
        openButton->setCursor(Qt::PointingHandCursor);
        connect(openButton, &QAbstractButton::clicked, m_openMapper,
                QOverload<>::of(&QSignalMapper::map));
        grid->addWidget(openButton, i, 0, Qt::AlignCenter);

        auto *lineEdit = new DetailsLineEdit(this);
        lineEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        lineEdit->setText(urlToString(m_urls.at(i)));
        // Lets eventFilter() see the focus changes of the row editors; the add line is not
        // watched.
        lineEdit->installEventFilter(this);
        connect(lineEdit, &QLineEdit::returnPressed, m_openMapper,
                QOverload<>::of(&QSignalMapper::map));
        // textEdited reports typing but not setText(), so filling a row above does not count as an
        // edit.
        connect(lineEdit, &QLineEdit::textEdited, m_modifiedMapper,
                QOverload<>::of(&QSignalMapper::map));
        grid->addWidget(lineEdit, i, 1);

        auto *removeButton = new ClearButton(QSize(14, 14), this);
        connect(removeButton, &QAbstractButton::clicked, m_removeMapper,
                QOverload<>::of(&QSignalMapper::map));
        grid->addWidget(removeButton, i, 2, Qt::AlignCenter);

        m_openButtons.append(openButton);
        m_lineEdits.append(lineEdit);
        m_removeButtons.append(removeButton);
        // Needs the row's widgets in the three lists already, since mapRow() looks them up by
        // index.
        mapRow(i);
    }

    auto *rows = new QVBoxLayout(this);
    rows->setSpacing(2);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(grid);
    m_newUrlEdit = new DetailsLineEdit(this);
    m_newUrlEdit->setGreyText(tr("Add URL..."));
    // editingFinished comes with Return and also when the line loses focus, so leaving the line
    // adds its URL too.
    connect(m_newUrlEdit, &QLineEdit::editingFinished, this, &UrlListEdit::addNewUrl,
            Qt::QueuedConnection);
    rows->addWidget(m_newUrlEdit);

    // Children created under a parent that is already visible stay hidden until shown. This has to
    // come before setReadOnly(), which hides the remove buttons and the add line again in
    // read-only mode.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    setReadOnly(readOnly);
    // Goes out on a load by the program as well as on an addition, so a receiver that answers by
    // calling setUrlList() would recurse.
    emit modified();
}

void UrlListEdit::mapRow(int index)
{
    // Setting a mapping replaces the sender's earlier one, so this can be repeated after a
    // removal. The line edit is in two mappers: Return opens its URL, typing updates it.
    m_openMapper->setMapping(m_openButtons.at(index), index);
    m_openMapper->setMapping(m_lineEdits.at(index), index);
    m_modifiedMapper->setMapping(m_lineEdits.at(index), index);
    m_removeMapper->setMapping(m_removeButtons.at(index), index);
}

void UrlListEdit::setReadOnly(bool readOnly)
{
    // Remembered even when no rows exist yet, because setUrlList() applies it to the widgets it
    // creates.
    m_readOnly = readOnly;
    if (m_newUrlEdit)
        m_newUrlEdit->setVisible(!readOnly);
    for (QWidget *button : qAsConst(m_removeButtons))
        button->setVisible(!readOnly);
    for (DetailsLineEdit *lineEdit : qAsConst(m_lineEdits))
        lineEdit->setReadOnly(readOnly);
}

QString UrlListEdit::urlToString(const QUrl &url)
{
    return url.toString();
}

QUrl UrlListEdit::stringToUrl(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}

bool UrlListEdit::opensWithoutConfirmation(const QUrl &url)
{
    // Text without a scheme, such as "example.org/a.pdf", gives an empty scheme and is therefore
    // asked about as well.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("ftp");
}

bool UrlListEdit::confirmOpening(const QUrl &url)
{
    if (opensWithoutConfirmation(url))
        return true;
    const QMessageBox::StandardButton answer = MessageDialog::question(
            this, tr("Open Link"), tr("Do you want to open \"%1\"?").arg(url.toDisplayString()),
            tr("This is not a web link: it may open a file or start a program on this "
               "computer."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void UrlListEdit::openUrl(int index)
{
    // The call arrives through the event queue, so the list may have become shorter since the
    // signal was sent.
    if (index < 0 || index >= m_lineEdits.size())
        return;
    // The text as it stands, with edits not yet taken into the list.
    const QUrl url = stringToUrl(m_lineEdits.at(index)->text());
    if (url.isEmpty() || !confirmOpening(url))
        return;
    DesktopServices::openUrl(url);
}

void UrlListEdit::removeUrl(int index)
{
    if (index < 0 || index >= m_urls.size())
        return;
    // Entry and widgets leave at the same index to keep the lists parallel. After removing row 0
    // of three, the former rows 1 and 2 sit at 0 and 1, and the loop maps them to these new
    // numbers. Deleting a widget also takes it out of the grid layout.
    m_urls.removeAt(index);
    delete m_openButtons.takeAt(index);
    delete m_lineEdits.takeAt(index);
    delete m_removeButtons.takeAt(index);
    for (int i = index; i < m_urls.size(); ++i)
        mapRow(i);
    if (layout())
        layout()->update();
    updateGeometry();
    emit modified();
}

void UrlListEdit::urlModified(int index)
{
    if (index < 0 || index >= m_lineEdits.size())
        return;
    const QString text = m_lineEdits.at(index)->text();
    // Clearing a row's text removes the row. Its focused editor is deleted with it, so the focus
    // moves to the add line; removeUrl() has already emitted modified().
    if (text.isEmpty()) {
        removeUrl(index);
        if (m_newUrlEdit)
            m_newUrlEdit->setFocus();
        return;
    }
    m_urls[index] = stringToUrl(text);
    emit modified();
}

void UrlListEdit::addNewUrl()
{
    if (!m_newUrlEdit)
        return;
    const QUrl url = stringToUrl(m_newUrlEdit->text());
    if (!url.isValid())
        return;
    // Has to be read before setUrlList() deletes this editor. The focus then goes to the new add
    // line, so that several URLs can be typed one after another.
    const bool hadFocus = m_newUrlEdit->hasFocus();
    m_newUrlEdit = nullptr;
    setUrlList(m_urls + QList<QUrl> {url});
    if (hadFocus)
        m_newUrlEdit->setFocus();
}

bool UrlListEdit::eventFilter(QObject *watched, QEvent *event)
{
    // While a row editor has the focus it is also the focus proxy, so setting the focus on the
    // whole widget leads back to that row. The event itself is passed on and still reaches the
    // editor.
    if (event->type() == QEvent::FocusIn)
        setFocusProxy(qobject_cast<QWidget *>(watched));
    else if (event->type() == QEvent::FocusOut)
        setFocusProxy(nullptr);
    return QWidget::eventFilter(watched, event);
}

QString UrlListEdit::removeInvalidChars(const QString &url)
{
    static const QRegExp schemeStart(QStringLiteral("^[a-zA-Z]+://"));
    if (schemeStart.indexIn(url) != 0 || url.startsWith(QLatin1String("file://")))
        return url;
    const int hostStart = url.indexOf(QLatin1String("://")) + 3;
    static const QRegExp hostEnd(QStringLiteral("[:/]"));
    int end = hostEnd.indexIn(url, hostStart);
    if (end < 0)
        end = url.size();
    const int at = url.indexOf(QLatin1Char('@'), hostStart);
    const int start = at >= 0 && at < end ? at + 1 : hostStart;

    QStringList labels;
    const QStringList parts
            = url.mid(start, end - start).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString label;
        for (const QChar c : part) {
            if ((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) {
                label.append(c);
            }
        }
        if (label.startsWith(QLatin1Char('-')))
            label.remove(0, 1);
        if (label.endsWith(QLatin1Char('-')))
            label.chop(1);
        labels.append(label);
    }
    return url.left(start) + labels.join(QLatin1Char('.')) + url.mid(end);
}

#include "moc_UrlListEdit.cpp"
