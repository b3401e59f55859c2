/*
 * Shows each pair of documents as a table row and gives back the user's choices. The constructor
 * connects model, view and delegate, then opens an editor in each cell that holds a document. The
 * delegate writes choices into the model, and importedDocumentToDeduplicatedDocument reads them
 * from there.
 */
#include "DeduplicateDialog.h"

#include <QHeaderView>

#include "libCorvanta/StretchHeaderView.h"
#include "wordProcessorIntegration/DuplicateDocumentDelegate.h"
#include "wordProcessorIntegration/DuplicateDocumentModel.h"
#include "ui_DeduplicateDialog.h"

DeduplicateDialog::DeduplicateDialog(const QList<DuplicateDocumentPair> &pairs,
                                     const QString &information, const QString &importedHeader,
                                     const QString &existingHeader, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui_DeduplicateDialogClass)
{
    m_ui->setupUi(this);
    // The user works in the word processor while this is asked.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    m_ui->informationLabel->setTextFormat(Qt::RichText);
    m_ui->informationLabel->setText(information);

    m_model = new DuplicateDocumentModel(pairs, importedHeader, existingHeader, this);
    m_ui->tableView->setModel(m_model);
    m_ui->tableView->setSelectionMode(QAbstractItemView::NoSelection);

    auto *header = new Corvanta::StretchHeaderView(Qt::Horizontal, this);
    header->setMinimumHeight(25);
    m_ui->tableView->setHorizontalHeader(header);
    header->setStretchFactor(0, 1);
    header->setStretchFactor(1, 1);
    header->setDynamicResize(true);
    m_ui->tableView->verticalHeader()->hide();

    // The view does not take ownership of a delegate, so the dialog is its parent. It must be set
    // before the editors below are opened, because the view asks it to create them.
    m_delegate = new DuplicateDocumentDelegate(m_model, this);
    m_ui->tableView->setItemDelegate(m_delegate);

    // Persistent editors keep the check boxes visible without the user starting an edit. A cell
    // without a document gets none.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->document(row, DuplicateDocumentModel::IMPORTED_COLUMN))
            m_ui->tableView->openPersistentEditor(
                    m_model->index(row, DuplicateDocumentModel::IMPORTED_COLUMN));
        if (m_model->document(row, DuplicateDocumentModel::EXISTING_COLUMN))
            m_ui->tableView->openPersistentEditor(
                    m_model->index(row, DuplicateDocumentModel::EXISTING_COLUMN));
    }

    m_ui->tableView->setAlternatingRowColors(true);
    // Runs after the editors are open, since their size hints count towards the row heights.
    m_ui->tableView->resizeRowsToContents();
}

DeduplicateDialog::~DeduplicateDialog()
{
    delete m_ui;
}

QHash<Document::Pointer, Document::Pointer>
DeduplicateDialog::importedDocumentToDeduplicatedDocument() const
{
    return m_model->citedDocumentToDeduplicatedDocument();
}

#include "moc_DeduplicateDialog.cpp"
