#include "shared/commandline/CommandLineParser.h"

#include <QCoreApplication>
#include <QObject>
#include <QTextStream>

#include <algorithm>

#include "libCorvanta/StringUtils.h"

namespace {
const int commandLineHelpColumn = 30;
const int commandLineHelpIndent = 4;
} // namespace

bool editDistanceLessThan(const QString &reference, const QString &a, const QString &b)
{
    return StringUtils::editDistance(reference, a, Qt::CaseSensitive)
            < StringUtils::editDistance(reference, b, Qt::CaseSensitive);
}

CommandLineParser::CommandLineParser()
{
    addOption(QStringLiteral("-h"), QStringLiteral("--help"),
              QObject::tr("Show list of available commands"));
    addOption(QStringLiteral("--show-internal"), QObject::tr("Show help for internal commands"),
              Internal);
}

void CommandLineParser::addOption(const QString &shortForm, const QString &longForm,
                                  const QString &description, OptionFlags flags)
{
    OptionInfo info;
    info.spec = longForm;
    if (shortForm.length() == 2)
        info.shortName = shortForm.at(1);
    const int blank = longForm.indexOf(QLatin1Char(' '));
    info.name = longForm.mid(2, blank < 0 ? -1 : blank - 2);
    info.description = description;
    info.flags = flags;
    if (longForm.contains(QLatin1Char('[')))
        info.flags |= TakesValue;
    m_options.insert(info.name, info);
}

void CommandLineParser::addOption(const QString &longForm, const QString &description,
                                  OptionFlags flags)
{
    addOption(QString(), longForm, description, flags);
}

void CommandLineParser::addValue(const QString &key, const QString &value)
{
    // QMultiHash::values() lists the newest first; values() reverses that.
    m_values.insert(key, value);
}

void CommandLineParser::parse(const QStringList &arguments)
{
    m_arguments = arguments;
    m_values.clear();
    m_unknownOptions.clear();

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool isLong = argument.startsWith(QLatin1String("--"));
        if (isLong || (argument.startsWith(QLatin1Char('-')) && argument.length() == 2)) {
            const QString text = isLong && argument.length() > 2 ? argument.mid(2) : QString();
            const OptionInfo option = argument.length() == 2 ? findOption(argument.at(1), QString())
                                                             : findOption(QChar(), text);
            QString key;
            QString value(QLatin1String(""));
            if (!option.name.isNull()) {
                key = option.name;
                if (option.flags.testFlag(TakesValue) && i + 1 < arguments.size())
                    value = arguments.at(++i);
            } else {
                key = argument.length() == 2 ? QString(argument.at(1)) : text;
                m_unknownOptions.append(key);
            }
            addValue(key, value);
        } else if (argument.startsWith(QLatin1Char('-')) && argument.length() > 2) {
            for (int c = 1; c < argument.length(); ++c) {
                const OptionInfo option = findOption(argument.at(c), QString());
                if (!option.name.isNull())
                    addValue(option.name, QLatin1String(""));
                else
                    m_unknownOptions.append(QString(argument.at(c)));
            }
        } else if (argument == QLatin1String("-")) {
            continue;
        } else if (i > 0) {
            m_nonOptionArguments.append(argument);
        }
    }
}

CommandLineParser::OptionInfo CommandLineParser::findOption(QChar shortName,
                                                            const QString &name) const
{
    for (const OptionInfo &option : m_options) {
        if ((!option.shortName.isNull() && option.shortName == shortName)
            || (!name.isNull() && option.name == name))
            return option;
    }
    return OptionInfo();
}

bool CommandLineParser::isSet(const QString &name) const
{
    return m_values.contains(name);
}

QString CommandLineParser::value(const QString &name) const
{
    return m_values.value(name);
}

QStringList CommandLineParser::values(const QString &name) const
{
    QStringList result = m_values.values(name);
    std::reverse(result.begin(), result.end());
    return result;
}

QString CommandLineParser::applicationName() const
{
    const QStringList arguments
            = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return arguments.isEmpty() ? QStringLiteral("application-name") : arguments.first();
}

void CommandLineParser::printHelp(QTextStream &stream) const
{
    const bool showInternal = isSet(QStringLiteral("show-internal"));
    stream << "Usage: ";
    if (m_banners.isEmpty()) {
        stream << applicationName() << " [options]" << '\n';
    } else {
        for (const QString &banner : m_banners)
            stream << applicationName() << ' ' << banner << '\n';
    }
    stream << '\n';
    for (const OptionInfo &option : m_options) {
        if (option.flags.testFlag(Internal) && !showInternal)
            continue;
        stream << QString(commandLineHelpIndent, QLatin1Char(' ')) << option.spec;
        const int used = commandLineHelpIndent + option.spec.length();
        if (used >= commandLineHelpColumn)
            stream << '\n' << QString(commandLineHelpColumn, QLatin1Char(' '));
        else
            stream << QString(commandLineHelpColumn - used, QLatin1Char(' '));
        stream << option.description << '\n';
        stream.flush();
    }
    stream << '\n';
}

bool CommandLineParser::printHelpIfRequested(QTextStream &stream) const
{
    if (!isSet(QStringLiteral("help")))
        return false;
    printHelp(stream);
    return true;
}

CommandLineParser::OptionInfo CommandLineParser::suggestOption(const QString &name) const
{
    QStringList names = m_options.keys();
    std::stable_sort(names.begin(), names.end(), [&name](const QString &a, const QString &b) {
        return editDistanceLessThan(name, a, b);
    });
    if (names.isEmpty())
        return OptionInfo();
    return findOption(QChar(), names.first());
}
