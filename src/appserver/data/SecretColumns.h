#pragma once
// Columns whose values never leave the server and never decide an answer: password hashes, login-token
// hashes and the deletion backup's row copies (older backups may hold a password hash). A client can
// neither read them nor name them in a condition, group-by list or field list, and the deletion backup
// does not copy them.
#include <QSet>
#include <QString>
#include <QStringList>

namespace appserver {

bool isSecretColumn(const QString &column);
// The columns without the secret ones.
QStringList withoutSecretColumns(const QStringList &columns);
// Lower-case names, for filters that compare so.
QSet<QString> secretColumnNames();

} // namespace appserver
