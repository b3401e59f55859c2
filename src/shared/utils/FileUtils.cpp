/*
 * Loads a whole text file into a string, turning Windows line ends into "\n".
 */
#include "FileUtils.h"

#include <QFile>
#include <QTextStream>

QString FileUtils::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
}
