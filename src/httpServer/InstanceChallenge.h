#pragma once

#include <QByteArray>

// Proof that the program answering on the local port is this user's running
// instance: the first instance keeps a secret of this run in the user's
// private runtime folder, and answers a second start's random challenge with
// an HMAC of it, which only a process that can read that folder can give.
class InstanceChallenge
{
public:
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
