#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "ui/lists/DocumentsView.h"

class EventLog;
class FieldsModel;
class Filter;
class NotificationBar;
class QAbstractItemView;
class QComboBox;
class QSettings;
class SearchField;
class SearchFilter;

// Ties the tool bar's search field, the filter pane (a field chooser and the
// values of that field) and the selected collection to the two search
// filters in front of the documents list, and tells in the library's
// notification bar what the list is narrowed to.
class SearchFilterPresenter : public QObject
{
    Q_OBJECT

public:
    SearchFilterPresenter(SearchFilter *fieldFilter, SearchFilter *searchFilter,
                          SearchField *searchField, NotificationBar *notificationBar,
                          QAbstractItemView *fieldValuesView, DocumentsView *documentsView,
                          QComboBox *fieldSelector,
                          const QMap<DocumentEnums::Field, FieldsModel *> &fieldModels,
                          Filter *allDocumentsFilter, EventLog *eventLog,
                          QObject *parent = nullptr);
    ~SearchFilterPresenter() override;

    DocumentEnums::Field selectedFilterField() const;
    void startSearch(const QString &text);
    void updateSearchNotification();
    void selectValue(const QString &value);
    void readSettings(const QSettings &settings);
    void writeSettings(QSettings *settings);
    // The collection being searched, for the notice.
    void setFilter(const Filter *filter);
    void setEnabled(bool enabled);
    EventLog *eventLog() { return m_eventLog; }

    // The field-value query term of one value, without the quotes inside
    // the value (the query syntax cannot escape them).
    static QString fieldValueTerm(DocumentEnums::Field field, const QVariant &value);

signals:
    void selectAllDocuments();

public slots:
    void clearFilter();

private slots:
    void selectedFilterChanged();
    void searchUpdated();
    void filterTypeChanged();
    void rename(Document::Field field, QString oldValue, QString newValue);

private:
    // The field a chooser item carries, 0 when it carries none.
    static DocumentEnums::Field fieldOfItem(const QVariant &data);
    void selectCatchAllRow();

    SearchFilter *m_fieldFilter;
    SearchFilter *m_searchFilter;
    SearchField *m_searchField;
    NotificationBar *m_notificationBar;
    QAbstractItemView *m_fieldValuesView;
    DocumentsView *m_documentsView;
    QComboBox *m_fieldSelector;
    QMap<DocumentEnums::Field, FieldsModel *> m_fieldModels;
    QString m_scopeName;
    Filter *m_allDocumentsFilter;
    bool m_searchingWholeLibrary = true;
    DocumentsView::ViewMode m_savedViewMode = DocumentsView::Uninitialized;
    EventLog *m_eventLog;
};
