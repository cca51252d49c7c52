// yanchuan-tool sign: the release's signing key pair and the detached signature of an upgrade package.
#include "Command.h"

#include "core/PackageSignature.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Writes the text to a new file readable by its owner only; an existing key is never overwritten.
QString WriteKeyFile(const QString &fileName, const QByteArray &key, QFileDevice::Permissions permissions)
{
    // The existence check gives a clear message for an existing file. NewOnly also refuses a file
    // that appears between the check and the open.
    if (QFile::exists(fileName))
        return QStringLiteral("\"%1\" exists already").arg(fileName);
    QFile file(fileName);
    // Permissions are set right after the file is created and before the key is written. The key
    // is stored as one Base64 line ending in a newline.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly) || !file.setPermissions(permissions) ||
        file.write(key.toBase64() + '\n') < 0 || !file.flush())
        return QStringLiteral("cannot write \"%1\": %2").arg(fileName, file.errorString());
    return {};
}

int newKey(const QString &secretFile)
{
    // An empty secret key means the pair could not be made, and nothing is written.
    const core::SigningKeyPair pair = core::NewSigningKeyPair();
    if (pair.secretKey.isEmpty())
        return cli::fail(QStringLiteral("cannot make a key pair"));
    // The secret key is written first, readable and writable by its owner only. If writing the
    // public key then fails, the secret file stays on disk.
    if (const QString error =
            WriteKeyFile(secretFile, pair.secretKey, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        !error.isEmpty())
        return cli::fail(error);
    // The public key is written next to the secret one, with ".pub" appended to its name, and is
    // also readable by group and others.
    const QString publicFile = secretFile + QStringLiteral(".pub");
    if (const QString error = WriteKeyFile(publicFile, pair.publicKey,
                                           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther);
        !error.isEmpty())
        return cli::fail(error);
    // The public key is also printed in Base64 so it can be copied without opening the file.
    cli::out() << "public key (" << publicFile << "): " << QString::fromLatin1(pair.publicKey.toBase64()) << Qt::endl;
    return 0;
}

int signPackage(const QString &secretFile, const QString &package)
{
    QFile keyFile(secretFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("cannot read \"%1\": %2").arg(secretFile, keyFile.errorString()));
    // The whole file is decoded as one text; if the decoded key is empty, the file is rejected.
    const QByteArray secretKey = core::DecodeSecretKey(QString::fromLatin1(keyFile.readAll()));
    if (secretKey.isEmpty())
        return cli::fail(QStringLiteral("\"%1\" is not a signing key").arg(secretFile));
    QString error;
    // SignFile reports its own error text; an empty signature is the failure signal.
    const QByteArray signature = core::SignFile(package, secretKey, &error);
    if (signature.isEmpty())
        return cli::fail(error);
    // The signature goes next to the package with ".sig" appended. QSaveFile replaces any existing
    // signature only when the write fully succeeds.
    const QString signatureFile = package + QStringLiteral(".sig");
    QSaveFile out(signatureFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() || !out.commit())
        return cli::fail(QStringLiteral("cannot write \"%1\": %2").arg(signatureFile, out.errorString()));
    cli::out() << signatureFile << Qt::endl;
    return 0;
}

int signCommand(const QStringList &args)
{
    // The form is chosen by the exact argument count and first flag; anything else prints the
    // usage.
    if (args.size() == 2 && args.at(0) == QLatin1String("--new-key"))
        return newKey(args.at(1));
    if (args.size() == 3 && args.at(0) == QLatin1String("--key"))
        return signPackage(args.at(1), args.at(2));
    return cli::fail(QStringLiteral("usage: sign --new-key FILE | sign --key FILE PACKAGE"));
}

const cli::CommandRegistration signRegistration(
    {"sign",
     "  sign --new-key FILE         makes a signing key pair: FILE (private, keep it out of the repository)\n"
     "                              and FILE.pub (the public key the client checks packages against)\n"
     "  sign --key FILE PACKAGE     writes PACKAGE.sig, the detached signature of PACKAGE",
     signCommand});

}   // namespace
