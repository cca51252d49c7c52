/*
 * Stores remembered-login tokens in a ServerLoginToken table of one account-set store, keeping
 * only SHA-256 digests of the token and of the subject's password hash. issue creates the table on
 * demand, then deletes expired rows and inserts the new one in one transaction. verify looks up
 * the token's digest and accepts it only for the same subject, an unchanged password hash and a
 * time not yet expired. Changing a password therefore invalidates its tokens without deleting any
 * rows.
 */
#include "LoginTokens.h"

#include "security/Secrets.h"

#include "appserver/tsql/Writer.h"

#include <QDateTime>

namespace appserver {

namespace {

const QString Table = QStringLiteral("ServerLoginToken");
constexpr int TokenBytes = 32;

QString q(const char *identifier) { return tsql::quoteIdentifier(QLatin1String(identifier)); }

QString digest(const QString &text) { return QString::fromLatin1(security::sha256(text.toUtf8()).toHex()); }

qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

} // namespace

bool LoginTokens::looksLikeToken(const QString &text)
{
    // A cheap check of the shape, so callers skip the database for ordinary passwords.
    return text.startsWith(Prefix) && text.size() > Prefix.size() + 40;
}

void LoginTokens::ensureTable()
{
    const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 varchar(64) NOT NULL PRIMARY KEY, %3 bigint NOT NULL, "
                                          "%4 varchar(64) NOT NULL, %5 bigint NOT NULL)")
                               .arg(tsql::quoteIdentifier(Table), q("TokenHash"), q("SubjectNo"), q("PasswordStamp"), q("ExpireTime"));
    // CREATE TABLE IF NOT EXISTS can still fail when two callers race. The error is ignored only
    // if the table now has columns.
    try {
        m_store.execute(create);
    } catch (const store::StoreError &) {
        // Two first uses at once: one of them created it.
        if (m_store.tableColumns(Table).isEmpty())
            throw;
    }
}

QString LoginTokens::issue(qint64 subject, const QString &passwordHash)
{
    ensureTable();
    const QString token = Prefix + QString::fromLatin1(security::randomUrlSafe(TokenBytes));
    // Expiry in seconds since the epoch, LifetimeDays days from now.
    const qint64 expires = now() + qint64(LifetimeDays) * 24 * 60 * 60;
    m_store.transaction([&] {
        m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2 < %3").arg(tsql::quoteIdentifier(Table), q("ExpireTime"), m_store.placeholder(1)),
                        {core::Value(now())});
        m_store.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (%6, %7, %8, %9)")
                            .arg(tsql::quoteIdentifier(Table), q("TokenHash"), q("SubjectNo"), q("PasswordStamp"), q("ExpireTime"),
                                 m_store.placeholder(1), m_store.placeholder(2), m_store.placeholder(3), m_store.placeholder(4)),
                        {core::Value(digest(token)), core::Value(subject), core::Value(digest(passwordHash)), core::Value(expires)});
    });
    return token;
}

bool LoginTokens::verify(const QString &token, qint64 subject, const QString &passwordHash)
{
    // An empty password hash never matches, so a subject without a hash cannot be opened by a
    // token.
    if (!looksLikeToken(token) || passwordHash.isEmpty())
        return false;
    ensureTable();
    const store::QueryRows rows = m_store.select(
        QStringLiteral("SELECT %2, %3, %4 FROM %1 WHERE %5 = %6")
            .arg(tsql::quoteIdentifier(Table), q("SubjectNo"), q("PasswordStamp"), q("ExpireTime"), q("TokenHash"), m_store.placeholder(1)),
        {core::Value(digest(token))});
    if (rows.rows.empty())
        return false;
    const auto &row = rows.rows.front();
    // Columns come in select order: subject, password stamp, expiry. The token is accepted until
    // the end of its expiry second.
    return row[0].toInt64() == subject && row[1].toString() == digest(passwordHash) && row[2].toInt64() >= now();
}

} // namespace appserver
