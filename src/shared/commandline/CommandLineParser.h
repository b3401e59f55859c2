#pragma once

#include <QChar>
#include <QFlags>
#include <QMap>
#include <QMultiHash>
#include <QString>
#include <QStringList>

class QTextStream;

// The program's own parser of process arguments: a table of declared options,
// the split of an argument list into options, values, unknown options and
// other arguments, the help text, and a proposal for a mistyped option.
class CommandLineParser
{
public:
    enum OptionFlag {
        Internal = 0x1, // left out of the help unless "--show-internal" is given
        TakesValue = 0x2, // set by addOption when the long form holds "["
    };
    Q_DECLARE_FLAGS(OptionFlags, OptionFlag)

    struct OptionInfo
    {
        QString spec;
        QChar shortName;
        QString name;
        QString description;
        OptionFlags flags;
    };

    CommandLineParser();

    void addOption(const QString &shortForm, const QString &longForm, const QString &description,
                   OptionFlags flags = {});
    void addOption(const QString &longForm, const QString &description, OptionFlags flags = {});

    // The first element is the program path.
    void parse(const QStringList &arguments);

    OptionInfo findOption(QChar shortName, const QString &name) const;
    bool isSet(const QString &name) const;
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;

    QStringList arguments() const { return m_arguments; }
    QStringList nonOptionArguments() const { return m_nonOptionArguments; }
    QStringList unknownOptions() const { return m_unknownOptions; }

    void setBanners(const QStringList &banners) { m_banners = banners; }

    QString applicationName() const;
    void printHelp(QTextStream &stream) const;
    bool printHelpIfRequested(QTextStream &stream) const;

    // The declared option whose long name is nearest to the given one.
    OptionInfo suggestOption(const QString &name) const;

private:
    void addValue(const QString &key, const QString &value);

    QMap<QString, OptionInfo> m_options;
    QStringList m_arguments;
    QStringList m_banners;
    QStringList m_nonOptionArguments;
    QMultiHash<QString, QString> m_values;
    QStringList m_unknownOptions;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CommandLineParser::OptionFlags)

bool editDistanceLessThan(const QString &reference, const QString &a, const QString &b);
