#pragma once

#include <QList>
#include <QVector>
#include <QStringList>

#include "data/DocumentEnums.h"
#include "ui/details/ExpandingTextEdit.h"

class CompleterDelegate;
class FieldsModel;
class QLabel;
class QListView;
class QStringListModel;

// Edits a list of persons as text, one item each, put into the form "last
// name, first names" as items are finished, with a hint of the part being
// typed and completion from the names in the library. The subclasses choose
// the separator of the items.
class PeopleEdit : public ExpandingTextEdit
{
    Q_OBJECT

public:
    enum FormatStatus { AutoFormat = 0, KeepAsEntered = 1 };

    struct CompletionCandidate
    {
        QString text;
        int score = 0;
        bool operator<(const CompletionCandidate &other) const
        {
            return score < other.score || (score == other.score && text < other.text);
        }
    };

    PeopleEdit(const QString &separator, QWidget *parent);
    ~PeopleEdit() override;

    void setAutoCompleteModel(FieldsModel *model) { m_autoCompleteModel = model; }
    void setAutoCompleteFieldType(DocumentEnums::Field field) { m_autoCompleteFieldType = field; }
    void setLineType(const QList<FormatStatus> &types) { m_lineTypes = types; }
    QList<FormatStatus> lineTypes() const { return m_lineTypes; }
    void setAutoCompleteEnabled(bool on);

    // One list per person, first names first and the last name last. Reads
    // the text as it stands: reading never rewrites what the user sees. An
    // item still as it was shown for a stored name gives that name's parts
    // back as stored; only the items the user typed or changed are read.
    virtual QList<QStringList> people() const;
    // The stored names the text is about to show (one item each, as the
    // form writes them), so that the items left alone keep their parts.
    void setStoredPeople(const QList<QStringList> &people);
    const QList<QStringList> &storedPeople() const { return m_storedPeople; }
    // For each person people() reads, the place in the stored names of the
    // one its item still shows, followed through the user's edits; -1 for
    // a name typed or changed.
    QVector<int> peopleOrigins() const;
    // Whether each stored name is still at its own place (none moved).
    bool keepsOrder() const;
    virtual bool isSeparatorKey(Qt::Key key) const = 0;

    static QString formatName(const QString &name);
    // A line of three words or more without a comma that ends in a body's
    // word ("World Health Organization"): kept as written.
    static bool isBodyName(const QString &text);
    // Whether the completer offers the line as a body's name to keep whole.
    static bool canBeBody(const QString &text);
    // One item's person: "Family, Given" and "Family, Given, Jr." alike.
    static QStringList personOfItem(const QString &item);
    static QString formatName(const QStringList &person);
    void correctText(bool removeEmpty, bool includeCurrentLine);

    QString getCurrentName() const;
    int getCurrentLine() const;
    QString getCurrentLineText() const;
    int scoreMatch(const QString &value, const QStringList &words) const;

    QLabel *hintLabel() const { return m_hintLabel; }
    QListView *autoCompletePopup() const { return m_autoCompletePopup; }

public slots:
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

protected slots:
    void displayHint();
    void displayAutoComplete();
    void acceptAutoCompleteSuggestion();
    void adjustTypeLine();

private:
    // The item's text as the form shows a stored name.
    static QString shownText(const QStringList &person);
    QList<QStringList> readPeople(QVector<int> *origins) const;
    // For each item of the text, the stored name it shows, or -1.
    QVector<int> itemOrigins(const QStringList &items) const;
    QVector<int> originsByText(const QStringList &items) const;
    void claimByText(const QStringList &items, QVector<int> *origins,
                     QVector<bool> *claimed) const;
    // Keeps m_itemOrigins on the items as the text changes.
    void followEdit(int position, int removed, int added);

    void updateAutoCompleteModel(const QStringList &words);
    void positionAutoComplete();
    void showPopup();

    QLabel *m_hintLabel;
    QString m_separator;
    QListView *m_autoCompletePopup;
    QStringListModel *m_autoCompleteListModel;
    int m_lastBlockNumber = -1;
    QString m_lastName;
    bool m_autoCompleteEnabled = false;
    FieldsModel *m_autoCompleteModel = nullptr;
    DocumentEnums::Field m_autoCompleteFieldType = DocumentEnums::AuthorsField;
    QString m_lastQueryWord;
    CompleterDelegate *m_delegate;
    QList<FormatStatus> m_lineTypes;
    QList<QStringList> m_storedPeople;
    // The text m_itemOrigins were followed to, and for each of its items
    // the stored name it still shows (-1 for none).
    QString m_trackedText;
    QVector<int> m_itemOrigins;
    QString m_institutionHint;
    QString m_typedCandidate;
};
