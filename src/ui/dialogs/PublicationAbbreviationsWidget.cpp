#include "PublicationAbbreviationsWidget.h"
#include "ui_PublicationAbbreviationsWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

#include "citationFormat/AbbreviationsModel.h"
#include "data/DataStoreService.h"
#include "data/ServiceScheduler.h"
#include "libCorvanta/StretchHeaderView.h"
#include "localData/AbbreviationsEventUtils.h"
#include "localData/AbbreviationsStore.h"
#include "localData/EventUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/system/SupportLink.h"
#include "ui/dialogs/MessageDialog.h"

QString tryAgainMessage()
{
    return QCoreApplication::translate(
                   "PublicationAbbreviationsWidget",
                   "Please try again or contact <a href='%1'>support</a> if the problem continues.")
            .arg(SupportLink::forError(QStringLiteral("citation-style-abbreviations"), QString())
                         .toString());
}

PublicationAbbreviationsWidget::PublicationAbbreviationsWidget(AbbreviationsStore *store,
                                                               ServiceScheduler *scheduler,
                                                               EventLog *log, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_PublicationAbbreviationsWidget)
    , m_store(store)
    , m_scheduler(scheduler)
    , m_eventLog(log)
    , m_copyAction(new QAction(tr("Copy"), this))
    , m_editAction(new QAction(tr("Edit"), this))
    , m_contextMenu(new QMenu(this))
{
    ui->setupUi(this);
    m_contextMenu->addAction(m_copyAction);
    m_contextMenu->addAction(m_editAction);
    connect(m_copyAction, &QAction::triggered, this,
            &PublicationAbbreviationsWidget::copyToClipboard, Qt::QueuedConnection);
    connect(m_editAction, &QAction::triggered, this,
            &PublicationAbbreviationsWidget::editCurrentItem, Qt::QueuedConnection);

    QTableView *table = ui->publicationAbbreviationsTableView;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            &PublicationAbbreviationsWidget::showAbbreviationsContextMenu, Qt::QueuedConnection);

    QElapsedTimer timer;
    timer.start();
    m_model = new AbbreviationsModel(m_store, m_eventLog, this);
    table->setModel(m_model);
    LOG_VERBOSE << "setModel" << timer.elapsed() << "ms finished";

    connect(ui->filterCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PublicationAbbreviationsWidget::filterChanged, Qt::QueuedConnection);
    ui->filterCombo->addItem(tr("Entire List"), int(AbbreviationsStore::All));
    ui->filterCombo->addItem(tr("Only Publications in My Library"),
                             int(AbbreviationsStore::OnlyUsedInLibrary));
    ui->filterCombo->addItem(tr("Only Unabbreviated Publications"),
                             int(AbbreviationsStore::OnlyUnabbreviated));
    ui->filterCombo->setCurrentIndex(1);

    ui->citeUsingCombo->addItem(tr("Full Journal Name"), int(UseFullPublicationNames));
    for (const QString &name : m_store->listNames()) {
        ui->citeUsingCombo->addItem(name,
                                    int(m_store->bundledListExists(name) ? BundledList : UserList));
    }
    ui->citeUsingCombo->addItem(tr("New List..."), int(CreateNewList));
    connect(ui->citeUsingCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PublicationAbbreviationsWidget::changeList, Qt::QueuedConnection);

    selectListToUse(m_store->currentList());

    connect(ui->deleteListButton, &QPushButton::clicked, this,
            &PublicationAbbreviationsWidget::deleteList, Qt::QueuedConnection);

    ui->includePeriodsCheckBox->setChecked(
            Settings::global()->value(Settings::View_CitationStyleIncludePeriods).toBool());
    connect(ui->includePeriodsCheckBox, &QCheckBox::stateChanged, this,
            &PublicationAbbreviationsWidget::setIncludePeriods);
    qRegisterMetaType<Settings::Key>("Settings::Key");
    connect(Settings::global(), &Settings::settingChanged, this,
            &PublicationAbbreviationsWidget::globalSettingChanged, Qt::QueuedConnection);
    setIncludePeriods(ui->includePeriodsCheckBox->checkState());

    auto *header = new Corvanta::StretchHeaderView(Qt::Horizontal, table);
    table->setHorizontalHeader(header);
    header->setMainAbstractItemView(table);
    header->setDynamicResize(true);
    for (int column = 0; column < m_model->columnCount(); ++column)
        header->setStretchFactor(column, 1);
}

PublicationAbbreviationsWidget::~PublicationAbbreviationsWidget()
{
    delete ui;
}

void PublicationAbbreviationsWidget::setPublicationList(PublicationList *publications)
{
    m_model->setPublicationList(publications);
}

void PublicationAbbreviationsWidget::saveChanges()
{
    m_store->saveAllLists();
    if (!m_scheduler)
        return;
    // Synced BibTeX files carry the abbreviations and must be written again.
    for (DataStoreService *service : m_scheduler->services()) {
        if (qstrcmp(service->metaObject()->className(), "BibtexSyncService") == 0)
            m_scheduler->notifySettingsChanged(service);
    }
}

int PublicationAbbreviationsWidget::citeUsingListType(int index) const
{
    bool ok = false;
    const int type = ui->citeUsingCombo->itemData(index).toInt(&ok);
    return ok ? type : 0;
}

int PublicationAbbreviationsWidget::comboIndexForList(const QString &name) const
{
    for (int index = 0; index < ui->citeUsingCombo->count(); ++index) {
        const int type = citeUsingListType(index);
        if ((type == BundledList || type == UserList)
            && ui->citeUsingCombo->itemText(index) == name)
            return index;
    }
    return -1;
}

int PublicationAbbreviationsWidget::comboIndexUseFullNames() const
{
    for (int index = 0; index < ui->citeUsingCombo->count(); ++index) {
        if (citeUsingListType(index) == UseFullPublicationNames)
            return index;
    }
    return -1;
}

void PublicationAbbreviationsWidget::selectListToUse(const QString &name)
{
    const int index = name.isEmpty() ? comboIndexUseFullNames() : comboIndexForList(name);
    ui->citeUsingCombo->setCurrentIndex(index);
    changeList(index);
}

void PublicationAbbreviationsWidget::updateDeleteButton()
{
    ui->deleteListButton->setEnabled(citeUsingListType(ui->citeUsingCombo->currentIndex())
                                     == UserList);
}

void PublicationAbbreviationsWidget::changeList(int list)
{
    const int type = citeUsingListType(list);
    const QString text = ui->citeUsingCombo->itemText(list);
    if (type == CreateNewList) {
        const QString name = askForListName();
        if (name.isEmpty()) {
            selectListToUse(m_store->currentList());
            return;
        }
        if (!m_model->createList(name)) {
            MessageDialog::warning(
                    this, tr("Unable to create list"),
                    tr("There was a problem creating the list '%1'<p>").arg(name.toHtmlEscaped())
                            + tryAgainMessage(),
                    QString(), QMessageBox::Ok);
            return;
        }
        AbbreviationsEventUtils::recordCreatedList(m_eventLog, name);
        {
            const QSignalBlocker blocker(ui->citeUsingCombo);
            ui->citeUsingCombo->insertItem(ui->citeUsingCombo->count() - 1, name, int(UserList));
        }
        selectListToUse(name);
        m_store->setCurrentList(name);
    } else if (type == BundledList || type == UserList) {
        m_store->setCurrentList(text);
    } else if (type == UseFullPublicationNames) {
        m_store->setCurrentList(QString());
    }
    updateDeleteButton();
}

bool PublicationAbbreviationsWidget::validFilename(const QString &name) const
{
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9 \\-_]+$"));
    return allowed.match(name).hasMatch() && comboIndexForList(name) == -1 && name.size() <= 128;
}

QString PublicationAbbreviationsWidget::askForListName()
{
    QString prompt = tr("Enter a name for your list:");
    QString name;
    while (!validFilename(name)) {
        bool ok = false;
        name = QInputDialog::getText(this, tr("New List"), prompt, QLineEdit::Normal, QString(),
                                     &ok)
                       .trimmed();
        prompt = tr("Enter a name for your list:\n(Names should be unique, only contain letters, "
                    "numbers,\ndashes and underscores and contain a maximum of 128 characters)");
        if (!ok)
            return QString();
    }
    return name;
}

void PublicationAbbreviationsWidget::deleteList()
{
    const QString name = ui->citeUsingCombo->currentText();
    const QMessageBox::StandardButton answer = MessageDialog::question(
            this, tr("Delete List"), tr("Are you sure you want to delete '%1'?").arg(name),
            tr("This action can not be undone."), QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    if (!m_model->deleteList(name)) {
        MessageDialog::warning(
                this, tr("Unable to delete list"),
                tr("There was a problem deleting the list '%1'<p>").arg(name.toHtmlEscaped())
                        + tryAgainMessage(),
                QString(), QMessageBox::Ok);
        return;
    }
    AbbreviationsEventUtils::recordDeletedList(m_eventLog, name);
    const int index = comboIndexForList(name);
    {
        const QSignalBlocker blocker(ui->citeUsingCombo);
        ui->citeUsingCombo->removeItem(index);
    }
    ui->citeUsingCombo->setCurrentIndex(std::max(0, index - 1));
    changeList(ui->citeUsingCombo->currentIndex());
}

void PublicationAbbreviationsWidget::filterChanged(int filter)
{
    bool ok = false;
    const int value = ui->filterCombo->itemData(filter).toInt(&ok);
    m_model->setFilter(AbbreviationsStore::Filter(ok ? value : 0));
}

void PublicationAbbreviationsWidget::setIncludePeriods(int state)
{
    const bool include = state == Qt::Checked;
    m_model->setIncludePeriods(include);
    Settings::global()->setValue(Settings::View_CitationStyleIncludePeriods, include);
}

void PublicationAbbreviationsWidget::globalSettingChanged(const Settings::Key &key)
{
    if (key == Settings::View_CitationStyleIncludePeriods)
        EventUtils::recordSettingChanged(m_eventLog, key);
}

void PublicationAbbreviationsWidget::showAbbreviationsContextMenu(const QPoint &point)
{
    QTableView *table = ui->publicationAbbreviationsTableView;
    const QModelIndex index = table->indexAt(point);
    if (!index.isValid())
        return;
    m_editAction->setVisible(index.column() != 0);
    m_contextMenu->popup(table->viewport()->mapToGlobal(point));
}

void PublicationAbbreviationsWidget::editCurrentItem()
{
    ui->publicationAbbreviationsTableView->edit(
            ui->publicationAbbreviationsTableView->currentIndex());
}

void PublicationAbbreviationsWidget::copyToClipboard()
{
    // The selected cells, a row per line and tabs between the cells.
    QModelIndexList cells
            = ui->publicationAbbreviationsTableView->selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return;
    std::sort(cells.begin(), cells.end());
    QString text;
    int row = cells.first().row();
    for (const QModelIndex &cell : cells) {
        if (cell != cells.first())
            text += cell.row() != row ? QLatin1Char('\n') : QLatin1Char('\t');
        row = cell.row();
        text += cell.data().toString();
    }
    QApplication::clipboard()->setText(text);
}

#include "moc_PublicationAbbreviationsWidget.cpp"
