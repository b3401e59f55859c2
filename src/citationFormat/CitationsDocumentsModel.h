#pragma once

#include <QStringList>
#include <QVariant>

#include "data/DocumentsModel.h"

// The documents table whose citation column shows each document formatted
// in the selected citation style, and whose dragged documents carry their
// formatted citations as plain text and HTML.
class CitationsDocumentsModel : public DocumentsModel
{
    Q_OBJECT

public:
    CitationsDocumentsModel(DataStore *store, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    // The data of one drag format for the dragged documents; formatting
    // them for text waits until each carries its citation.
    QVariant createMimeData(const QString &format,
                            const QList<Document::Pointer> &documents) const override;

    // Every UTF-16 code unit from 127 up as a decimal character reference.
    static QString convertUnicodeToXmlEntities(const QString &text);

public slots:
    void updateStyle();

private:
    int citationColumn() const;
};
