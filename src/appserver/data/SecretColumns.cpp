/*
 * Keeps one lower-case set of secret column names, built on the first call. isSecretColumn
 * lower-cases its argument before looking it up, so any casing matches. withoutSecretColumns
 * filters a list through it, keeping order and spelling.
 */
#include "SecretColumns.h"

#include "schema/AccountSetSchema.h"

namespace appserver {

QSet<QString> secretColumnNames()
{
    // Employee.Password; ServerLoginToken's TokenHash and PasswordStamp; UserDatabase.PasswordHash (system
    // store); ServerDeletedBackup.RowJson.
    static const QSet<QString> names{schema::EmployeeTablePlan::PasswordField.toLower(), QStringLiteral("passwordhash"),
                                     QStringLiteral("tokenhash"), QStringLiteral("passwordstamp"), QStringLiteral("rowjson")};
    return names;
}

bool isSecretColumn(const QString &column)
{
    return secretColumnNames().contains(column.toLower());
}

QStringList withoutSecretColumns(const QStringList &columns)
{
    QStringList kept;
    for (const QString &c : columns)
        if (!isSecretColumn(c))
            kept << c;
    return kept;
}

} // namespace appserver
