// What an ordinary employee, or many clients at once, must not be able to do to the data: read a secret
// through a condition, change a system record through a delta, lose another's update, collide on keys, hold
// the database with a costly expression; and the plain reads, limits and refusals that go with it. Every
// case runs on every backend.
#include "BaseDataFixture.h"
#include "ServerSession.h"

#include "store/StatementLimits.h"

#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <thread>

using rpc::WireValue;

namespace {

// The OperationNo values that grant() writes into EmployeeModuleOperationRight.
constexpr int AddOperation = 1, EditOperation = 2, DeleteOperation = 3;   // OperationNo of the system table Operation

// Derives from BaseData, so it shares that fixture's server, administrator client, account set and
// save helpers. Each case runs once per backend.
class DataHardening : public BaseData {
protected:
    // A new ordinary employee (no system flag) who may log in with "clerk-pw".
    qint64 addClerk(const QString &employeeCode)
    {
        // Code and name both take employeeCode, and every clerk gets the same password. The key
        // returned is the new EmployeeNo.
        core::DataSet record;
        for (const char *name : {"EmployeeCode", "EmployeeName", "Password"})
            record.addField(QString::fromLatin1(name), core::FieldKind::WideMemo);
        record.addField(QStringLiteral("CanLoginSystem"), core::FieldKind::LargeInt);
        record.createDataSet();
        record.appendRowUnlogged({employeeCode, employeeCode, QStringLiteral("clerk-pw"), qint64(1)});
        const Saved saved = saveRecord(employee, {}, record);
        // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function
        // returning void.
        EXPECT_EQ(saved.hint, 0);
        return saved.key.toLongLong();
    }

    // The module right and the operation rights of an employee.
    void grant(qint64 employeeNo, int moduleNo, std::initializer_list<int> operations)
    {
        // Turns each %i in the text into the store's placeholder for position i and binds params
        // to it. The values therefore go as parameters, not as text.
        auto run = [&](const QString &sql, std::vector<core::Value> params) {
            QString text = sql;
            // Replacing from the highest number down keeps %1 from matching the start of %10 and
            // above.
            for (int i = int(params.size()); i >= 1; --i)
                text.replace(QStringLiteral("%%1").arg(i), accountSet->placeholder(i));
            accountSet->execute(text, params);
        };
        // Writes the module right first, then one row per listed operation, each with EnabledFlag
        // 1.
        run(QStringLiteral(R"(INSERT INTO "EmployeeModuleRight" ("EmployeeNo", "ModuleNo", "EnabledFlag") VALUES (%1, %2, 1))"),
            {employeeNo, qint64(moduleNo)});
        for (int operation : operations)
            run(QStringLiteral(R"(INSERT INTO "EmployeeModuleOperationRight" ("EmployeeNo", "ModuleNo", "OperationNo", "EnabledFlag") VALUES (%1, %2, %3, 1))"),
                {employeeNo, qint64(moduleNo), qint64(operation)});
    }

    // A new connection with the account set open and the employee logged in.
    std::unique_ptr<rpc::Client> loggedIn(qint64 employeeNo, const QString &password)
    {
        // Each call opens its own connection, checks the account-set code and logs in. A failure
        // is recorded, but the client is returned anyway.
        auto c = std::make_unique<rpc::Client>(server->client());
        EXPECT_EQ(TestServer::checkAccountSet(*c, QStringLiteral("shop"), QStringLiteral("pw")), code);
        EXPECT_EQ(login(*c, int(employeeNo), password), QString());
        return c;
    }

    // InterfaceGetModuleSqlFieldData on a client: the rows, or the refusal as "class: message".
    QString read(rpc::Client &c, int moduleNo, const QString &condition, const QString &groupBy = {}, const QString &fields = {},
                 std::unique_ptr<core::DataSet> *rows = nullptr)
    {
        // Answers an empty string on success. rows is filled only when the caller asks for it, by
        // unpacking the result.
        try {
            const rpc::CallResult r = c.call(QStringLiteral("InterfaceGetModuleSqlFieldData"),
                                             {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::int32(1), WireValue::string(condition),
                                              WireValue::string(groupBy), WireValue::string(fields)});
            if (rows)
                *rows = ServerSession::unpack(r.result);
            return {};
        } catch (const rpc::RemoteError &e) {
            // The refusal text starts with the error class, which the tests match with startsWith.
            return e.errorClass() + QStringLiteral(": ") + e.message();
        }
    }

    // Sends only the record's delta packet, with the same arguments used for ServerApplyUpdates
    // elsewhere, and returns the hint.
    int applyDelta(rpc::Client &c, int moduleNo, const core::DataSet &rows)
    {
        return c.call(QStringLiteral("ServerApplyUpdates"),
                      {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::int32(1), WireValue::packet(core::wrapPacket(rows.deltaPacket()))})
            .result.toInt32();
    }

    // On true, the cursor rests on the matching row, so a following edit() or remove() acts on it.
    // On false the cursor sits at eof.
    static bool locate(core::DataSet &rows, const char *keyField, const QString &key)
    {
        for (rows.first(); !rows.eof(); rows.next())
            if (rows.fieldByName(QString::fromLatin1(keyField)).value().toString() == key)
                return true;
        return false;
    }

    // The goods record as the edit form loads it, changed and saved on the given client.
    Saved saveOn(rpc::Client &c, const core::DataSet &record, const QString &key)
    {
        // Sends the whole record as a packet together with the key. An empty key makes it a new
        // record.
        const rpc::CallResult r = c.call(QStringLiteral("SaveBaseData"),
                                         {WireValue::int64(code), WireValue::int32(goods), WireValue::packet(core::wrapPacket(record.toPacket())),
                                          WireValue::string(key), WireValue::string({}), WireValue::int32(1)});
        // Out-parameters 3 and 4 fill the two fields of Saved that follow the hint, in that order.
        return {r.result.toInt32(), r.params[3].toString(), r.params[4].toString()};
    }
    // Reads through the administrator's connection, with the key in the condition, and returns the
    // row as loaded.
    std::unique_ptr<core::DataSet> goodsRecord(const QString &key)
    {
        std::unique_ptr<core::DataSet> rows;
        EXPECT_EQ(read(*client, goods, QStringLiteral("a.GoodsNo = %1").arg(key), {}, {}, &rows), QString());
        return rows;
    }
    // GoodsNo defaults to a null Value, which leaves the key to the server. Code and name take the
    // same text.
    static std::unique_ptr<core::DataSet> newGoods(const QString &goodsCode, const core::Value &goodsNo = {})
    {
        auto record = std::make_unique<core::DataSet>();
        record->addField(QStringLiteral("GoodsNo"), core::FieldKind::LargeInt);
        record->addField(QStringLiteral("GoodsCode"), core::FieldKind::WideMemo);
        record->addField(QStringLiteral("GoodsName"), core::FieldKind::WideMemo);
        record->createDataSet();
        record->appendRowUnlogged({goodsNo, goodsCode, goodsCode});
        return record;
    }

    // Runs body(i, client) on n threads at once, each with its own logged-in connection.
    void concurrently(int n, const std::function<void(int, rpc::Client &)> &body)
    {
        // All connections are opened and logged in as employee 1 before any thread starts. Only
        // the body's calls overlap.
        std::vector<std::unique_ptr<rpc::Client>> clients;
        for (int i = 0; i < n; ++i)
            clients.push_back(loggedIn(1, QStringLiteral("emp-pw")));
        // Each thread counts itself in and spins until all n have started. The calls therefore
        // begin together rather than in thread start order.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < n)
                    std::this_thread::yield();
                body(i, *clients[size_t(i)]);
            });
        for (std::thread &t : threads)
            t.join();
    }

    // Picks out the PostgreSQL backend, whose account sets are not kept as files in the data
    // directory.
    bool postgres() const { return accountSet->dialect() == tsql::Dialect::PostgreSQL; }
};

} // namespace

TEST_P(DataHardening, SecretColumnsCannotBeNamedInConditionsListsOrTheDeletionBackup)
{
    const qint64 clerk = addClerk(QStringLiteral("E-1"));
    auto clerkClient = loggedIn(clerk, QStringLiteral("clerk-pw"));
    // The probe that rebuilt a hash one character at a time: refused, for the clerk and the administrator alike.
    for (rpc::Client *c : {clerkClient.get(), client.get()}) {
        // Each condition names Password in another form: inside Substring, with the alias a, or in
        // upper case under Len. All must come back as EBadRequest.
        for (const QString &condition : {QStringLiteral("EmployeeNo=1 and Substring(Password,1,9)='$argon2id'"),
                                         QStringLiteral("a.Password is not null"), QStringLiteral("Len(a.PASSWORD) > 0")})
            EXPECT_TRUE(read(*c, employee, condition).startsWith(QStringLiteral("EBadRequest"))) << condition.toStdString();
        // The column is refused as a group-by too, and inside a field list.
        EXPECT_TRUE(read(*c, employee, {}, QStringLiteral("Password")).startsWith(QStringLiteral("EBadRequest")));
        EXPECT_TRUE(read(*c, employee, {}, {}, QStringLiteral("EmployeeNo,Password")).startsWith(QStringLiteral("EBadRequest")));
    }
    std::unique_ptr<core::DataSet> rows;
    // Without naming that column, the clerk may read employee 1, but the row comes back with no
    // Password field.
    ASSERT_EQ(read(*clerkClient, employee, QStringLiteral("EmployeeNo=1"), {}, {}, &rows), QString());
    EXPECT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->findField(QStringLiteral("Password")), nullptr);

    // The deletion backup keeps the row without its password hash.
    const rpc::CallResult removed = client->call(QStringLiteral("DeleteBaseData"), {WireValue::int64(code), WireValue::int32(employee),
                                                                                    WireValue::string(QString::number(clerk)), WireValue::int32(1)});
    ASSERT_EQ(removed.result.toInt32(), 0);
    // Deleting the clerk writes a backup row. Its RowJson holds the code E-1 but neither the
    // column name nor any hash text.
    const QString backup = cell(QStringLiteral(R"(SELECT "RowJson" FROM "ServerDeletedBackup" WHERE "TableName" = 'Employee')"));
    EXPECT_TRUE(backup.contains(QStringLiteral("E-1"))) << backup.toStdString();
    EXPECT_FALSE(backup.contains(QStringLiteral("Password"), Qt::CaseInsensitive)) << backup.toStdString();
    EXPECT_FALSE(backup.contains(QStringLiteral("argon2"))) << backup.toStdString();
}

TEST_P(DataHardening, ADeltaFollowsTheSystemRecordRule)
{
    const qint64 clerk = addClerk(QStringLiteral("E-2"));
    // The clerk gets the add, edit and delete rights on the employee module. The refusals below
    // therefore come from the system-record rule, not from missing rights.
    grant(clerk, employee, {AddOperation, EditOperation, DeleteOperation});
    auto clerkClient = loggedIn(clerk, QStringLiteral("clerk-pw"));
    const int refused = hintNo("SaveHint_SystemDataCanNotBeEdited");

    std::unique_ptr<core::DataSet> rows;
    ASSERT_EQ(read(*clerkClient, employee, {}, {}, {}, &rows), QString());
    // The clerk's full read includes employee 1, and locate leaves the cursor there for the edit.
    ASSERT_TRUE(locate(*rows, "EmployeeNo", QStringLiteral("1")));
    rows->edit();
    rows->fieldByName(QStringLiteral("StopFlag")).setValue(qint64(1));
    rows->post();
    // Refused with the hint, and StopFlag keeps its 0.
    EXPECT_EQ(applyDelta(*clerkClient, employee, *rows), refused);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT coalesce("StopFlag", 0) FROM "Employee" WHERE "EmployeeNo" = 1)")), QStringLiteral("0"));

    // Read afresh, so that this delta carries only the removal.
    ASSERT_EQ(read(*clerkClient, employee, {}, {}, {}, &rows), QString());
    ASSERT_TRUE(locate(*rows, "EmployeeNo", QStringLiteral("1")));
    rows->remove();
    EXPECT_EQ(applyDelta(*clerkClient, employee, *rows), refused);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Employee" WHERE "EmployeeNo" = 1)")), QStringLiteral("1"));

    // The administrator, a system employee, still edits his own record through a delta.
    ASSERT_EQ(read(*client, employee, QStringLiteral("EmployeeNo=1"), {}, {}, &rows), QString());
    rows->first();
    rows->edit();
    rows->fieldByName(QStringLiteral("EmployeeName")).setValue(QStringLiteral("管理员"));
    rows->post();
    // The administrator's change to his own record is accepted.
    EXPECT_EQ(applyDelta(*client, employee, *rows), 0);
}

TEST_P(DataHardening, OfTwoSavesFromOneLoadedVersionOnlyTheFirstLands)
{
    const QString key = save(goods, {}, set({{"GoodsCode", "G-1"}, {"GoodsName", "一"}})).key;
    const int edited = hintNo("SaveHint_EditByOthers");
    // Loaded, saved and loaded again within the same second: the stamp still tells the versions apart.
    auto first = goodsRecord(key);
    auto second = goodsRecord(key);
    for (core::DataSet *r : {first.get(), second.get()}) {
        r->first();
        r->edit();
    }
    first->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("甲"));
    second->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("乙"));
    first->post();
    second->post();
    // The first save changes the stored version. The second, from the same load, is refused, and 甲
    // stays.
    EXPECT_EQ(saveOn(*client, *first, key).hint, 0);
    EXPECT_EQ(saveOn(*client, *second, key).hint, edited);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsName" FROM "Goods" WHERE "GoodsNo" = %1)").arg(key)), QStringLiteral("甲"));

    // The same through deltas.
    auto a = goodsRecord(key);
    auto b = goodsRecord(key);
    for (const auto &[rows, name] : {std::pair<core::DataSet *, const char *>{a.get(), "丙"}, {b.get(), "丁"}}) {
        rows->first();
        rows->edit();
        rows->fieldByName(QStringLiteral("GoodsName")).setValue(QString::fromUtf8(name));
        rows->post();
    }
    EXPECT_EQ(applyDelta(*client, goods, *a), 0);
    EXPECT_EQ(applyDelta(*client, goods, *b), edited);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsName" FROM "Goods" WHERE "GoodsNo" = %1)").arg(key)), QStringLiteral("丙"));
}

TEST_P(DataHardening, FortyConcurrentUpdatesFromOneVersionAcceptExactlyOne)
{
    const QString key = save(goods, {}, set({{"GoodsCode", "G-1"}, {"GoodsName", "一"}})).key;
    const int edited = hintNo("SaveHint_EditByOthers");
    // Each pass, first by save and then by delta, loads the record anew so that it starts from the
    // current version.
    for (const bool viaDelta : {false, true}) {
        auto loaded = goodsRecord(key);
        // One packet is shared by all threads. Each thread loads its own DataSet from it, giving
        // forty records with the same starting version.
        const QByteArray packet = loaded->toPacket();
        std::atomic<int> accepted{0}, refused{0}, failed{0};
        concurrently(40, [&](int i, rpc::Client &c) {
            core::DataSet record;
            record.loadPacket(packet);
            record.first();
            record.edit();
            // The names differ per thread and per pass, for example "save 7" or "delta 7".
            record.fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("%1 %2").arg(viaDelta ? "delta" : "save").arg(i));
            record.post();
            try {
                // Hint 0 counts as accepted and EditByOthers as refused. Any other hint, or a
                // remote error, counts as failed.
                const int hint = viaDelta ? applyDelta(c, goods, record) : saveOn(c, record, key).hint;
                (hint == 0 ? accepted : hint == edited ? refused : failed)++;
            } catch (const rpc::RemoteError &) {
                ++failed;
            }
        });
        // Exactly one of forty may land. The other 39 must all get the edited-by-others hint, and
        // none may fail any other way.
        EXPECT_EQ(accepted.load(), 1) << (viaDelta ? "delta" : "save");
        EXPECT_EQ(refused.load(), 39) << (viaDelta ? "delta" : "save");
        EXPECT_EQ(failed.load(), 0) << (viaDelta ? "delta" : "save");
    }
}

TEST_P(DataHardening, ConcurrentInsertsAllGetKeysAndCollisionsAnswerTheHint)
{
    std::atomic<int> saved{0};
    // keys is shared by all threads, so each insert into it runs under keysMutex, while saved is
    // atomic.
    QSet<QString> keys;
    std::mutex keysMutex;
    concurrently(32, [&](int i, rpc::Client &c) {
        try {
            // Codes C-0 to C-31 are distinct and the keys are null. All 32 must be stored, under
            // 32 different keys.
            const Saved s = saveOn(c, *newGoods(QStringLiteral("C-%1").arg(i)), {});
            if (s.hint == 0) {
                ++saved;
                std::lock_guard lock(keysMutex);
                keys.insert(s.key);
            }
        } catch (const rpc::RemoteError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    });
    EXPECT_EQ(saved.load(), 32);
    EXPECT_EQ(keys.size(), 32);

    // The same unique code from eight clients at once: one stored, the others told so.
    const int duplicate = hintNo("SaveHint_DuplicateValue");
    std::atomic<int> stored{0}, told{0}, other{0};
    concurrently(8, [&](int, rpc::Client &c) {
        // Eight threads insert SAME at once. One is stored and the seven others get the duplicate
        // hint, not an error.
        const int hint = saveOn(c, *newGoods(QStringLiteral("SAME")), {}).hint;
        (hint == 0 ? stored : hint == duplicate ? told : other)++;
    });
    EXPECT_EQ(stored.load(), 1);
    EXPECT_EQ(told.load(), 7);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Goods" WHERE "GoodsCode" = 'SAME')")), QStringLiteral("1"));

    // An explicit key that a generated one already took: the hint, by a save and by a delta.
    const QString taken = *keys.begin();
    // An explicit GoodsNo that is already in use gets the duplicate hint from a save.
    EXPECT_EQ(saveOn(*client, *newGoods(QStringLiteral("X-1"), taken.toLongLong()), {}).hint, duplicate);
    core::DataSet inserted;
    inserted.addField(QStringLiteral("GoodsNo"), core::FieldKind::LargeInt);
    inserted.addField(QStringLiteral("GoodsCode"), core::FieldKind::WideMemo);
    inserted.createDataSet();
    // Built with append() rather than appendRowUnlogged, so the row travels in the delta as an
    // insert.
    inserted.append();
    inserted.fieldByName(QStringLiteral("GoodsNo")).setValue(taken.toLongLong());
    inserted.fieldByName(QStringLiteral("GoodsCode")).setValue(QStringLiteral("X-2"));
    inserted.post();
    EXPECT_EQ(applyDelta(*client, goods, inserted), duplicate);
    // Neither X-1 nor X-2 was written.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Goods" WHERE "GoodsCode" LIKE 'X-%')")), QStringLiteral("0"));
}

TEST_P(DataHardening, ACostlyConditionIsRefusedAndALongStatementStops)
{
    // The single goods name aaaa is the input for the Replace checks.
    save(goods, {}, set({{"GoodsCode", "G-1"}, {"GoodsName", "aaaa"}}));
    // Three nested Replace calls each turn every a into eight. The refusal names the nesting.
    const QString nested = QStringLiteral("Len(Replace(Replace(Replace(a.GoodsName,'a','aaaaaaaa'),'a','aaaaaaaa'),'a','aaaaaaaa')) > 0");
    EXPECT_TRUE(read(*client, goods, nested).contains(QStringLiteral("Replace inside Replace"))) << read(*client, goods, nested).toStdString();
    // A single Replace with a 100-character replacement is refused as well.
    const QString wide = QStringLiteral("Len(Replace(a.GoodsName,'a','%1')) > 0").arg(QString(100, QLatin1Char('b')));
    EXPECT_TRUE(read(*client, goods, wide).startsWith(QStringLiteral("EBadRequest")));
    std::unique_ptr<core::DataSet> rows;
    // A plain Replace is allowed. aaaa becomes bbbb, and the one row matches.
    EXPECT_EQ(read(*client, goods, QStringLiteral("Replace(a.GoodsName,'a','b') = 'bbbb'"), {}, {}, &rows), QString());
    EXPECT_EQ(rows->recordCount(), 1);

    // Whatever a statement is, the store stops it at the time limit.
    const int previousLimit = appserver::store::StatementLimits::timeoutMs();
    appserver::store::StatementLimits::setTimeoutMs(300);
    try {
        // A recursive count up to 2000000000, which the store must end with a TimeLimit error at
        // the 300 ms limit.
        accountSet->select(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) SELECT count(*) FROM c"));
        ADD_FAILURE() << "the statement ran to its end";
    } catch (const appserver::store::StoreError &e) {
        EXPECT_EQ(e.kind(), appserver::store::StoreError::Kind::TimeLimit) << e.what();
    }
    appserver::store::StatementLimits::setTimeoutMs(previousLimit);
    // The account set still answers a plain statement after the stopped one.
    EXPECT_EQ(cell(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

TEST_P(DataHardening, ModulesThatHaveNothingYetReadEmpty)
{
    // Each listed module must answer a read with no condition without an error. The row count is
    // not checked.
    for (int module : {12032, 12092, 13095, 13096, 16080, 16086, 16090, 18001})
        EXPECT_EQ(read(*client, module, {}), QString()) << module;
}

TEST_P(DataHardening, LongOrListsWorkAndATwoCharacterEscapeIsRefused)
{
    save(goods, {}, set({{"GoodsCode", "G-1"}, {"GoodsName", "一"}}));
    QStringList terms;
    // i % 90 + 1 cycles through keys 1 to 90, so the 4000 terms joined by or repeat each key about
    // 44 times. The expected count is 1.
    for (int i = 0; i < 4000; ++i)
        terms << QStringLiteral("GoodsNo=%1").arg(i % 90 + 1);
    std::unique_ptr<core::DataSet> rows;
    EXPECT_EQ(read(*client, goods, terms.join(QStringLiteral(" or ")), {}, {}, &rows), QString());
    EXPECT_EQ(rows->recordCount(), 1);

    // A two-character escape is refused, with a message about one character.
    const QString escape = read(*client, goods, QStringLiteral("a.GoodsCode like 'G!_1' escape '!!'"));
    EXPECT_TRUE(escape.startsWith(QStringLiteral("EBadRequest")) && escape.contains(QStringLiteral("one character"))) << escape.toStdString();
    // With escape '!', G!-1 stands for the literal G-1 and matches the saved goods.
    EXPECT_EQ(read(*client, goods, QStringLiteral("a.GoodsCode like 'G!-1' escape '!'"), {}, {}, &rows), QString());
    EXPECT_EQ(rows->recordCount(), 1);
}

TEST_P(DataHardening, AFailedStatementDoesNotRepeatItsText)
{
    try {
        // Runs straight on the store. The literal must not appear in the error text.
        accountSet->select(QStringLiteral("SELECT 'client-secret-value' FROM \"NoSuchTable\""));
        ADD_FAILURE() << "no error";
    } catch (const appserver::store::StoreError &e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("client-secret-value"))) << e.what();
    }
    try {
        // Employee 1 already exists, so the insert is a unique violation, and that error must not
        // carry the value either.
        accountSet->execute(QStringLiteral(R"(INSERT INTO "Employee" ("EmployeeNo", "EmployeeCode") VALUES (1, 'client-secret-value'))"));
        ADD_FAILURE() << "no error";
    } catch (const appserver::store::StoreError &e) {
        EXPECT_EQ(e.kind(), appserver::store::StoreError::Kind::UniqueViolation) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("client-secret-value"))) << e.what();
    }
}

TEST_P(DataHardening, DataFilesAreTheServersUsersAlone)
{
    if (postgres())
        GTEST_SKIP() << "the account sets live in PostgreSQL";
    const QString dir = server->dataDir();
    // Drops the ReadUser, WriteUser and ExeUser bits, which Qt reports for the current user, and
    // leaves the owner, group and other bits.
    const auto mode = [](const QString &path) { return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser); };
    // Directories may be rwx for the owner only, and files rw for the owner only. Group and others
    // get nothing.
    constexpr QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions file = QFile::ReadOwner | QFile::WriteOwner;
    EXPECT_EQ(mode(dir), folder);
    EXPECT_EQ(mode(dir + QStringLiteral("/accountsets")), folder);
    EXPECT_EQ(mode(dir + QStringLiteral("/system.db")), file);
    // The account set's file is named after its code.
    EXPECT_EQ(mode(dir + QStringLiteral("/accountsets/%1.db").arg(code)), file);
}

TEST_P(DataHardening, AdministrationMethodsAnswerADocumentedRefusal)
{
    const WireValue text = WireValue::string(QStringLiteral("select * from Employee"));
    const struct {
        const char *method;
        std::vector<WireValue> params;
    } calls[] = {
        {"AccessQuerySql", {WireValue::string({}), text}},
        {"ServerAccessApplyUpdate", {WireValue::string({}), WireValue::string(QStringLiteral("Employee")), WireValue::packet({})}},
        {"InterfaceJson", {text, WireValue::string({})}},
        {"DSServerModuleCreate", {WireValue::json(QJsonValue())}},
    };
    for (const auto &c : calls) {
        // errorOf returns the call's error text. Each method must be refused with EAccessDenied,
        // with a message containing "refused".
        const QString error = ServerSession::errorOf(*client, QString::fromLatin1(c.method), c.params);
        EXPECT_TRUE(error.startsWith(QStringLiteral("EAccessDenied")) && error.contains(QStringLiteral("refused"))) << c.method << ": " << error.toStdString();
    }
}

// Makes each DataHardening test run once per backend.
YC_INSTANTIATE_BACKENDS(DataHardening);
