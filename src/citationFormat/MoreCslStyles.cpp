/*
 * Serves the rows of an online style search to a view and keeps them in step with what is
 * installed. A first result sizes the list from its total with placeholders, and later pages of
 * the same query fill their own rows by offset. Status changes go the other way: the registry's
 * available styles are matched to rows by id. An edit in a row changes nothing here, it only emits
 * the download request.
 */
#include "citationFormat/MoreCslStyles.h"

MoreCslStyles::MoreCslStyles(QObject *parent)
    : QAbstractListModel(parent)
{ }

int MoreCslStyles::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

QVariant MoreCslStyles::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const CslStyles::StyleInformation &info = m_rows.at(index.row());
    switch (role) {
    case styleInformationRole:
        return QVariant::fromValue(info);
    case Qt::UserRole:
        return info.metadata.id();
    case Qt::DisplayRole:
        return info.metadata.title();
    default:
        return QVariant();
    }
}

Qt::ItemFlags MoreCslStyles::flags(const QModelIndex &index) const
{
    // Views open an editor only on items with this flag, and the editor is what calls setData().
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

bool MoreCslStyles::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == styleInformationRole) {
        const auto info = value.value<CslStyles::StyleInformation>();
        // The row changes only once the registry reports the style installed.
        if (info.updateRequested || info.useRequested)
            emit downloadFileId(info.metadata.id(), CslStyles::DownloadOnly);
    }
    // The empty role list tells views that any role may have changed.
    emit dataChanged(index, index, {});
    return true;
}

void MoreCslStyles::setStylesInformation(const StyleRepositoryClient::SearchResults &results)
{
    beginResetModel();
    // With a total of 45, the first page creates 45 rows; a later page at offset 20 with 20 styles
    // then fills rows 20 to 39. The m_fresh flag forces the rebuild for the first result even if
    // its query equals the initial m_query.
    if (results.query != m_query || m_fresh) {
        m_rows.clear();
        // A placeholder: origin 1, not visible, nothing fetched.
        for (int i = 0; i < results.total; ++i)
            m_rows.append(CslStyles::StyleInformation());
        m_query = results.query;
        m_fresh = false;
    }
    for (int i = 0; i < results.styles.size() && results.offset + i < m_rows.size(); ++i) {
        if (results.offset + i < 0)
            continue;
        CslStyles::StyleInformation &row = m_rows[results.offset + i];
        // A page delivered twice must not reset the origin and flags of a row already filled.
        if (row.fetched)
            continue;
        row.metadata = results.styles.at(i);
        row.updateAvailable = true;
        row.downloadable = true;
        row.visible = true;
        row.fetched = true;
        row.origin = 0;
    }
    // Rows get their ids only in the loop above, so installed styles can be matched only now.
    markStylesAsFound();
    endResetModel();
}

void MoreCslStyles::citationStylesStatusChanged()
{
    markStylesAsFound();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 0), {});
}

void MoreCslStyles::styleDeleted(const QString &id)
{
    markStyle(id, CslStyles::NormalStatus);
}

void MoreCslStyles::markStylesAsFound()
{
    for (const CslStyles::StyleVersion &style : CslStyles::instance()->availableStyles())
        markStyle(style.id, CslStyles::InstalledStatus);
}

void MoreCslStyles::markStyle(const QString &id, CslStyles::StyleStatus status)
{
    // Placeholders have no id yet.
    if (id.isEmpty())
        return;
    // The loop runs on after a match, so an id listed twice is marked in both rows.
    for (CslStyles::StyleInformation &row : m_rows) {
        if (row.metadata.id() == id) {
            row.status = status;
            row.updateAvailable = status == CslStyles::NormalStatus;
            row.downloadable = status == CslStyles::NormalStatus;
        }
    }
}

#include "moc_MoreCslStyles.cpp"
