#pragma once

#include "data/Filter.h"

// An entry of the collections tree into which the user types the name of a
// new folder or group; it holds no documents.
class TemplateFilter : public Filter
{
    Q_OBJECT

public:
    // Hangs itself under parent.
    TemplateFilter(const QString &defaultText, Filter *parent);

    bool accepts(const Document::Pointer &document) const override;
    bool canEdit() const override;
    // Hands the documents to the parent.
    void accept(const QList<Document::Pointer> &documents) override;
    QVariant data(int role) const override;
    int count() const override;

    void setDefaultText(const QString &text);
    void setDefaultName(const QString &name);
    QString defaultName() const { return m_defaultName; }
    void setCanEdit(bool canEdit);
    // The default name for 1, else the default name and the number.
    QString editName(int number) const;

private:
    QString firstFreeName() const;

    bool m_canEdit = false;
    QString m_defaultText;
    QString m_defaultName;
};
