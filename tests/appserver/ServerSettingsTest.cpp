#include "appserver/ServerSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Operators write server.ini by hand: an argon2id hash has commas and must read back whole, quoted or not.
TEST(ServerSettings, HashesWithCommasReadBackWholeQuotedOrNot)
{
    const QString hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
    for (const QString &written : {hash, QLatin1Char('"') + hash + QLatin1Char('"')}) {
        QTemporaryDir dir;
        appserver::ServerSettings settings;
        settings.dataDir = dir.path();
        QFile file(settings.settingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Server]\nAdminPasswordHash=" + written + "\n").toUtf8());
        file.close();
        ASSERT_EQ(settings.loadSettingsFile(), QString());
        EXPECT_EQ(settings.adminPasswordHash, hash) << written.toStdString();
    }
}
