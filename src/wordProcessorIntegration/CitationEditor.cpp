/*
 * Lets the user edit the references of one citation in a small window and hands the result to the
 * plug-in server. launchEditor() loads a cluster and its group; typed queries then fill the
 * suggestion list through a group filter and a search filter, and the chosen suggestion goes into
 * the references edit. Confirming, cancelling or moving the focus away ends the session, and
 * takeAnswer() lets just one of them answer. Two flags hold back reactions to the editor's own
 * changes: m_updating for focus, m_ignoreGroupChange for the group box.
 */
#include "CitationEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

#include "data/DataStore.h"
#include "data/DocumentsModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/Group.h"
#include "data/search/SearchFilter.h"
#include "libCorvanta/MacLaunchServices.h"
#include "libCorvanta/WindowManagementUtils.h"
#include "localData/EventUtils.h"
#include "shared/settings/Settings.h"
#include "shared/utils/EnumUtils.h"
#include "ui/widgets/CitationSuggestionDelegate.h"
#include "wordProcessorIntegration/PluginServerBase.h"

#include "ui_CitationEditor.h"

namespace {

// How long focus may be nowhere before the editor takes it that the user
// went to another program.
const int citationEditorFocusLossDelayMs = 150;

QString citationEditorGroupName(const Filter *group)
{
    return group ? group->data(Qt::DisplayRole).toString() : QString();
}

} // namespace

CitationEditor::CitationEditor(DocumentsModel *documentsModel, SearchEngine *searchEngine,
                               DataStore *dataStore, PluginServerBase *pluginServer,
                               EventLog *eventLog, QWidget *parent)
    : QWidget(parent)
    , m_dataStore(dataStore)
    , m_documentsModel(documentsModel)
    , m_searchEngine(searchEngine)
    , m_pluginServer(pluginServer)
    , m_eventLog(eventLog)
    , m_groupFilter(new FolderDocumentsFilter(this))
    , m_searchFilter(new SearchFilter(this))
    , m_cluster(CitationCluster::emptyCluster(pluginServer->userAccount()))
    , ui(new Ui_CitationEditorClass)
{
    m_groupFilter->setSourceModel(documentsModel);
    m_groupFilter->setFilterObject(dataStore ? dataStore->groupFromId(0) : nullptr);

    m_searchFilter->setSearchEngine(searchEngine);
    m_searchFilter->setSearchFlags(SearchEngine::SearchFlags(73));
    m_searchFilter->setSortRole(Qt::UserRole + 1);
    m_searchFilter->setEmptyQueryAcceptsAllDocuments(false);
    m_searchFilter->setDynamicSortFilter(true);
    m_searchFilter->setSourceModel(m_groupFilter);

    ui->setupUi(this);
    // The window takes its layout's size hint and cannot be resized by hand, so showing or hiding
    // the list, hint or options makes it grow or shrink.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui->gotoCorvantaButton->setIcon(QIcon(QStringLiteral(":/icons/16x16/apps/corvantadesktop.png")));
    ui->gotoCorvantaButton->setIconSize(QSize(16, 16));
    ui->gotoCorvantaButton->setToolTip(tr("Select references in Corvanta Dorazer"));
    ui->gotoCorvantaButton->setAttribute(Qt::WA_AlwaysShowToolTips);
    ui->okCancelButtons->button(QDialogButtonBox::Ok)
            ->setToolTip(tr("Accept this citation and return to editing your Word document"));
    ui->groupComboBox->setToolTip(
            tr("Choose group in which to search for references.\nYou can collaborate on this "
               "document with other Corvanta users by citing from a Shared Group."));
    setFocusProxy(ui->referencesEdit);
    ui->searchResultsList->setFocusProxy(ui->referencesEdit);
    for (QWidget *tipColoured : {static_cast<QWidget *>(ui->shortcutHintFrame),
                                 static_cast<QWidget *>(ui->searchNotification)}) {
        QPalette palette = tipColoured->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        tipColoured->setPalette(palette);
    }
    setWindowTitle(tr("Corvanta Citation Editor"));

    ui->searchResultsList->setModel(m_searchFilter);
    ui->searchResultsList->setModelColumn(SearchFilter::SearchResultColumn);
    auto *delegate = new CitationSuggestionDelegate(ui->searchResultsList);
    delegate->setLinesPerItem(2);
    ui->searchResultsList->setItemDelegate(delegate);

    // Labels are only marked for translation here and translated when added below. Each item
    // carries its locator type as data, so findData() finds its row whatever the order or
    // language.
    const struct
    {
        const char *label;
        CslEquivalents::LocatorType type;
    } locators[] = {
            {QT_TR_NOOP("Book"), CslEquivalents::BookLocator},
            {QT_TR_NOOP("Chapter"), CslEquivalents::ChapterLocator},
            {QT_TR_NOOP("Column"), CslEquivalents::ColumnLocator},
            {QT_TR_NOOP("Figure"), CslEquivalents::FigureLocator},
            {QT_TR_NOOP("Folio"), CslEquivalents::FolioLocator},
            {QT_TR_NOOP("Issue"), CslEquivalents::IssueLocator},
            {QT_TR_NOOP("Line"), CslEquivalents::LineLocator},
            {QT_TR_NOOP("Note"), CslEquivalents::NoteLocator},
            {QT_TR_NOOP("Opus"), CslEquivalents::OpusLocator},
            {QT_TR_NOOP("Page"), CslEquivalents::PageLocator},
            {QT_TR_NOOP("Paragraph"), CslEquivalents::ParagraphLocator},
            {QT_TR_NOOP("Part"), CslEquivalents::PartLocator},
            {QT_TR_NOOP("Section"), CslEquivalents::SectionLocator},
            {QT_TR_NOOP("Sub verbo"), CslEquivalents::SubVerboLocator},
            {QT_TR_NOOP("Verse"), CslEquivalents::VerseLocator},
            {QT_TR_NOOP("Volume"), CslEquivalents::VolumeLocator},
    };
    for (const auto &entry : locators)
        ui->locator->addItem(tr(entry.label), int(entry.type));
    ui->locator->setCurrentIndex(ui->locator->findData(int(lastLocatorTypeUsed())));

    connect(ui->gotoCorvantaButton, &QPushButton::clicked, this, &CitationEditor::gotoCorvanta);
    connect(m_searchFilter, &SearchFilter::updated, this, &CitationEditor::searchResultsUpdated);
    // setModel() gives the view a new selection model, so this connection must come after it.
    connect(ui->searchResultsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CitationEditor::suggestedSelectionChanged);
    connect(ui->searchResultsList, &QListView::clicked, this,
            &CitationEditor::suggestionListClicked);
    connect(ui->groupComboBox, &QComboBox::currentTextChanged, this,
            &CitationEditor::groupChanged);
    DocumentListEdit *edit = ui->referencesEdit;
    connect(edit, &QLineEdit::returnPressed, this, &CitationEditor::returnPressed);
    connect(edit, &DocumentListEdit::escapeKeyPressed, this, &CitationEditor::cancelEditor);
    connect(edit, &DocumentListEdit::verticalCursorKeyPress, this,
            &CitationEditor::selectionMove);
    connect(edit, &DocumentListEdit::searchQueryChanged, this, &CitationEditor::startSearch);
    connect(edit, &DocumentListEdit::hideSuggestionList, this,
            &CitationEditor::hideSuggestionList);
    connect(edit, &DocumentListEdit::clearSuggestionSelection, this,
            &CitationEditor::clearSuggestionSelection);
    connect(edit, &DocumentListEdit::updateOptionFields, this,
            &CitationEditor::updateOptionFields);
    connect(edit, &DocumentListEdit::selectedDocumentChanged, this,
            &CitationEditor::selectedDocumentChanged);
    connect(ui->okCancelButtons, &QDialogButtonBox::accepted, this, &CitationEditor::okPressed);
    connect(ui->okCancelButtons, &QDialogButtonBox::rejected, this,
            &CitationEditor::cancelEditor);
    // activated, textEdited and clicked fire for the user's actions only. Filling the fields from
    // code, as updateOptionFields() does, therefore does not reach locatorChanged() or change the
    // remembered locator type.
    connect(ui->locator, QOverload<int>::of(&QComboBox::activated), this,
            &CitationEditor::locatorChanged);
    for (QLineEdit *field : {ui->locatorEdit, ui->prefixEdit, ui->suffixEdit})
        connect(field, &QLineEdit::textEdited, this, &CitationEditor::locatorChanged);
    connect(ui->suppressAuthor, &QCheckBox::clicked, this, &CitationEditor::locatorChanged);
}

// Focus tracking ends before the child widgets go, as their deletion can move the focus and call
// into a half-destroyed editor.
CitationEditor::~CitationEditor()
{
    disconnectFocusChanged();
    delete ui;
}

void CitationEditor::setMainWindow(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
}

// The type is stored by its enum key, which locatorChanged() writes, and read without regard to
// case. A missing or unknown name gives PageLocator.
CslEquivalents::LocatorType CitationEditor::lastLocatorTypeUsed()
{
    const QString name = Settings::global()->value(Settings::CitationEditor_LastLocatorUsed).toString();
    return EnumUtils::enumValue<CslEquivalents, CslEquivalents::LocatorType, QString>(
                   "LocatorType", name, Option<CslEquivalents::LocatorType>(),
                   Qt::CaseInsensitive)
            .valueOr(CslEquivalents::PageLocator);
}

CitationCluster::CitationOptions CitationEditor::getCitationOptions()
{
    CitationCluster::CitationOptions options;
    options.locatorType = CslEquivalents::LocatorType(ui->locator->currentData().toInt());
    options.locator = ui->locatorEdit->text();
    options.prefix = ui->prefixEdit->text();
    options.suffix = ui->suffixEdit->text();
    options.suppressAuthor = ui->suppressAuthor->isChecked();
    return options;
}

void CitationEditor::resetOptionFields()
{
    ui->locator->setCurrentIndex(ui->locator->findData(int(lastLocatorTypeUsed())));
    ui->locatorEdit->clear();
    ui->prefixEdit->clear();
    ui->suffixEdit->clear();
    ui->suppressAuthor->setChecked(false);
}

// Starts a session and returns whether the editor was opened. Before returning false it calls
// cancelEditor(), so the request is still answered: when a modal dialog is open, the first cited
// document has no group, or the documents come from more than one group.
bool CitationEditor::launchEditor(CitationCluster::Pointer cluster, const QString &hint)
{
    // Set before anything else, since cancelEditor() sends nothing unless an answer is pending.
    m_answerPending = true;
    m_cluster = cluster;
    resetOptionFields();

    if (QWidget *modal = QApplication::activeModalWidget()) {
        cancelEditor();
        modal->activateWindow();
        WindowManagementUtils::raiseWindow(modal->winId(), true);
        return false;
    }

    {
        // Hiding a focused child moves the focus; m_updating keeps focusChanged() from taking that
        // for the user leaving. The former value returns at the end of the block, so nested uses
        // keep it set.
        QScopedValueRollback<bool> updating(m_updating, true);
        ui->searchResultsList->hide();
        ui->citationOptions->hide();
    }
    // The box still shows the last session's group. It is used again if the cluster holds no
    // document; the first cited document clears it.
    QString notedGroup = ui->groupComboBox->currentText();

    Group *launchGroup = nullptr;
    bool groupFound = false;
    QList<CitationCluster::Citation> kept;
    const QList<CitationCluster::Citation> cited = cluster ? cluster->citations()
                                                           : QList<CitationCluster::Citation>();
    // The first document fixes the group and later ones must match: groups A, A open the editor on
    // A, while A, B are refused. Citations without a document are dropped and take no part in the
    // check.
    for (const CitationCluster::Citation &citation : cited) {
        if (!citation.document)
            continue;
        Group *group = citation.document->group();
        if (!groupFound) {
            groupFound = true;
            launchGroup = group;
            notedGroup.clear();
            if (!group) {
                cancelEditor();
                QMessageBox::warning(
                        this, tr("Reference not in library"),
                        tr("This citation contains a reference which you haven't imported to "
                           "your library. Please click the Refresh button to import all "
                           "references before editing citations."));
                return false;
            }
            // Set directly, because groupChanged() does no work for a group taken from the
            // citations.
            m_groupFilter->setFilterObject(group);
        } else if (group != launchGroup) {
            cancelEditor();
            QMessageBox::warning(
                    this, tr("References from multiple groups"),
                    tr("This citation contains references from more than one group, which is "
                       "not supported.\n\nIf you do not have collaborators editing the document, "
                       "always cite from \"My Library\" because this will prevent unexpected "
                       "alterations to your references by other group members.\n\nIf you have "
                       "collaborators editing this document, you need to cite from a shared "
                       "group to which you both have access."));
            return false;
        }
        kept.append(citation);
    }

    const bool oldIgnoreGroupChange = m_ignoreGroupChange;
    // Clearing the box and adding its first item both change the current text, which would
    // otherwise run groupChanged() on a half-filled box.
    m_ignoreGroupChange = true;
    m_groups.clear();
    ui->groupComboBox->clear();
    if (!launchGroup && m_dataStore)
        launchGroup = m_dataStore->groupFromId(0);
    int launchIndex = -1;
    int notedIndex = -1;
    const QList<Group *> groups = m_dataStore ? m_dataStore->groups() : QList<Group *>();
    for (Group *group : groups) {
        const QString name = citationEditorGroupName(group);
        ui->groupComboBox->addItem(name);
        m_groups.insert(name, group);
        if (group == launchGroup)
            launchIndex = ui->groupComboBox->count() - 1;
        if (name == notedGroup)
            notedIndex = ui->groupComboBox->count() - 1;
    }

    // The edit must take the new citations before groupChanged() below, which compares their group
    // with the chosen one.
    const bool showsSearchHint =
            ui->referencesEdit->reset(kept, citationEditorGroupName(launchGroup));

    // notedGroup is left only when no cited document was found. The index is set with the signal
    // ignored and groupChanged() is called by hand, because choosing an index that is already
    // current emits nothing and the filter must still be set.
    if (!notedGroup.isEmpty() && m_groups.contains(notedGroup)) {
        ui->groupComboBox->setCurrentIndex(notedIndex);
        m_ignoreGroupChange = false;
        groupChanged(notedGroup);
        m_ignoreGroupChange = true;
    } else {
        ui->groupComboBox->setCurrentIndex(launchIndex);
    }

    // Changing the window flags hides a visible window in Qt, so this stands before show().
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);

    if (Settings::global()->value(Settings::CitationEditor_HintDisabled).toBool()) {
        ui->hintCheckbox->setChecked(true);
        ui->shortcutHintFrame->hide();
    } else {
        ui->hintCheckbox->setChecked(false);
        if (!hint.isEmpty()) {
            QString shown = hint;
            // The hint marks a line break with two characters, a backslash and an "n"; each pair
            // becomes one U+2028, the line separator.
            shown.replace(QLatin1String("\\n"), QString(QChar(0x2028)));
            ui->hintLabel->setText(shown);
            ui->shortcutHintFrame->show();
        } else {
            ui->shortcutHintFrame->hide();
        }
    }

    ui->referencesEdit->show();
    ui->gotoCorvantaButton->show();
    ui->groupComboBox->show();
    ui->searchNotification->hide();

    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    activateWindow();
    WindowManagementUtils::raiseWindow(winId(), true);
    ui->referencesEdit->setFocus(Qt::ActiveWindowFocusReason);
    // Connected last, so that the focus changes caused by opening the editor do not end the
    // session.
    connectFocusChanged();

    if (showsSearchHint)
        ui->referencesEdit->selectAll();

    m_ignoreGroupChange = oldIgnoreGroupChange;
    return true;
}

// Raising m_focusWatch voids a delayed check left from earlier. The unique connection keeps a
// second launch from calling the slot twice for one change.
void CitationEditor::connectFocusChanged()
{
    ++m_focusWatch;
    connect(qApp, SIGNAL(focusChanged(QWidget *, QWidget *)), this, SLOT(focusChanged()),
            Qt::UniqueConnection);
}

// Counting up here too makes a check already waiting on its timer do nothing.
void CitationEditor::disconnectFocusChanged()
{
    ++m_focusWatch;
    disconnect(qApp, SIGNAL(focusChanged(QWidget *, QWidget *)), this, SLOT(focusChanged()));
}

// Asks first if citations from another group are present. With A cited and B chosen, Yes moves the
// filter to B, while No puts the box back on A, found by its key in m_groups, and leaves the
// filter alone.
void CitationEditor::groupChanged(const QString &groupText)
{
    if (m_ignoreGroupChange || !m_groups.contains(groupText))
        return;
    Group *target = m_groups.value(groupText);

    const QList<CitationCluster::Citation> cited = ui->referencesEdit->citations();
    // The first citation stands for all, because launchEditor() lets no mixed cluster in.
    if (!cited.isEmpty() && cited.first().document && cited.first().document->group() != target) {
        Group *citedGroup = cited.first().document->group();
        const QMessageBox::StandardButton answer = QMessageBox::warning(
                this, tr("Switch Group?"),
                tr("Are you sure you want to switch groups?\nIf so, the references you have "
                   "already cited from %1 will be removed.")
                        .arg(citationEditorGroupName(citedGroup)),
                QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No) {
            const QString citedKey = m_groups.key(citedGroup);
            if (!citedKey.isEmpty()) {
                // Putting the box back emits currentTextChanged again, and without the guard
                // groupChanged() would run once more inside itself.
                QScopedValueRollback<bool> ignoring(m_ignoreGroupChange, true);
                ui->groupComboBox->setCurrentIndex(ui->groupComboBox->findText(citedKey));
                return;
            }
        }
    }

    m_groupFilter->setFilterObject(target);
    searchResultsUpdated();
    ui->referencesEdit->switchToGroup(citationEditorGroupName(target));
}

void CitationEditor::startSearch(const QString &query)
{
    m_searchFilter->cancelSearch();
    m_searchFilter->setFilterFixedString(query);
}

// The list makes the window taller, so it may then reach past the screen edge. The centre of the
// frame picks the screen.
void CitationEditor::showSuggestionList()
{
    QScopedValueRollback<bool> updating(m_updating, true);
    ui->shortcutHintFrame->hide();
    ui->searchResultsList->show();
    constrainToScreen(frameGeometry().center());
}

// With a query and rows, the list replaces the options panel and its first row is chosen, or else
// the row whose uuid the edit gives for its recent query. Without rows the list goes, and the
// notification appears only if something was searched for.
void CitationEditor::searchResultsUpdated()
{
    {
        QScopedValueRollback<bool> updating(m_updating, true);
        ui->searchNotification->hide();
    }
    m_searchFilter->sort(0, Qt::AscendingOrder);
    const QString query = m_searchFilter->searchText();
    if (m_searchFilter->rowCount() > 0 && !query.isEmpty()) {
        {
            QScopedValueRollback<bool> updating(m_updating, true);
            ui->citationOptions->hide();
        }
        const QModelIndex first = m_searchFilter->index(0, SearchFilter::SearchResultColumn);
        if (ui->searchResultsList->currentIndex() != first)
            ui->searchResultsList->setCurrentIndex(first);
        const QString uuid = ui->referencesEdit->getUuidOfRecentQuery();
        if (!uuid.isEmpty())
            selectUuid(uuid);
        if (ui->referencesEdit->isVisible())
            showSuggestionList();
    } else {
        hideSuggestionList();
        if (!query.isEmpty())
            showNoResultsNotification();
    }
    emit searchResultsUpdatedSignal();
}

// Looks through the filtered rows only, so a document outside the current results gives false and
// changes nothing.
bool CitationEditor::selectUuid(const QString &uuid)
{
    for (int row = 0; row < m_searchFilter->rowCount(); ++row) {
        const QModelIndex index = m_searchFilter->index(row, SearchFilter::SearchResultColumn);
        const Document::Pointer document = DocumentsModel::document(index);
        if (!document || document->fieldValue<QString>(DocumentEnums::UuidField) != uuid)
            continue;
        showSuggestionList();
        ui->searchResultsList->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The edit is told directly, as selectionChanged is not emitted when the row was already
        // selected.
        ui->referencesEdit->setMostRecentlySelectedDocument(document);
        return true;
    }
    return false;
}

void CitationEditor::showNoResultsNotification()
{
    QScopedValueRollback<bool> updating(m_updating, true);
    ui->searchNotification->setText(
            tr("No search results found for: %1").arg(ui->referencesEdit->mostRecentSearchQuery()));
    ui->searchNotification->show();
}

void CitationEditor::hideSuggestionList()
{
    QScopedValueRollback<bool> updating(m_updating, true);
    ui->referencesEdit->setMostRecentlySelectedDocument(Document::Pointer());
    ui->searchResultsList->hide();
}

void CitationEditor::clearSuggestionSelection()
{
    ui->searchResultsList->clearSelection();
}

// Without a current row the first is taken. A step past either end gives an invalid index and is
// ignored: from row 0, direction -1 asks for row -1 and nothing moves.
void CitationEditor::selectionMove(int direction)
{
    const QModelIndex current = ui->searchResultsList->currentIndex();
    const int row = current.isValid() ? current.row() + direction : 0;
    const QModelIndex target = m_searchFilter->index(row, SearchFilter::SearchResultColumn);
    if (target.isValid())
        ui->searchResultsList->setCurrentIndex(target);
}

void CitationEditor::suggestedSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    const QModelIndexList selected = ui->searchResultsList->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        ui->referencesEdit->setMostRecentlySelectedDocument(
                DocumentsModel::document(selected.first()));
}

// Passes the chosen suggestion with the current options to the edit and returns the edit's answer.
// A hidden list gives false, which returnPressed() takes as the sign to send. The document is
// fetched again by uuid, so the citation refers to the one in the main model.
bool CitationEditor::addCurrentlySelectedReference()
{
    if (ui->searchResultsList->isHidden())
        return false;
    QString uuid;
    const QModelIndexList selected = ui->searchResultsList->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        const Document::Pointer document = DocumentsModel::document(selected.first());
        if (document)
            uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    }
    CitationCluster::Citation citation;
    if (!uuid.isEmpty() && m_documentsModel)
        citation.document = m_documentsModel->documentFromUuid(uuid);
    const CitationCluster::CitationOptions options = getCitationOptions();
    citation.locatorType = options.locatorType;
    citation.locator = options.locator;
    citation.prefix = options.prefix;
    citation.suffix = options.suffix;
    citation.suppressAuthor = options.suppressAuthor;
    return ui->referencesEdit->confirmCurrentlySelectedDocument(citation);
}

void CitationEditor::suggestionListClicked(const QModelIndex &)
{
    addCurrentlySelectedReference();
}

// The list and the options panel take turns. The search is cancelled first, so that late results
// do not bring the list back over the options of a selected reference.
void CitationEditor::selectedDocumentChanged(const QString &selection)
{
    m_searchFilter->cancelSearch();
    QScopedValueRollback<bool> updating(m_updating, true);
    if (!selection.isEmpty()) {
        ui->searchResultsList->hide();
        ui->citationOptions->show();
    } else {
        resetOptionFields();
        ui->citationOptions->hide();
    }
}

void CitationEditor::updateOptionFields(const CitationCluster::CitationOptions &options)
{
    // NoLocator has no row in the box, so the last type used is shown instead.
    const CslEquivalents::LocatorType type = options.locatorType == CslEquivalents::NoLocator
            ? lastLocatorTypeUsed()
            : options.locatorType;
    ui->locator->setCurrentIndex(ui->locator->findData(int(type)));
    ui->locatorEdit->setText(options.locator);
    ui->prefixEdit->setText(options.prefix);
    ui->suffixEdit->setText(options.suffix);
    ui->suppressAuthor->setChecked(options.suppressAuthor);
}

// Hands the options to the edit at once and saves the locator type by its enum key for
// lastLocatorTypeUsed(): "Chapter" is kept as "ChapterLocator". A value without a key is not
// saved.
void CitationEditor::locatorChanged()
{
    const CitationCluster::CitationOptions options = getCitationOptions();
    ui->referencesEdit->setCitationOptionsCurrent(options);
    const char *key = QMetaEnum::fromType<CslEquivalents::LocatorType>().valueToKey(
            int(options.locatorType));
    if (key)
        Settings::global()->setValue(Settings::CitationEditor_LastLocatorUsed,
                                     QString::fromLatin1(key));
}

// Sends even when a suggestion was just added, so one click takes the highlighted suggestion and
// finishes.
void CitationEditor::okPressed()
{
    addCurrentlySelectedReference();
    parseAndSendResult(true);
}

// With suggestions open, Return adds the chosen one and the editor stays; a Return with the list
// hidden sends.
void CitationEditor::returnPressed()
{
    if (!addCurrentlySelectedReference())
        parseAndSendResult(true);
}

// Climbs across window boundaries, so message boxes opened with the editor as parent count as its
// own.
bool CitationEditor::ownsWidget(QWidget *widget) const
{
    if (!widget)
        return false;
    while (widget->parentWidget())
        widget = widget->parentWidget();
    return widget == this;
}

// Ends the session when the user leaves the editor: at once if another widget of this program has
// the focus, after a second look if none has. The references collected so far are sent, not a
// cancellation.
void CitationEditor::focusChanged()
{
    if (m_updating)
        return;
    if (ownsWidget(QApplication::focusWidget()))
        return;
    if (!QApplication::focusWidget()) {
        // The focus is nowhere when the user went to another program, but
        // also for a moment while one of the editor's own message boxes
        // closes and the editor is activated again: decide once the window
        // system has been heard.
        const int watch = m_focusWatch;
        // The copied counter tells whether tracking was stopped or restarted meanwhile: with 5
        // copied and a relaunch raising it to 6, the check is dropped.
        QTimer::singleShot(citationEditorFocusLossDelayMs, this, [this, watch] {
            if (watch == m_focusWatch)
                checkFocusLeft();
        });
        return;
    }
    addCurrentlySelectedReference();
    parseAndSendResult(false);
}

// Focus that came back, an own modal dialog or an active editor window shows that the user is
// still here.
void CitationEditor::checkFocusLeft()
{
    if (m_updating || QApplication::focusWidget())
        return;
    if (ownsWidget(QApplication::activeModalWidget()) || QApplication::activeWindow() == this)
        return;
    addCurrentlySelectedReference();
    parseAndSendResult(false);
}

// Claims the right to answer the request. On true the mutex stays locked and the caller must
// unlock it after sending; on false this call does not hold it. tryLock(0) does not wait, so a
// call arriving while an answer is being sent fails at once. Clearing m_answerPending makes later
// calls fail until the next launch.
bool CitationEditor::takeAnswer()
{
    if (!m_mutex.tryLock(0))
        return false;
    if (!m_answerPending) {
        m_mutex.unlock();
        return false;
    }
    m_answerPending = false;
    return true;
}

// The flag is true after OK or Return and false when the focus went elsewhere. m_cluster is the
// one given to launchEditor(), so the edited citations are written into it.
void CitationEditor::parseAndSendResult(bool flag)
{
    if (!takeAnswer())
        return;
    hideAll();
    if (m_eventLog)
        EventUtils::recordCitationEditorOk(m_eventLog);
    m_cluster->setDocuments(ui->referencesEdit->citations());
    m_cluster->setAutomaticFormatting();
    m_pluginServer->returnCitationClusterOverSocket(m_cluster, flag);
    m_mutex.unlock();
}

// Tracking stops first, or hiding the window would count as leaving. hide() runs later from the
// event loop, so the caller carries on before it. The hint setting is saved after OK and cancel
// alike.
void CitationEditor::hideAll()
{
    disconnectFocusChanged();
    QTimer::singleShot(30, this, SLOT(hide()));
    Settings::global()->setValue(Settings::CitationEditor_HintDisabled,
                                 ui->hintCheckbox->isChecked());
}

// Answers with a new empty cluster and leaves m_cluster unchanged. Escape, the Cancel button,
// closing the window and refused launches all come here; once the request is answered, a further
// call does nothing.
void CitationEditor::cancelEditor()
{
    if (!takeAnswer())
        return;
    if (m_eventLog)
        EventUtils::recordCitationEditorCancel(m_eventLog);
    ui->searchResultsList->clearSelection();
    hideAll();
    m_pluginServer->returnCitationClusterOverSocket(
            CitationCluster::emptyCluster(m_pluginServer->userAccount()), true);
    m_mutex.unlock();
}

void CitationEditor::gotoCorvanta()
{
    if (m_eventLog)
        EventUtils::recordCitationEditorBringCorvanta(m_eventLog);
    QStringList uuids;
    for (const CitationCluster::Citation &citation : ui->referencesEdit->citations()) {
        if (citation.document)
            uuids.append(citation.document->fieldValue<QString>(DocumentEnums::UuidField));
    }
    // Stopped first, since hiding the editor and raising the main window move the focus, and
    // focusChanged() would then send the citations.
    disconnectFocusChanged();
    // The main window answers the waiting request from here on.
    m_answerPending = false;
    hide();
    if (m_mainWindow)
        MacLaunchServices::hideWidgetAndSwitchFocus(m_mainWindow, nullptr, true);
    m_pluginServer->gotoCorvanta(uuids);
}

// Moves the window only if its frame crosses an edge of the usable area, and then to 15 pixels
// inside that edge. For an area 1920 wide starting at 0, right() is 1919: a frame 400 wide at x
// 1700 would reach 2100, so x becomes 1919 - 15 - 400 = 1504.
void CitationEditor::constrainToScreen(const QPoint &point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    int x = frame.left();
    int y = frame.top();
    if (x < area.left())
        x = area.left() + 15;
    if (y < area.top())
        y = area.top() + 15;
    if (x + frame.width() > area.right())
        x = area.right() - 15 - frame.width();
    if (y + frame.height() > area.bottom())
        y = area.bottom() - 15 - frame.height();
    if (x != frame.left() || y != frame.top())
        move(x, y);
}

// The offset stays fixed during a drag, keeping the grabbed point under the pointer: pressed at
// (500, 300) with the window at (400, 250) it is (100, 50), so moving to (520, 310) puts the
// window at (420, 260).
void CitationEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void CitationEditor::mouseMoveEvent(QMouseEvent *event)
{
    // The button is tested again in case its release never reached the editor.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void CitationEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Closing counts as cancelling, so a waiting request still gets its answer.
void CitationEditor::closeEvent(QCloseEvent *event)
{
    cancelEditor();
    event->accept();
}

// The main window stays hidden while the editor shows, and hideEvent() brings it back; the two
// must be changed together.
void CitationEditor::showEvent(QShowEvent *event)
{
    if (m_mainWindow) {
        m_mainWindow->hide();
        MacLaunchServices::hideWidgetAndSwitchFocus(this, m_mainWindow, true);
    }
    QWidget::showEvent(event);
}

void CitationEditor::hideEvent(QHideEvent *event)
{
    if (m_mainWindow) {
        m_mainWindow->show();
        MacLaunchServices::hideWidgetAndSwitchFocus(m_mainWindow, nullptr, false);
    }
    QWidget::hideEvent(event);
}

#include "moc_CitationEditor.cpp"
