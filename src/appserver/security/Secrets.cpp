/*
 * Wraps libsodium for argon2id password hashing and verification, random tokens, codes and
 * passwords, and SHA-256 digests. initialise() must succeed before any other function is called.
 */
#include "Secrets.h"

#include <sodium.h>
#include <stdexcept>

namespace appserver::security {

void initialise()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

QString hashPassword(const QString &password, HashCost cost)
{
    const QByteArray utf8 = password.toUtf8();
    // Both limits switch together: Minimum uses libsodium's lowest operation and memory limits,
    // Interactive its interactive ones. The result is an argon2id string that carries its own salt
    // and parameters.
    const bool minimum = cost == HashCost::Minimum;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()),
                              minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The output is NUL-terminated ASCII, so fromLatin1 stops at the terminator.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    // crypto_pwhash_str_verify reads a NUL-terminated hash shorter than crypto_pwhash_STRBYTES, so
    // an empty or overlong hash is refused before it is read.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

QByteArray newSessionToken()
{
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    return QByteArray(reinterpret_cast<const char *>(raw), sizeof raw).toHex();
}

QByteArray randomUrlSafe(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

qint64 newAccountSetCode()
{
    for (;;) {
        quint64 v;
        randombytes_buf(&v, sizeof v);
        // Clearing the top bit keeps the value non-negative as a qint64, and a zero draw is
        // repeated, so the result is always in 1 .. 2^63-1.
        v &= 0x7fffffffffffffffULL;
        if (v != 0)
            return qint64(v);
    }
}

QByteArray sha256(const QByteArray &bytes)
{
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()));
    return QByteArray(reinterpret_cast<const char *>(out), sizeof out);
}

QString randomPassword(int length)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}

} // namespace appserver::security
