#pragma once

#include <QByteArray>
#include <QString>

// Proof that the program answering on the local port is this user's running
// instance: the first instance keeps a secret of this run in the user's
// private runtime folder, and answers a random challenge (from a second start
// or the Word plug-in bridge) with an HMAC of it, which only a process that
// can read that folder can give.
class InstanceChallenge
{
public:
    // "XDG_RUNTIME_DIR" when it is the user's own and private, else a private
    // folder of the user's own in the temporary folder, else fallbackFolder
    // (made private); empty when none can be had safely.
    static QString runtimeFolder(const QString &fallbackFolder);
    // The secret's file in a runtime folder; empty for an empty folder.
    static QString secretFilePath(const QString &runtimeFolder);
    // The secret kept in the file; empty when it is missing or belongs to
    // another user.
    static QByteArray readSecretFile(const QString &path);
    // A lock or secret file made by someone else is not ours to trust.
    static bool isAbsentOrOwnFile(const QString &path);

    // The running instance's secret; empty until the instance holds its lock.
    static void setSecret(const QByteArray &secret);
    static QByteArray secret();

    // A new random secret or challenge, as hexadecimal text.
    static QByteArray createRandom();
    // The answer to a challenge under a secret (hexadecimal HMAC-SHA256).
    static QByteArray proof(const QByteArray &secret, const QByteArray &challenge);
    // Compares in time independent of where the texts differ.
    static bool proofMatches(const QByteArray &expected, const QByteArray &given);
};
