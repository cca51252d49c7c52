// Rules of the shell that need no server: form names, the stored password form, the data folder choice.
#include "shell/ClientGlobals.h"
#include "shell/FormRegistry.h"
#include "shell/PasswordScramble.h"
#include "shell/SelectUserDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ShellRules, NewModuleFormNames)
{
    const QString code = QStringLiteral("frmGoods");
    EXPECT_EQ(shell::NewModuleFormName(code, {}), code);
    EXPECT_EQ(shell::NewModuleFormName(code, {QStringLiteral("frmGoodsEdit")}), code);
    // Once the bare code is taken, the suffix numbering starts at 2.
    EXPECT_EQ(shell::NewModuleFormName(code, {code}), QStringLiteral("frmGoods_2"));
    // The next number follows the highest numeric suffix (7 gives 8), and "frmGoods_x" is ignored
    // because its suffix is not a number.
    EXPECT_EQ(shell::NewModuleFormName(code, {code, QStringLiteral("frmGoods_7"), QStringLiteral("frmGoods_x")}),
              QStringLiteral("frmGoods_8"));
    // A taken suffixed name alone is enough to stop the bare code from being reused, even though
    // the bare name itself is free.
    EXPECT_EQ(shell::NewModuleFormName(code, {QStringLiteral("frmGoods_3")}), QStringLiteral("frmGoods_4"));
}

TEST(ShellRules, ScrambledPasswordsRoundTripAndStopAtABadGroup)
{
    for (const QString &text : {QString(), QStringLiteral("abc"), QStringLiteral("P@ss word 1"), QString(QChar(273))}) {
        const QString stored = shell::ScramblePassword(text);
        // Each character takes four stored characters, so an empty password stores as empty;
        // QChar(273) checks a character beyond Latin-1.
        EXPECT_EQ(stored.size(), text.size() * 4);
        EXPECT_EQ(shell::UnscramblePassword(stored), text);
    }
    EXPECT_TRUE(shell::ScramblePassword(QStringLiteral("密码")).isEmpty());   // outside the stored form
    // "0061" is 'a' with r = 0; "1" + "0C4" is 'b' (98 * 2); then a group that is not hexadecimal.
    EXPECT_EQ(shell::UnscramblePassword(QStringLiteral("006110C4zz12")), QStringLiteral("ab"));
}

TEST(ShellRules, AccountSetEntryChecks)
{
    EXPECT_EQ(shell::CheckUserDatabaseEntry(QString(), QStringLiteral("x")), QStringLiteral("【账套】不能为空。"));
    EXPECT_EQ(shell::CheckUserDatabaseEntry(QStringLiteral("abc"), QString()), QStringLiteral("【密码】不能为空。"));
    // A name ending in "_test" passes with an empty password, while other names need one; the
    // empty name is reported first.
    EXPECT_EQ(shell::CheckUserDatabaseEntry(QStringLiteral("demo_test"), QString()), QString());
    EXPECT_EQ(shell::CheckUserDatabaseEntry(QStringLiteral("abc"), QStringLiteral("x")), QString());
}

TEST(ShellRules, NewAccountSetNames)
{
    const QString hint = QStringLiteral("账套");
    EXPECT_EQ(shell::CheckNewUserDatabaseName(QStringLiteral("abc12"), hint), QString());
    // Each rule gives its own message: the name must start with a letter, use letters and digits
    // only, and stay within a length limit that nine characters exceed.
    EXPECT_TRUE(shell::CheckNewUserDatabaseName(QStringLiteral("1abc"), hint).endsWith(QStringLiteral("要以字母开头。")));
    EXPECT_TRUE(shell::CheckNewUserDatabaseName(QStringLiteral("_abc"), hint).endsWith(QStringLiteral("只允许字母和数字。")));
    EXPECT_TRUE(shell::CheckNewUserDatabaseName(QStringLiteral("abcdefghi"), hint).contains(QStringLiteral("长度不能大于")));
}

TEST(ShellRules, DataFolderFallsBackToTheUserFolder)
{
    QTemporaryDir program, user;
    // A writable program folder wins: its SoftwareData subfolder is returned with a trailing
    // slash.
    EXPECT_EQ(shell::ChooseSoftwareDataPath(program.path(), user.path()),
              QDir(program.path()).filePath(QStringLiteral("SoftwareData")) + QLatin1Char('/'));
    // A program folder that cannot be written (here: a file stands where the folder would be).
    QTemporaryDir blocked;
    QFile blocker(QDir(blocked.path()).filePath(QStringLiteral("SoftwareData")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(shell::ChooseSoftwareDataPath(blocked.path(), user.path()),
              QDir(user.path()).filePath(QStringLiteral("SoftwareData")) + QLatin1Char('/'));
}
