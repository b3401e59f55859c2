#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QFlags>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include "citationFormat/CslEngine.h"
#include "citationFormat/CslStyleMetadata.h"
#include "data/Document.h"
#include "data/sync/Service.h"
#include "shared/utils/Option.h"

// The item data role under which the style lists keep each row's style
// metadata (CslStyleMetadata::Pointer).
constexpr int styleInformationRole = Qt::UserRole + 1;

class AbbreviationsStore;
class CitationCluster;
class EventLog;
class Settings;

// The process-wide registry of the installed CSL styles (system, user and
// parent-style folders), the selected style with its engine and the recently
// used list, and the list model of the installed styles.
class CslStyles : public QAbstractListModel, public Service
{
    Q_OBJECT

public:
    enum StyleStatus { NormalStatus = 0, SelectedStatus = 2, InstalledStatus = 3 };

    enum StyleDirFlag { UserDir = 1, VisibleDir = 4 };
    Q_DECLARE_FLAGS(StyleDirFlags, StyleDirFlag)

    enum ActionPostDownload { DownloadAndRemember = 0, DownloadAndSelect = 1, DownloadOnly = 2 };
    enum ActionPostSelect { CommitSelection = 0, PreviewSelection = 1 };
    enum StylePresentationType { InTextPresentation = 1, NotePresentation = 2 };

    static const int RECENTLY_USED_COUNT = 10;

    struct StyleInformation
    {
        CslStyleMetadata metadata;
        QString filePath;
        StyleStatus status = NormalStatus;
        bool removable = false;
        bool updateAvailable = false;
        bool downloadable = false;
        int origin = 1;
        bool uninstallRequested = false;
        bool updateRequested = false;
        bool useRequested = false;
        bool fetched = false;
        bool visible = false;
    };

    struct StyleVersion
    {
        QString id;
        QDateTime updated;
    };

    struct StyleConfig
    {
        QString styleId;
        int showAccess = 1;
        Option<QString> locale;
        StylePresentationType presentationType = InTextPresentation;
    };

    using Pointer = QExplicitlySharedDataPointer<CslStyles>;
    using StyleMap = QMap<QString, QSharedPointer<StyleInformation>>;

    static Pointer instance();
    ~CslStyles() override;

    // Registry (installed styles).
    void init();
    void readLocalStyles();
    void addStylesFromDir(const QString &path, StyleDirFlags flags);
    QList<StyleInformation> stylesFromDirectory(const QString &path);
    void addToAvailableStyles(const StyleInformation &info);
    QStringList filterStylesPendingUpdate(const StyleMap &styles);
    bool isAvailable(const QString &id) const;
    StyleInformation getStyleInformationFromStyleId(const QString &id);
    bool styleAvailableSystemDirectory(const QString &id);
    QSharedPointer<StyleInformation> resolveAlias(QSharedPointer<StyleInformation> info);
    bool hasDependentStyles(const QString &id);
    QStringList dependentStyles(const QString &id) const;
    void setUpdatableStyles(const QStringList &ids);
    void setStyleUpdateAvailable(const QString &id, bool available);
    QList<StyleVersion> allAvailableStyles() const;
    QList<StyleVersion> availableStyles() const;
    // Uninstalls a style of the user's folders. The registry's own record
    // names the file; a style that is not removable is left alone.
    void deleteStyle(const QString &id, const QString &filePath);
    static void launchStyleEditor(const QString &styleId);

    // List model of the listed styles, in id order.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int stylesToShowCount() const;
    StyleInformation getStyle(int row) const;

    // Selection.
    QString selectedStyleId() const;
    QString selectedLocaleCode() const;
    bool showAccess() const;
    StylePresentationType selectedPresentationType() const;
    void setSelectedPresentationType(StylePresentationType type);
    static StylePresentationType presentationType(const QSharedPointer<StyleInformation> &info);
    QString nameFromStyleId(const QString &id) const;
    void readStylesConfiguration();
    void writeToSettings(const StyleConfig &config);
    StyleConfig styleConfig() const { return m_styleConfig; }
    // The ten styles that fill a short recently used list, in order.
    static QStringList defaultStyleIds();

    // Recently used styles, oldest first.
    void addToRecentlyUsed(const QString &id);
    void addToRecentlyUsed(const StyleConfig &config);
    void writeRecentlyUsedStylesToSettings();
    QStringList getRecentlyUsedStyleIds() const { return m_recentlyUsedStyleIds; }
    QList<QSharedPointer<StyleInformation>> recentlyUsedStyles() const;

    // Engines, abbreviations and usage events.
    CslEngine *getSelectedStyle() const { return m_styleEngine; }
    QString processorVersion() const;
    CslEngine *createStyleEngine();
    AbbreviationsStore *abbreviationsStore() const { return m_abbreviationsStore; }
    void setAbbreviationsStore(AbbreviationsStore *store);
    void setEventLog(EventLog *log) { m_eventLog = log; }

    // Formatting with a style a caller names, apart from the selection.
    bool selectStyleForFormatCitationsAndBibliography(const QString &styleId);
    QStringList
    formatCitationsAndBibliographyWithStyle(const QList<QSharedPointer<CitationCluster>> &clusters,
                                            const QString &styleId,
                                            CslEngine::OutputOptions options);
    QString errorMessage() const { return m_errorMessage; }

    // Formatted citations of library documents in the selected style.
    void applyStyle(QList<Document::Pointer> documents);
    void applyStyle(const Document::Pointer &document);
    // Both waits end at the latest after the engine's rendering time limit;
    // documents still without a citation then carry "Error: %1".
    static void applyStyleAndwait(const QList<Document::Pointer> &documents);
    static void waitForDocumentsToHaveCitation(const QList<Document::Pointer> &documents);
    static bool allDocumentsWithCitations(const QList<Document::Pointer> &documents);

signals:
    void styleDeleted(QString id);
    void styleChanged(CslStyles::StyleConfig styleConfiguration);
    void downloadStyleId(QString styleId, CslStyles::ActionPostDownload actionPostDownload);
    void stylesReloaded();
    void selectNext();

public slots:
    bool setSelectedStyle(const CslStyles::StyleConfig &styleConfiguration,
                          CslStyles::ActionPostSelect actionPostSelect = CommitSelection);
    void reloadStyle();
    void destroyCslEngines();

private slots:
    void invalidateResults();
    void styleEngineLoaded();
    void selectStyleAsEnabled(const QString &id);

private:
    CslStyles();
    // The registered record of the parent named in the style's file; null
    // when the file names none or the parent is not registered.
    QSharedPointer<StyleInformation> parentOf(const QSharedPointer<StyleInformation> &info,
                                              QString *parentId = nullptr) const;
    // The style's id, then the ids of its parent, grandparent and so on as
    // the files name them; a parent that is not registered, or one already
    // walked, ends the list.
    QStringList lineage(QSharedPointer<StyleInformation> style) const;
    QSharedPointer<StyleInformation> visibleStyle(int row) const;
    // The listed styles in row order, rebuilt on first use after the
    // registry changed: the list and its sorting proxy ask for thousands of
    // rows by number, so a row must not cost a walk of the whole map.
    const QVector<QSharedPointer<StyleInformation>> &visibleStyles() const;
    // Ids with the updated times read from the files again.
    QList<StyleVersion> styleVersions(bool listedOnly) const;

    CslEngine *m_styleEngine = nullptr;
    CslEngine *m_formatEngine = nullptr;
    QStringList m_recentlyUsedStyleIds;
    StyleMap m_styles;
    mutable QVector<QSharedPointer<StyleInformation>> m_visibleStyles;
    mutable bool m_visibleStylesStale = true;
    Settings *m_settings = nullptr;
    QString m_errorMessage;
    AbbreviationsStore *m_abbreviationsStore = nullptr;
    EventLog *m_eventLog = nullptr;
    StyleConfig m_styleConfig;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CslStyles::StyleDirFlags)
Q_DECLARE_METATYPE(CslStyles::StyleInformation)
Q_DECLARE_METATYPE(CslStyles::StyleVersion)
Q_DECLARE_METATYPE(CslStyles::StyleConfig)
Q_DECLARE_METATYPE(CslStyles::ActionPostDownload)
Q_DECLARE_METATYPE(CslStyles::ActionPostSelect)
