/*
 * Shows a list of attached files as rows and edits its own copy of that list. setFileList()
 * rebuilds all widgets from the list, and addFiles() goes through it too. A file's position in
 * m_files is the key that ties everything together: the widget hashes use it, and the signal
 * mappers send it to openFile() and removeFile(). Removing a file therefore only marks it and
 * deletes its row, so the other positions stay valid. Rebuilding and removing both end with
 * modified().
 */
#include "ui/details/FileListEdit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QRegExp>
#include <QSignalMapper>
#include <QVBoxLayout>

#include "data/DocumentIconProvider.h"
#include "organizer/Organizer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/utils/SecureHash.h"
#include "ui/details/FileDisplay.h"
#include "ui/UiUtilities.h"
#include "ui/widgets/ClearButton.h"
#include "ui/widgets/ImageButton.h"

FileListEdit::FileListEdit(QWidget *parent)
    : QWidget(parent)
    , m_fileChooser([](QWidget *dialogParent, const QString &caption, const QString &directory,
                       const QString &filter) {
        return QFileDialog::getOpenFileNames(dialogParent, caption, directory, filter);
    })
{ }

FileListEdit::~FileListEdit() = default;

void FileListEdit::setFileChooser(const FileChooser &chooser)
{
    // Must be callable: addFiles() invokes it without a check, and an empty std::function throws.
    m_fileChooser = chooser;
}

QWidget *FileListEdit::addFileDisplay() const
{
    // Null until the first setFileList(), which creates the row.
    return m_addFileDisplay;
}

void FileListEdit::setFileList(const QList<DocumentFile> &files, const Document::Pointer &document)
{
    const bool readOnly = m_readOnly;
    // The old layout has to go first, since a widget accepts no second one. The hashes hold plain
    // pointers to the old rows' widgets and are emptied with it.
    UiUtilities::deleteLayoutAndContents(layout());
    m_openButtons.clear();
    m_fileDisplays.clear();
    m_displayIndex.clear();
    m_removeButtons.clear();
    // Both mappers are null on the first call, which delete ignores.
    delete m_openMapper;
    delete m_removeMapper;

    m_files = files;
    m_document = document;
    m_addFileDisplay = nullptr;

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(4, 0, 0, 0);
    // Queued: opening, removing and adding delete or rebuild the very
    // widgets whose signals trigger them.
    m_openMapper = new QSignalMapper(this);
    connect(m_openMapper, &QSignalMapper::mappedInt, this, &FileListEdit::openFile,
            Qt::QueuedConnection);
    m_removeMapper = new QSignalMapper(this);
    connect(m_removeMapper, &QSignalMapper::mappedInt, this,
            QOverload<int>::of(&FileListEdit::removeFile), Qt::QueuedConnection);

    // One icon provider for every list, kept to the end of the process: it
    // only names file types here.
    static DocumentIconProvider *const iconProvider = new DocumentIconProvider;
    // The grid row and the list position drift apart once a file is unlinked: of three files with
    // the second unlinked, the rows are 0 and 1 but the keys are 0 and 2.
    int row = 0;
    for (int i = 0; i < m_files.size(); ++i) {
        const DocumentFile &file = m_files.at(i);
        if (file.isUnlinked())
            continue;

        auto *openButton = new ImageButton(QSize(16, 16), this);
        openButton->setIcon(iconProvider->fileIcon(file));
        openButton->setToolTip(tr("Open file"));
        openButton->setCursor(Qt::PointingHandCursor);
        connect(openButton, &QAbstractButton::clicked, m_openMapper,
                QOverload<>::of(&QSignalMapper::map));
        m_openMapper->setMapping(openButton, i);
        grid->addWidget(openButton, row, 0, Qt::AlignCenter);
        m_openButtons.insert(i, openButton);

        auto *display = new FileDisplay(this);
        display->setText(displayNameForFile(file, document));
        // Clicking the name or pressing Return on it takes the same path as the open button, with
        // the same position.
        connect(display, &FileDisplay::clicked, m_openMapper, QOverload<>::of(&QSignalMapper::map));
        connect(display, &QLineEdit::returnPressed, m_openMapper,
                QOverload<>::of(&QSignalMapper::map));
        m_openMapper->setMapping(display, i);
        connect(display, &QWidget::customContextMenuRequested, this,
                &FileListEdit::dispatchContextRequestForSender);
        grid->addWidget(display, row, 1);
        m_fileDisplays.insert(i, display);
        m_displayIndex.insert(display, i);

        auto *removeButton = new ClearButton(QSize(14, 14), this);
        connect(removeButton, &QAbstractButton::clicked, m_removeMapper,
                QOverload<>::of(&QSignalMapper::map));
        m_removeMapper->setMapping(removeButton, i);
        grid->addWidget(removeButton, row, 2, Qt::AlignCenter);
        m_removeButtons.insert(i, removeButton);
        // The hidden remove button of a read-only list would still take a
        // click, so Delete removes only while the list can be edited.
        connect(display, &FileDisplay::deletePressed, removeButton, [this, removeButton]() {
            if (!m_readOnly)
                removeButton->click();
        });
        ++row;
    }

    auto *rows = new QVBoxLayout(this);
    rows->setSpacing(2);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(grid);
    m_addFileDisplay = new FileDisplay(this);
    m_addFileDisplay->setObjectName(QStringLiteral("fileListAddFileDisplay"));
    m_addFileDisplay->setGreyText(tr("Add File..."));
    connect(m_addFileDisplay, &FileDisplay::clicked, this, &FileListEdit::addFiles,
            Qt::QueuedConnection);
    connect(m_addFileDisplay, &QLineEdit::returnPressed, this, &FileListEdit::addFiles,
            Qt::QueuedConnection);
    rows->addWidget(m_addFileDisplay);

    // Widgets added to a parent that is already visible stay hidden until they are shown.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    // Comes after the loop above, which also shows the add row and the remove buttons that a
    // read-only list hides.
    setReadOnly(readOnly);
    // The rows change the editor's height: the host's layout must ask again.
    updateGeometry();
    emit modified();
}

void FileListEdit::removeFile(const DocumentFile &file)
{
    // Takes the first entry that compares equal; a file not in the list is logged and nothing
    // changes.
    const int index = m_files.indexOf(file);
    if (index < 0) {
        LOG << "ASSERT: (index >= 0)"
            << "src/ui/FileListEdit" << 40;
        return;
    }
    removeFile(index);
}

void FileListEdit::setReadOnly(bool readOnly)
{
    // The flag is kept even before any rows exist, and setFileList() applies it to the ones it
    // builds.
    m_readOnly = readOnly;
    if (m_addFileDisplay)
        m_addFileDisplay->setVisible(!readOnly);
    for (QWidget *button : qAsConst(m_removeButtons))
        button->setVisible(!readOnly);
}

QList<DocumentEditorDeduplication::DocumentFilePosition> FileListEdit::documentFilePosition() const
{
    QList<DocumentEditorDeduplication::DocumentFilePosition> positions;
    for (int i = 0; i < m_files.size(); ++i) {
        // Unlinked files have no row and so no position to report.
        QWidget *button = m_openButtons.value(i);
        if (!button)
            continue;
        DocumentEditorDeduplication::DocumentFilePosition position;
        position.hash = m_files.at(i).hash();
        // The button's y is relative to this editor; adding the editor's own y gives the parent's
        // coordinates, for example 24 + 100 = 124.
        position.y = button->y() + y();
        positions.append(position);
    }
    return positions;
}

QString FileListEdit::displayNameForFile(const DocumentFile &file,
                                         const Document::Pointer &document) const
{
    // The name comes from the local path if there is one, then from the organizer's naming format,
    // then from the remote id. The greedy pattern cuts up to the last slash: /home/docs/a.pdf
    // gives a.pdf. A path ending in a slash leaves nothing, so the whole path is shown.
    const QUrl url = file.localFile();
    const bool validUrl = url.isValid() && !url.isEmpty();
    QString name;
    if (validUrl)
        name = file.localFilePath().replace(QRegExp(QStringLiteral(".+/")), QString());
    else if (document && m_organizer)
        name = Organizer::parseFileName(document, m_organizer->renameFileFormat());
    else
        name = file.remoteFileUuid();
    if (name.isEmpty() && validUrl)
        name = url.path(QUrl::FullyDecoded);
    return name;
}

void FileListEdit::openFile(int index)
{
    // The call is queued, so the list may have been replaced by a shorter one since the click.
    if (index < 0 || index >= m_files.size())
        return;
    emit fileOpenRequested(m_files.at(index));
}

void FileListEdit::removeFile(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    // The entry stays in the list: after removing position 1 of three, the last file is still at
    // 2, where its mappings point.
    m_files[index].setUnlinked(true);
    // take() gives null when the row is already gone, so a second queued removal of the same
    // position deletes nothing twice.
    QWidget *display = m_fileDisplays.take(index);
    m_displayIndex.remove(display);
    delete display;
    delete m_openButtons.take(index);
    delete m_removeButtons.take(index);
    if (layout())
        layout()->update();
    updateGeometry();
    emit modified();
}

void FileListEdit::dispatchContextRequestForSender(QPoint point)
{
    auto *display = qobject_cast<QWidget *>(sender());
    const int index = m_displayIndex.value(display, 0);
    if (index < 0 || index >= m_files.size() || !display)
        return;
    // The point is relative to the row and is converted to this editor: (5, 3) in a row at (30,
    // 40) becomes (35, 43).
    emit contextMenuRequested(m_files.at(index), display->mapTo(this, point));
}

QString FileListEdit::attachFilter()
{
    // QFileDialog accepts line breaks between filters as well as double semicolons. The first
    // entry is the one selected at the start.
    return QStringList {
            tr("Documents (*.pdf *.doc *.docx *.htm *.html *.xls *.odt *.ods *.odp *.odg *.odf "
               "*.tex *.lyx *.latex *.ps)"),
            tr("PDF Documents (*.pdf)"),
            tr("Word Documents (*.doc *.docx)"),
            tr("Web Pages (*.htm *.html)"),
            tr("Excel Spreadsheets (*.xls)"),
            tr("Open Office Files (*.odt *.ods *.odp *.odg *.odf)"),
            tr("TeX Files (*.tex *.lyx *.latex)"),
            tr("All Files (*.*)")}
            .join(QLatin1Char('\n'));
}

void FileListEdit::addFiles()
{
    const QStringList paths = m_fileChooser(window(), tr("Attach Files"),
                                            Locations::lastDocumentsLocation(), attachFilter());
    // Cancelling the dialog leaves the list as it is; the code below may also rely on a first
    // path.
    if (paths.isEmpty())
        return;

    QList<DocumentFile> files = m_files;
    const SecureHash sha1(QCryptographicHash::Sha1);
    for (const QString &path : paths) {
        // A path that yields no hash is left out, because the hash is what identifies a file
        // below.
        const QString hash = sha1.fileHash(path);
        if (hash.isEmpty())
            continue;
        const QUrl url = QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
        bool found = false;
        // Files are matched by content, not by path. A file removed earlier is linked again at its
        // old position with the new path, and two chosen copies of the same content end up as one
        // entry with the later path.
        for (DocumentFile &file : files) {
            if (file.hash() == hash) {
                file.setUnlinked(false);
                file.setLocalFile(url);
                found = true;
                break;
            }
        }
        if (!found)
            files.append(DocumentFile(hash, url));
    }
    // Rebuilds the rows and emits modified(), even if every chosen path was skipped.
    setFileList(files, m_document);
    Locations::setLastDocumentsLocation(QFileInfo(paths.first()).absolutePath());
}

#include "moc_FileListEdit.cpp"
