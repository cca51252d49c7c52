/*
 * Wraps libsodium's Ed25519 detached signatures for package files: key generation, base64 key
 * decoding, signing and checking. Each entry point first makes sure sodium_init has run. Files are
 * read whole into memory and refused above MaxSignedPackageBytes. Failures come back as an empty
 * result with an error text, or as a non-empty message from VerifyFileSignature.
 */
#include "core/PackageSignature.h"

#include <QFile>

#include <sodium.h>

namespace core {

namespace {

bool SodiumReady()
{
    // A function-local static runs sodium_init once, on the first call from any thread; a negative
    // result makes every later call report failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray DecodeKey(const QString &base64, qsizetype size)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any non-base64 character aborts the decoding, and the length check tells the two key kinds
    // apart, so a secret key passed as a public key decodes empty.
    return decoded && decoded.decoded.size() == size ? decoded.decoded : QByteArray();
}

// The whole file, or empty with the reason in `error`.
QByteArray ReadWholeFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return {};
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > MaxSignedPackageBytes) {
        *error = QStringLiteral("%1 is larger than a package may be").arg(fileName);
        return {};
    }
    return file.readAll();
}

}   // namespace

SigningKeyPair NewSigningKeyPair()
{
    SigningKeyPair pair;
    // When libsodium cannot start, both keys stay empty.
    if (!SodiumReady())
        return pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray DecodePublicKey(const QString &base64) { return DecodeKey(base64, crypto_sign_PUBLICKEYBYTES); }

QByteArray DecodeSecretKey(const QString &base64) { return DecodeKey(base64, crypto_sign_SECRETKEYBYTES); }

QByteArray SignFile(const QString &fileName, const QByteArray &secretKey, QString *error)
{
    if (!SodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        *error = QStringLiteral("not a signing key");
        return {};
    }
    QString readError;
    const QByteArray content = ReadWholeFile(fileName, &readError);
    // An empty but readable file gives no error and is signed like any other content.
    if (!readError.isEmpty()) {
        *error = readError;
        return {};
    }
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(content.constData()), quint64(content.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

QString VerifyFileSignature(const QString &fileName, const QString &signatureFile, const QByteArray &publicKey)
{
    if (!SodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return QStringLiteral("no valid public key to check the signature with");
    QString error;
    const QByteArray signature = ReadWholeFile(signatureFile, &error);
    if (!error.isEmpty())
        return error;
    // The signature must be exactly crypto_sign_BYTES raw bytes, as SignFile returns them, so a
    // signature stored as text fails here.
    if (signature.size() != crypto_sign_BYTES)
        return QStringLiteral("%1 is not a signature").arg(signatureFile);
    const QByteArray content = ReadWholeFile(fileName, &error);
    if (!error.isEmpty())
        return error;
    const int verified = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                                     reinterpret_cast<const unsigned char *>(content.constData()),
                                                     quint64(content.size()),
                                                     reinterpret_cast<const unsigned char *>(publicKey.constData()));
    // crypto_sign_verify_detached returns 0 only for a signature over exactly these bytes by this
    // key.
    return verified == 0 ? QString() : QStringLiteral("the signature of %1 does not match").arg(fileName);
}

}   // namespace core
