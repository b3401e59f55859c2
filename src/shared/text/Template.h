#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Fills named tags such as {{name}} in a text from a table of values.
class Template
{
public:
    explicit Template(const QHash<QString, QVariant> &values);

    void setTagMarkers(const QString &open, const QString &close);

    // A null text, and a warning, when a tag is not closed.
    QString render(const QString &text) const;

private:
    QHash<QString, QVariant> m_values;
    QString m_openMarker = QStringLiteral("{{");
    QString m_closeMarker = QStringLiteral("}}");
};
