#include "ui/menus/CopyDocumentAsMenu.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>

#include "data/DocumentsModel.h"
#include "importExport/BibtexExportPlugin.h"
#include "localData/AbbreviationsStore.h"
#include "shared/settings/Settings.h"

CopyDocumentAsMenu::CopyDocumentAsMenu(QAction *action, QObject *parent)
    : QObject(parent)
    , m_action(action)
{
    // The action does not own its menu; it goes with the controller.
    auto *menu = new QMenu;
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    m_action->setMenu(menu);

    auto add = [this, menu](const QString &text, void (CopyDocumentAsMenu::*slot)(),
                            const QKeySequence &shortcut) {
        auto *item = new QAction(text, this);
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, slot);
        menu->addAction(item);
    };
    // Qt maps Ctrl to Command on macOS.
    add(tr("Formatted Citation"), &CopyDocumentAsMenu::copyAsFormattedCitation,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    add(tr("LaTeX Citation Command"), &CopyDocumentAsMenu::copyAsCitationKey,
        QKeySequence(Qt::CTRL | Qt::Key_K));
    add(tr("BibTeX Entry"), &CopyDocumentAsMenu::copyBibtex, QKeySequence());
    if (Settings::global()->value(Settings::Debug_CopyFileInfoMenuItem).toBool())
        add(tr("File Info"), &CopyDocumentAsMenu::copyFileInfo, QKeySequence());
}

CopyDocumentAsMenu::~CopyDocumentAsMenu() = default;

void CopyDocumentAsMenu::setDocuments(QList<Document::Pointer> documents)
{
    m_documents = std::move(documents);
}

void CopyDocumentAsMenu::copyAsFormattedCitation()
{
    if (!m_documentsModel)
        return;
    QApplication::clipboard()->setMimeData(m_documentsModel->mimeData(m_documents));
}

void CopyDocumentAsMenu::copyAsCitationKey()
{
    if (!m_documentsModel || m_documents.isEmpty())
        return;
    QApplication::clipboard()->setText(m_documentsModel->createLatexCitation(m_documents));
}

void CopyDocumentAsMenu::copyBibtex()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);

    BibtexExportPlugin exporter;
    QSet<QString> keys;
    exporter.generateCitationKeys(&keys, m_documents);

    QHash<QString, QString> abbreviations;
    if (m_abbreviationsStore) {
        QStringList publications;
        for (const Document::Pointer &document : qAsConst(m_documents))
            publications.append(document->fieldValue<QString>(DocumentEnums::PublicationField));
        abbreviations = m_abbreviationsStore->publicationAbbreviations(publications);
    }
    exporter.exportDocuments(WorkerJob::Pointer(), &buffer, m_documents, abbreviations);
    buffer.close();

    const QByteArray bytes = buffer.data();
    const int end = bytes.indexOf('\0');
    QApplication::clipboard()->setText(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
}

void CopyDocumentAsMenu::copyFileInfo()
{
    QStringList hashes;
    for (const Document::Pointer &document : qAsConst(m_documents)) {
        for (const DocumentFile &file : document->files())
            hashes.append(file.hash());
    }
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    QApplication::clipboard()->setText(hashes.join(QLatin1Char('\n')));
}

#include "moc_CopyDocumentAsMenu.cpp"
