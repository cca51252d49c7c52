#pragma once
// Detached Ed25519 signatures of release packages: the release signs the package with a private key kept
// outside the repository, and the client checks the signature against the public half before it runs
// anything from the package.
#include <QByteArray>
#include <QString>

namespace core {

struct SigningKeyPair {
    QByteArray publicKey;   // raw key bytes
    QByteArray secretKey;
};

SigningKeyPair NewSigningKeyPair();

// Key files and the built-in key hold base64 text. A key of the wrong length or not base64 decodes empty.
QByteArray DecodePublicKey(const QString &base64);
QByteArray DecodeSecretKey(const QString &base64);

// The packages a client accepts are at most this big: the signature covers the whole file in memory.
inline constexpr qint64 MaxSignedPackageBytes = qint64(1) << 30;

// The signature of the file's bytes (empty and an error text on failure).
QByteArray SignFile(const QString &fileName, const QByteArray &secretKey, QString *error);
// "" when `signatureFile` holds a valid signature of `fileName` by the key; else why not.
QString VerifyFileSignature(const QString &fileName, const QString &signatureFile, const QByteArray &publicKey);

}   // namespace core
