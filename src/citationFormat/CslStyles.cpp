/*
 * Keeps the registry of installed citation styles, offers the visible ones as a list model and
 * formats documents and citation clusters with them. Styles are read from the shipped folder and
 * two user folders into m_styles, keyed by id; the rows are a cached subset of it. A dependent
 * style is followed to the parent that holds its rules before an engine loads anything. One engine
 * serves the selected style and is set up by setSelectedStyle(); a second, made on first use,
 * formats with whatever style a caller names. Both share the abbreviations store and are rebuilt
 * or dropped by init().
 */
#include "citationFormat/CslStyles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

#include "citationFormat/CitationCluster.h"
#include "localData/AbbreviationsStore.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/system/DesktopServices.h"

namespace {

// The ids are stored under this prefix with their position as key, "0", "1" and so on, next to the
// count.
const QString recentStylesGroup = QStringLiteral("view/recentStyles/");
const QString recentStylesCount = QStringLiteral("view/recentStyles/count");
const QString styleRepository = QStringLiteral("http://www.zotero.org/styles/");
// Output options of the formatted citations shown in the library: a fresh
// processor and the bibliography only.
const CslEngine::OutputOptions documentCitationOptions
        = CslEngine::FreshProcessor | CslEngine::BibliographyOnly;

// QString compares by code unit, so case matters: "Zoology" sorts before "apa".
bool styleInformationLessByName(const QSharedPointer<CslStyles::StyleInformation> &a,
                                const QSharedPointer<CslStyles::StyleInformation> &b)
{
    return a->metadata.title() < b->metadata.title();
}

// Reads the file each time it is called. The result is empty when the style has no parent and also
// when the file cannot be opened.
QString parentIdInFile(const QString &path)
{
    return CslStyleMetadata::parseFile(path).aliasTarget();
}

// The document must not be null. An error text in the field counts as a citation as well, which is
// what lets a wait end after a failure.
bool hasCitation(const Document::Pointer &document)
{
    return !document->fieldValue<QString>(DocumentEnums::CitationField).isEmpty();
}

// Waits until every document carries a citation. The wait gives up when no
// document has been formatted for the engine's rendering time limit; the
// documents left then carry an error text, as a failed engine writes it.
void waitWithLimit(const QList<Document::Pointer> &documents)
{
    const auto formattedCount = [&documents] {
        return std::count_if(documents.cbegin(), documents.cend(), hasCitation);
    };
    // The limit applies to the time since the last progress, not to the whole wait. With a limit
    // of 1000 ms and three documents finishing 900 ms apart, the wait takes 2700 ms and does not
    // give up.
    const int limit = CslEngine::renderingTimeLimit();
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    auto formatted = formattedCount();
    while (formatted < documents.size()) {
        if (sinceProgress.elapsed() > limit) {
            const QString error = CslEngine::renderingTimeoutMessage(limit);
            LOG << "Documents left without a formatted citation:" << documents.size() - formatted
                << error;
            // Filling the field also means that applyStyle() passes these documents over until
            // their citation is emptied again.
            for (const Document::Pointer &document : documents) {
                if (!hasCitation(document))
                    document->setFieldValue(DocumentEnums::CitationField,
                                            QStringLiteral("Error: %1").arg(error));
            }
            return;
        }
        // The engine's results arrive through the event loop, so it has to keep running here. User
        // input is held back so that no new action starts in the middle of the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        const auto now = formattedCount();
        // Any change of the count restarts the clock, also a drop when a citation is emptied
        // meanwhile.
        if (now != formatted) {
            formatted = now;
            sinceProgress.restart();
        }
    }
}

} // namespace

CslStyles::Pointer CslStyles::instance()
{
    // The static is initialised once, even when several threads ask first. The routine below calls
    // instance() again, but not before this initialisation is over.
    static const Pointer registry = [] {
        const Pointer styles(new CslStyles);
        // The engines' web pages must go before the application object.
        // Routines added later run first: added after the first engine made
        // the web engine's context, this one runs before its clean-up.
        qAddPostRoutine([] { CslStyles::instance()->destroyCslEngines(); });
        return styles;
    }();
    return registry;
}

CslStyles::CslStyles()
{
    // Arguments of queued signals and values in a QVariant need their types registered; data() and
    // setData() pass StyleInformation that way.
    qRegisterMetaType<CslStyles::StyleConfig>("CslStyles::StyleConfig");
    qRegisterMetaType<CslStyles::StyleInformation>("CslStyles::StyleInformation");
    qRegisterMetaType<CslStyles::ActionPostDownload>("CslStyles::ActionPostDownload");
    // Direct when the library changes on the registry's own thread; a store
    // built on a worker hands the change over, since init() makes web pages.
    connect(IDatabaseService::instance().data(), &IDatabaseService::databaseChanged, this,
            &CslStyles::init);
    // A direct call has the engines deleted by the time the signal returns; a queued one could
    // wait for an event loop that no longer turns.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CslStyles::destroyCslEngines,
            Qt::DirectConnection);
    init();
    qRegisterMetaType<CslStyles::StyleVersion>("CslStyles::StyleVersion");
}

CslStyles::~CslStyles()
{
    delete m_formatEngine;
    delete m_styleEngine;
}

// Runs at construction and again for each change of library. The event log and the abbreviations
// store are let go first because they belong to the previous library. The new style engine has no
// style loaded until setSelectedStyle() runs; the formatting engine is made again when it is next
// needed.
void CslStyles::init()
{
    m_settings = Settings::global();
    m_eventLog = nullptr;
    setAbbreviationsStore(nullptr);
    readLocalStyles();
    m_styleConfig.showAccess
            = m_settings->value(Settings::View_CitationStyleShowAccess).toBool() ? 1 : 0;
    CslEngine *engine = createStyleEngine();
    delete m_styleEngine;
    m_styleEngine = engine;
    delete m_formatEngine;
    m_formatEngine = nullptr;
}

void CslStyles::readLocalStyles()
{
    // The selection and the update marks live in the records that are about to be cleared, so both
    // are collected first and put back by id afterwards. A style that has gone from disk loses
    // them.
    const QString selected = selectedStyleId();
    beginResetModel();
    const QStringList pendingUpdate = filterStylesPendingUpdate(m_styles);
    m_styles.clear();
    m_visibleStylesStale = true;
    // The order decides ties: of two copies with the same id and time, the one read later replaces
    // the earlier. Parents are registered without VisibleDir, so they can be resolved but have no
    // row.
    addStylesFromDir(ShippedResources::find(ShippedResources::CitationStyles), VisibleDir);
    addStylesFromDir(Locations::userCitationStyles(), UserDir | VisibleDir);
    addStylesFromDir(Locations::userCitationStylesParents(), UserDir);
    for (const QString &id : pendingUpdate) {
        if (const QSharedPointer<StyleInformation> info = m_styles.value(id))
            info->updateAvailable = true;
    }
    selectStyleAsEnabled(selected);
    endResetModel();
    emit stylesReloaded();
}

void CslStyles::addStylesFromDir(const QString &path, StyleDirFlags flags)
{
    const QList<StyleInformation> styles = stylesFromDirectory(path);
    for (StyleInformation info : styles) {
        info.removable = flags.testFlag(UserDir);
        info.visible = flags.testFlag(VisibleDir);
        addToAvailableStyles(info);
    }
}

// Lists the files directly in the folder, without subfolders. A file that cannot be opened or has
// no valid metadata is skipped, so each id that reaches the registry is a non-empty http or https
// one.
QList<CslStyles::StyleInformation> CslStyles::stylesFromDirectory(const QString &path)
{
    QList<StyleInformation> styles;
    // An empty path would list the working directory.
    if (path.isEmpty())
        return styles;
    const QDir folder(path);
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const CslStyleMetadata metadata = CslStyleMetadata::parse(file.readAll());
        if (!metadata.isValid())
            continue;
        StyleInformation info;
        info.metadata = metadata;
        info.filePath = file.fileName();
        info.status = NormalStatus;
        styles.append(info);
    }
    return styles;
}

// Keeps the newer of two copies of a style. If the shipped one dates from 2021 and the user's from
// 2020, the shipped one stays; with equal times the copy being added takes its place.
void CslStyles::addToAvailableStyles(const StyleInformation &info)
{
    const QString id = info.metadata.id();
    const QSharedPointer<StyleInformation> registered = m_styles.value(id);
    // An invalid time counts as earlier than any valid one.
    if (registered && info.metadata.updated() < registered->metadata.updated())
        return;
    // The registry holds its own copy, which later changes of status or update mark are made to.
    // The cached rows still point to the replaced record, hence the stale flag.
    m_styles.insert(id, QSharedPointer<StyleInformation>::create(info));
    m_visibleStylesStale = true;
}

QStringList CslStyles::filterStylesPendingUpdate(const StyleMap &styles)
{
    QStringList ids;
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        if (it.value()->updateAvailable)
            ids.append(it.key());
    }
    return ids;
}

bool CslStyles::isAvailable(const QString &id) const
{
    return m_styles.contains(id);
}

// Returns a copy, so changing it does not touch the registry. An unknown id gives a default
// record.
CslStyles::StyleInformation CslStyles::getStyleInformationFromStyleId(const QString &id)
{
    const QSharedPointer<StyleInformation> info = m_styles.value(id);
    return info ? *info : StyleInformation();
}

// Tells the origin from the flags given while reading the folders: what came from the shipped
// folder is not removable.
bool CslStyles::styleAvailableSystemDirectory(const QString &id)
{
    const QSharedPointer<StyleInformation> info = m_styles.value(id);
    return info && !info->removable && !info->filePath.isEmpty();
}

// Writes the id the file names to parentId even if no such style is installed. With a null result
// this tells a style without a parent (empty id) from one whose parent is missing. The info passed
// in must not be null.
QSharedPointer<CslStyles::StyleInformation>
CslStyles::parentOf(const QSharedPointer<StyleInformation> &info, QString *parentId) const
{
    const QString parent = parentIdInFile(info->filePath);
    if (parentId)
        *parentId = parent;
    return parent.isEmpty() ? QSharedPointer<StyleInformation>() : m_styles.value(parent);
}

// Follows the parents to the style that has none and returns it: for A -> B -> C the result is C.
// A null start, a parent that is not installed and a loop all give null, so callers have one case
// to test.
QSharedPointer<CslStyles::StyleInformation>
CslStyles::resolveAlias(QSharedPointer<StyleInformation> info)
{
    // Styles that name each other would be walked for ever: a chain that
    // comes back to a style already seen is broken.
    QSet<QString> seen;
    while (info) {
        if (seen.contains(info->metadata.id()))
            return QSharedPointer<StyleInformation>();
        seen.insert(info->metadata.id());
        QString parentId;
        const QSharedPointer<StyleInformation> parent = parentOf(info, &parentId);
        if (parentId.isEmpty())
            return info;
        info = parent;
    }
    return QSharedPointer<StyleInformation>();
}

// Looks at direct children only and opens the file of each registered style until one matches, so
// it is best kept out of frequently run code.
bool CslStyles::hasDependentStyles(const QString &id)
{
    for (const QSharedPointer<StyleInformation> &info : qAsConst(m_styles)) {
        const QString parent = parentIdInFile(info->filePath);
        if (!parent.isEmpty() && parent == id)
            return true;
    }
    return false;
}

// Lists the style's own id first, then its ancestors from nearest to farthest. A parent that is
// not installed still ends the list with its id, so dependentStyles() and setUpdatableStyles() can
// find children of a missing style.
QStringList CslStyles::lineage(QSharedPointer<StyleInformation> style) const
{
    QStringList ids;
    while (style && !ids.contains(style->metadata.id())) {
        ids.append(style->metadata.id());
        QString parentId;
        const QSharedPointer<StyleInformation> parent = parentOf(style, &parentId);
        if (parentId.isEmpty())
            break;
        // On a loop the repeated id is added once more before stopping: A -> B -> A gives A, B, A.
        // That second A is what a search from position 1 finds.
        if (!parent || ids.contains(parentId)) {
            ids.append(parentId);
            break;
        }
        style = parent;
    }
    return ids;
}

QStringList CslStyles::dependentStyles(const QString &id) const
{
    QSet<QString> dependents;
    for (const QSharedPointer<StyleInformation> &start : m_styles) {
        const QStringList ids = lineage(start);
        // Position 0 is the style itself, so the search starts at 1. Everything before the hit
        // depends on id: for the lineage A, B, C and the id C the hit is 2, and A and B are added.
        // Without a hit, -1 keeps the loop from running.
        const int position = ids.indexOf(id, 1);
        for (int i = 0; i < position; ++i)
            dependents.insert(ids.at(i));
    }
    // A loop through the style itself would otherwise list it.
    dependents.remove(id);
    return dependents.values();
}

// Marks a style when its own id or that of any ancestor is listed, since an updated parent changes
// the output of its children too. Marks already set are not cleared here.
void CslStyles::setUpdatableStyles(const QStringList &ids)
{
    beginResetModel();
    for (const QSharedPointer<StyleInformation> &style : qAsConst(m_styles)) {
        for (const QString &id : lineage(style)) {
            if (ids.contains(id))
                style->updateAvailable = true;
        }
    }
    endResetModel();
}

void CslStyles::setStyleUpdateAvailable(const QString &id, bool available)
{
    if (const QSharedPointer<StyleInformation> info = m_styles.value(id))
        info->updateAvailable = available;
}

QList<CslStyles::StyleVersion> CslStyles::styleVersions(bool listedOnly) const
{
    QList<StyleVersion> versions;
    for (const QSharedPointer<StyleInformation> &info : m_styles) {
        // The time comes from the file as it is now, not from the record made when the folders
        // were read.
        if (info->visible || !listedOnly)
            versions.append(
                    {info->metadata.id(), CslStyleMetadata::parseFile(info->filePath).updated()});
    }
    return versions;
}

QList<CslStyles::StyleVersion> CslStyles::allAvailableStyles() const
{
    return styleVersions(false);
}

QList<CslStyles::StyleVersion> CslStyles::availableStyles() const
{
    return styleVersions(true);
}

void CslStyles::deleteStyle(const QString &id, const QString &filePath)
{
    // The file to remove is the one the registry read the style from, and
    // only when it lies in one of the user's folders: a path handed in could
    // name any file, and the system folder holds the distribution's styles.
    const QSharedPointer<StyleInformation> info = m_styles.value(id);
    if (!info) {
        LOG << "Cannot uninstall style" << id << ": not installed";
        return;
    }
    if (!info->removable) {
        LOG << "Cannot uninstall style" << id << ": not removable";
        return;
    }
    if (filePath != info->filePath)
        LOG << "Uninstalling style" << id << "from" << info->filePath << "not" << filePath;

    const QString path = info->filePath;
    // A style that others build on is moved to the parents folder instead of being removed,
    // because their rules are in its file. Read from there, it is registered without a row. This
    // test comes before the style leaves m_styles.
    if (hasDependentStyles(id)) {
        const QString target
                = QDir(Locations::userCitationStylesParents()).filePath(QFileInfo(path).fileName());
        // Nothing is moved if the file is in the parents folder already.
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
            QFile::rename(path, target);
    } else {
        QFile::remove(path);
    }

    beginResetModel();
    // selectNext goes out while the style is still registered and marked as selected. The local
    // info pointer keeps the record alive past its removal from the map.
    if (info->status == SelectedStatus && info->visible)
        emit selectNext();
    m_styles.remove(id);
    m_visibleStylesStale = true;
    endResetModel();

    m_recentlyUsedStyleIds.removeAll(id);
    writeRecentlyUsedStylesToSettings();
    emit styleDeleted(id);
}

void CslStyles::launchStyleEditor(const QString &styleId)
{
    QUrl url = Settings::global()->value(Settings::CorvantaWeb_CslEditorUrl).toUrl();
    QUrlQuery query(url);
    // QUrlQuery expects encoded input, so a "&" or "#" inside the id has to be escaped or it would
    // end the value. Items already in the configured address are kept, as the query starts from
    // it.
    query.addQueryItem(QStringLiteral("styleUrl"),
                       QString::fromUtf8(QUrl::toPercentEncoding(styleId)));
    url.setQuery(query);
    DesktopServices::openUrl(url);
}

int CslStyles::rowCount(const QModelIndex &) const
{
    return stylesToShowCount();
}

int CslStyles::stylesToShowCount() const
{
    return visibleStyles().size();
}

// Rebuilds the row cache on the first read after a change. Whatever adds to or removes from
// m_styles must set the stale flag, or rows would go on showing old records. The returned
// reference shows the new content after the next rebuild.
const QVector<QSharedPointer<CslStyles::StyleInformation>> &CslStyles::visibleStyles() const
{
    if (m_visibleStylesStale) {
        m_visibleStyles.clear();
        for (const QSharedPointer<StyleInformation> &info : m_styles) {
            if (info->visible)
                m_visibleStyles.append(info);
        }
        m_visibleStylesStale = false;
    }
    return m_visibleStyles;
}

// Null for a row out of range, which getStyle() turns into a default record.
QSharedPointer<CslStyles::StyleInformation> CslStyles::visibleStyle(int row) const
{
    const QVector<QSharedPointer<StyleInformation>> &styles = visibleStyles();
    return row >= 0 && row < styles.size() ? styles.at(row) : QSharedPointer<StyleInformation>();
}

CslStyles::StyleInformation CslStyles::getStyle(int row) const
{
    const QSharedPointer<StyleInformation> info = visibleStyle(row);
    return info ? *info : StyleInformation();
}

QVariant CslStyles::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_styles.size())
        return QVariant();
    const StyleInformation info = getStyle(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return info.metadata.title();
    case Qt::UserRole:
        return info.metadata.id();
    case styleInformationRole:
        return QVariant::fromValue(info);
    default:
        return QVariant();
    }
}

// Under styleInformationRole the record carries requests rather than values to store: uninstall,
// select or update. An uninstall returns early because deleteStyle() has reset the model and the
// index no longer holds.
bool CslStyles::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == styleInformationRole) {
        const StyleInformation info = value.value<StyleInformation>();
        if (info.uninstallRequested) {
            deleteStyle(info.metadata.id(), info.filePath);
            return true;
        }
        if (info.status == SelectedStatus) {
            // Only the style id changes; the locale and the access setting of the current
            // configuration are carried over.
            m_styleConfig.styleId = info.metadata.id();
            setSelectedStyle(m_styleConfig, CommitSelection);
        }
        if (info.updateRequested)
            emit downloadStyleId(info.metadata.id(), DownloadOnly);
    }
    emit dataChanged(index, index, {});
    return true;
}

Qt::ItemFlags CslStyles::flags(const QModelIndex &index) const
{
    // Item views open an editor only on rows with this flag, and edits are how requests reach
    // setData().
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

// The selection is kept as the status of a record, not as a separate id, so this scans the
// registry. Null when no style is selected.
QString CslStyles::selectedStyleId() const
{
    for (const QSharedPointer<StyleInformation> &info : m_styles) {
        if (info->status == SelectedStatus)
            return info->metadata.id();
    }
    return QString();
}

QString CslStyles::selectedLocaleCode() const
{
    return m_styleConfig.locale.valueOr(QString());
}

bool CslStyles::showAccess() const
{
    return m_styleConfig.showAccess == 1;
}

CslStyles::StylePresentationType CslStyles::selectedPresentationType() const
{
    return m_styleConfig.presentationType;
}

void CslStyles::setSelectedPresentationType(StylePresentationType type)
{
    m_styleConfig.presentationType = type;
}

// Expects the resolved style, whose file holds the rules. Null and any class other than "note"
// count as in-text.
CslStyles::StylePresentationType
CslStyles::presentationType(const QSharedPointer<StyleInformation> &info)
{
    return info
                    && info->metadata.styleClass().compare(QLatin1String("note"),
                                                           Qt::CaseInsensitive)
                            == 0
            ? NotePresentation
            : InTextPresentation;
}

QString CslStyles::nameFromStyleId(const QString &id) const
{
    const QSharedPointer<StyleInformation> info = m_styles.value(id);
    return info ? info->metadata.title() : QString();
}

// readStylesConfiguration() takes these in the order given to fill up the list of recent styles,
// leaving out those not installed.
QStringList CslStyles::defaultStyleIds()
{
    static const char *const names[] = {"american-medical-association",
                                        "apa",
                                        "american-political-science-association",
                                        "american-sociological-association",
                                        "chicago-author-date",
                                        "ieee",
                                        "harvard-cite-them-right",
                                        "modern-humanities-research-association",
                                        "modern-language-association",
                                        "nature"};
    QStringList ids;
    for (const char *name : names)
        ids.append(styleRepository + QLatin1String(name));
    return ids;
}

bool CslStyles::setSelectedStyle(const CslStyles::StyleConfig &config,
                                 CslStyles::ActionPostSelect action)
{
    // config may be m_styleConfig itself, as reloadStyle() passes it; assigning the members one by
    // one is harmless then. A config without a locale leaves the current one in place.
    m_styleConfig.styleId = config.styleId;
    m_styleConfig.showAccess = config.showAccess;
    if (config.locale)
        m_styleConfig.locale = config.locale;

    const QSharedPointer<StyleInformation> info = m_styles.value(config.styleId);
    // An unknown id gives a null info and so a null result here; past this check info can be used
    // without a test.
    const QSharedPointer<StyleInformation> resolved = resolveAlias(info);
    if (!resolved)
        return false;
    m_styleConfig.presentationType = presentationType(resolved);
    // Has to be read before selectStyleAsEnabled() moves the selection, or the comparison at the
    // end would find no change.
    const QString previous = selectedStyleId();

    if (action == CommitSelection) {
        selectStyleAsEnabled(config.styleId);
        if (const int rows = rowCount())
            emit dataChanged(index(0), index(rows - 1), {});
    }

    if (m_styleEngine) {
        m_styleEngine->setShowAccess(config.showAccess == 1);
        // The default locale is that of the chosen style and not of its parent, since a dependent
        // style may exist just for its language. A locale in the configuration takes precedence.
        QString locale = CslStyleMetadata::parseFile(info->filePath).defaultLocale();
        if (m_styleConfig.locale)
            locale = m_styleConfig.locale.value();
        m_styleEngine->setTags({});
        m_styleEngine->loadStyle(resolved->filePath);
        m_styleEngine->setLocaleCode(locale);
        // Loading names the engine after the file it read, which for a
        // dependent style is its parent's: the style keeps its own name.
        m_styleEngine->setTitle(info->metadata.title());
    }

    writeToSettings(config);
    if (action == CommitSelection) {
        addToRecentlyUsed(config.styleId);
        writeToSettings(config);
    }
    emit styleChanged(config);
    // Selecting the same style again, as a reload does, is not recorded as a change of setting.
    if (m_eventLog && config.styleId != previous)
        EventUtils::recordSettingChanged(m_eventLog, Settings::View_CitationStyle);
    return true;
}

// Selects the current style once more, which makes the engine load its file again. Connected to
// the abbreviations store, so that changed abbreviations take effect.
void CslStyles::reloadStyle()
{
    setSelectedStyle(m_styleConfig, CommitSelection);
}

// Sets the status of every record in one pass, so at most one style is selected. An id that is not
// registered leaves none selected.
void CslStyles::selectStyleAsEnabled(const QString &id)
{
    for (const QSharedPointer<StyleInformation> &info : qAsConst(m_styles))
        info->status = info->metadata.id() == id ? SelectedStatus : NormalStatus;
}

void CslStyles::readStylesConfiguration()
{
    SettingStore *store = m_settings->store();
    // The stored count is capped, so a larger one does not lengthen the list. Without a store the
    // list starts empty and is filled from the defaults.
    const int count = store
            ? std::min(store->value(recentStylesCount, 0).toInt(), int(RECENTLY_USED_COUNT))
            : 0;
    m_recentlyUsedStyleIds.clear();
    for (int i = 0; i < count; ++i) {
        const QString id
                = store->value(recentStylesGroup + QString::number(i), QString()).toString();
        if (isAvailable(id) && !m_recentlyUsedStyleIds.contains(id))
            m_recentlyUsedStyleIds.append(id);
    }
    const QStringList defaults = defaultStyleIds();
    for (const QString &id : defaults) {
        if (m_recentlyUsedStyleIds.size() >= RECENTLY_USED_COUNT)
            break;
        if (isAvailable(id) && !m_recentlyUsedStyleIds.contains(id))
            m_recentlyUsedStyleIds.append(id);
    }

    StyleConfig config;
    config.styleId = m_settings->value(Settings::View_CitationStyle).toString();
    // The stored style may have been uninstalled since; the default of the setting then takes its
    // place.
    if (!isAvailable(config.styleId))
        config.styleId = m_settings->defaultValue(Settings::View_CitationStyle).toString();
    config.showAccess = m_settings->value(Settings::View_CitationStyleShowAccess).toBool() ? 1 : 0;
    config.locale = m_settings->value(Settings::View_CitationStyleLocale).toString();
    // Must come after the recent list is read: selecting writes that list back to the settings,
    // and an empty one would replace what was stored.
    setSelectedStyle(config, CommitSelection);
}

void CslStyles::writeToSettings(const StyleConfig &config)
{
    writeRecentlyUsedStylesToSettings();
    m_settings->setValue(Settings::View_CitationStyle, config.styleId, Settings::PersistentStorage,
                         Settings::SyncNow);
    m_settings->setValue(Settings::View_CitationStyleShowAccess, config.showAccess,
                         Settings::PersistentStorage, Settings::SyncNow);
    m_settings->setValue(Settings::View_CitationStyleLocale, config.locale.valueOr(QString()),
                         Settings::PersistentStorage, Settings::SyncNow);
}

// The oldest id is first and the newest last. Adding A to A, B, C gives B, C, A, with no
// duplicate; when the list is too long the first goes.
void CslStyles::addToRecentlyUsed(const QString &id)
{
    m_recentlyUsedStyleIds.removeAll(id);
    m_recentlyUsedStyleIds.append(id);
    while (m_recentlyUsedStyleIds.size() > RECENTLY_USED_COUNT)
        m_recentlyUsedStyleIds.removeFirst();
    writeRecentlyUsedStylesToSettings();
}

void CslStyles::addToRecentlyUsed(const StyleConfig &config)
{
    addToRecentlyUsed(config.styleId);
    writeToSettings(config);
}

void CslStyles::writeRecentlyUsedStylesToSettings()
{
    SettingStore *store = m_settings->store();
    if (!store)
        return;
    // Clearing the group keeps a shorter list from leaving old entries: going from 5 ids to 3
    // would otherwise leave "3" and "4". The count lies under the same prefix, so it is written
    // after this.
    store->remove(recentStylesGroup);
    store->setValue(recentStylesCount, m_recentlyUsedStyleIds.size());
    for (int i = 0; i < m_recentlyUsedStyleIds.size(); ++i)
        store->setValue(recentStylesGroup + QString::number(i), m_recentlyUsedStyleIds.at(i));
}

// Sorted by title, not by last use. Ids without an installed style are skipped, and equal titles
// keep their order in the list.
QList<QSharedPointer<CslStyles::StyleInformation>> CslStyles::recentlyUsedStyles() const
{
    QList<QSharedPointer<StyleInformation>> styles;
    for (const QString &id : m_recentlyUsedStyleIds) {
        if (const QSharedPointer<StyleInformation> info = m_styles.value(id))
            styles.append(info);
    }
    std::stable_sort(styles.begin(), styles.end(), styleInformationLessByName);
    return styles;
}

QString CslStyles::processorVersion() const
{
    return m_styleEngine ? m_styleEngine->processorVersion() : QString();
}

CslEngine *CslStyles::createStyleEngine()
{
    auto *engine = new CslEngine(m_abbreviationsStore);
    // Queued, so that the listeners of styleChanged run from the event loop and not inside a call
    // of the engine that is still under way.
    connect(engine, &CslEngine::styleEngineLoaded, this, &CslStyles::styleEngineLoaded,
            Qt::QueuedConnection);
    connect(engine, &CslEngine::resultsInvalidated, this, &CslStyles::invalidateResults,
            Qt::QueuedConnection);
    return engine;
}

// The old store is disconnected first, or its changes would go on reloading the style, and setting
// one store twice would reload twice per change. The store is not owned here; null detaches it
// from both engines.
void CslStyles::setAbbreviationsStore(AbbreviationsStore *store)
{
    if (m_abbreviationsStore)
        disconnect(m_abbreviationsStore, &AbbreviationsStore::abbreviationsChanged, this,
                   &CslStyles::reloadStyle);
    if (store)
        connect(store, &AbbreviationsStore::abbreviationsChanged, this, &CslStyles::reloadStyle);
    m_abbreviationsStore = store;
    if (m_formatEngine)
        m_formatEngine->setAbbreviationsStore(store);
    if (m_styleEngine)
        m_styleEngine->setAbbreviationsStore(store);
}

// Can run more than once, on aboutToQuit and from the routine added in instance(). Resetting the
// pointers makes the second call do nothing and lets the other methods see that the engine is
// gone.
void CslStyles::destroyCslEngines()
{
    delete m_formatEngine;
    m_formatEngine = nullptr;
    delete m_styleEngine;
    m_styleEngine = nullptr;
}

// The style is the same, but the signal is sent again to tell listeners that earlier results no
// longer hold.
void CslStyles::invalidateResults()
{
    emit styleChanged(m_styleConfig);
}

void CslStyles::styleEngineLoaded()
{
    emit styleChanged(m_styleConfig);
}

bool CslStyles::selectStyleForFormatCitationsAndBibliography(const QString &styleId)
{
    const QSharedPointer<StyleInformation> resolved = resolveAlias(m_styles.value(styleId));
    if (!resolved) {
        LOG << "Unable to format bibliography with style" << styleId << "style not found";
        return false;
    }
    // Made on first use, and the wait for loading is paid only then. A new library drops this
    // engine, so the next call makes another.
    if (!m_formatEngine) {
        m_formatEngine = new CslEngine(m_abbreviationsStore);
        m_formatEngine->waitToBeLoaded();
    }
    m_formatEngine->setLocaleCode(m_styleConfig.locale.valueOr(QString()));
    // Loading is skipped when the engine already has this file, so repeated formatting with one
    // style does not load it each time. Two dependent styles with the same parent share the loaded
    // file.
    if (m_formatEngine->fileName() != resolved->filePath)
        m_formatEngine->loadStyle(resolved->filePath);
    // From here on selectedPresentationType() answers for the style used in this call.
    m_styleConfig.presentationType = presentationType(resolved);
    return true;
}

QStringList CslStyles::formatCitationsAndBibliographyWithStyle(
        const QList<QSharedPointer<CitationCluster>> &clusters, const QString &styleId,
        CslEngine::OutputOptions options)
{
    if (!selectStyleForFormatCitationsAndBibliography(styleId))
        return QStringList();
    m_formatEngine->setShowAccess(m_styleConfig.showAccess == 1);
    QStringList result = m_formatEngine->formattedCitationsAndBibliography(clusters, options);
    // Kept here so that the message can still be read after the engine has been deleted.
    m_errorMessage = m_formatEngine->errorMessage();
    return result;
}

void CslStyles::applyStyle(QList<Document::Pointer> documents)
{
    for (const Document::Pointer &document : qAsConst(documents))
        applyStyle(document);
}

// A document that already has a citation is left alone; its citation field must be emptied before
// it can be formatted anew. Without an engine, as after destroyCslEngines(), nothing happens.
void CslStyles::applyStyle(const Document::Pointer &document)
{
    if (!m_styleEngine || !document || hasCitation(document))
        return;
    m_styleEngine->applyStyle(document, documentCitationOptions);
}

// Starts the formatting and returns when each document has a citation or an error text. The list
// must not contain null: applyStyle() would skip it, but the wait reads the field of every entry.
void CslStyles::applyStyleAndwait(const QList<Document::Pointer> &documents)
{
    instance()->applyStyle(documents);
    waitForDocumentsToHaveCitation(documents);
}

void CslStyles::waitForDocumentsToHaveCitation(const QList<Document::Pointer> &documents)
{
    waitWithLimit(documents);
}

// True for an empty list. Looks at the present state and does not wait.
bool CslStyles::allDocumentsWithCitations(const QList<Document::Pointer> &documents)
{
    return std::all_of(documents.cbegin(), documents.cend(), hasCitation);
}

#include "moc_CslStyles.cpp"
