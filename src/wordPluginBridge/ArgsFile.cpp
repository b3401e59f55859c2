#include "wordPluginBridge/ArgsFile.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>

#include <cstdio>

const QChar argsFileSeparator(0x0001);

QTextCodec *argsFileCodec()
{
    QTextCodec *codec = QTextCodec::codecForName("UTF-16LE");
    if (!codec)
        qWarning() << "Unable to load args file codec";
    return codec;
}

QStringList readArgsFile(const QString &path, bool *ok)
{
    *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Unable to open args file" << path;
        return QStringList();
    }
    QByteArray bytes = file.readAll();
    QTextCodec *codec = argsFileCodec();
    if (!codec)
        return QStringList();
    // Whole code units only; a leading byte-order mark is not part of the
    // text, and the codec is told so it keeps any further U+FEFF.
    if (bytes.size() % 2 != 0)
        bytes.chop(1);
    if (bytes.startsWith("\xff\xfe"))
        bytes.remove(0, 2);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    *ok = true;
    return text.split(argsFileSeparator, Qt::KeepEmptyParts);
}

int writeFile(const QString &path, const QString &text, bool *ok)
{
    *ok = false;
    const QString tempPath = path + QLatin1String(".temp");
    QFile file(tempPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Unable to write args file" << path;
        return -1;
    }
    QTextCodec *codec = argsFileCodec();
    if (!codec)
        return -1;
    // The plug-in reads the bytes as they are: no byte-order mark.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qWarning() << "Unable to write args file" << path;
        return -1;
    }
    file.close();
    // rename(2) replaces the target in one step, so a reader never finds it
    // missing; QFile::rename would remove the target first.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData())
        != 0) {
        qWarning() << "Unable to write args file" << path;
        return -1;
    }
    *ok = true;
    return bytes.size();
}

int writeArgsFile(const QString &path, const QStringList &texts, bool *ok)
{
    return writeFile(path, texts.join(argsFileSeparator), ok);
}
