/*
 * Builds the OpenSSL contexts for both ends of a connection and turns OpenSSL's error queue into
 * text for TransportError messages. Both factories go through newContext for the shared protocol
 * floor and write modes, then load either a certificate and key or the trusted authorities. The
 * TlsContext destructor frees the SSL_CTX.
 */
#include "Tls.h"

#include "Errors.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace rpc {

QString tlsErrorText()
{
    // ERR_get_error takes the oldest queued error, and the clear then drops any others, so a later
    // failure on this thread does not report a stale one.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("TLS failure");
    // ERR_error_string_n truncates the text to fit these 256 bytes, terminator included.
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

namespace {

SSL_CTX *newContext(const SSL_METHOD *method)
{
    SSL_CTX *ctx = SSL_CTX_new(method);
    if (!ctx)
        throw TransportError(QStringLiteral("cannot set up TLS: %1").arg(tlsErrorText()));
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Writes may be retried with a buffer at another address (the answer is one QByteArray, but retries
    // after a partial write continue from an offset).
    SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
    return ctx;
}

} // namespace

std::shared_ptr<const TlsContext> TlsContext::forServer(const QString &certificateFile, const QString &keyFile)
{
    SSL_CTX *ctx = newContext(TLS_server_method());
    // Wrapped before any file is loaded, so a throw below still frees ctx through the destructor.
    std::shared_ptr<const TlsContext> context(new TlsContext(ctx, true));
    if (SSL_CTX_use_certificate_chain_file(ctx, certificateFile.toLocal8Bit().constData()) != 1)
        throw TransportError(QStringLiteral("cannot use the certificate %1: %2").arg(certificateFile, tlsErrorText()));
    if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1)
        throw TransportError(QStringLiteral("cannot use the key %1: %2").arg(keyFile, tlsErrorText()));
    if (SSL_CTX_check_private_key(ctx) != 1)
        throw TransportError(QStringLiteral("the key %1 does not belong to the certificate %2").arg(keyFile, certificateFile));
    return context;
}

std::shared_ptr<const TlsContext> TlsContext::forClient(const QString &caFile)
{
    SSL_CTX *ctx = newContext(TLS_client_method());
    std::shared_ptr<const TlsContext> context(new TlsContext(ctx, false));
    // With a null callback, a server certificate that fails verification aborts the handshake.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    const int loaded = caFile.isEmpty() ? SSL_CTX_set_default_verify_paths(ctx)
                                        : SSL_CTX_load_verify_locations(ctx, caFile.toLocal8Bit().constData(), nullptr);
    if (loaded != 1)
        throw TransportError(QStringLiteral("cannot load the certificate authorities %1: %2")
                                 .arg(caFile.isEmpty() ? QStringLiteral("of the system") : caFile, tlsErrorText()));
    return context;
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_ctx);
}

} // namespace rpc
