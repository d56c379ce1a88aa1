/*
 * Adds the data module's own methods on top of `DataModule::call`, matching each name with
 * `schema::sameName` and passing any other name to the base class. `ConnectAct` chooses the
 * account database: a file named by an account number, or a server connection built from the
 * settings file. `CompactDatabase`, `BackupData` and `GetTableNames` all work on that chosen
 * account database, and compaction states that `ConnectAct` must come first.
 */
#include "server/Dms.h"

#include "db/PostgresEngine.h"
#include "protocol/WireConvert.h"
#include "server/AccountCompactor.h"
#include "server/AccountFileRegistry.h"
#include "server/BackupWriter.h"
#include "server/LinkOperator.h"
#include "server/LinkSettings.h"
#include "server/ServerDatabaseCompactor.h"
#include "server/UserTables.h"
#include "shared/Error.h"

#include <chrono>
#include <ctime>

namespace ko::server {

namespace {

std::string localTime(const char *format)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // A 32-byte buffer holds both formats used here; "%Y-%m-%d %H:%M:%S" gives 19 characters.
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

wire::CallResult valueResult(const Value &v)
{
    wire::CallResult r;
    wire::toWire(v, r.mutable_value());
    return r;
}

} // namespace

Dms::Dms(const ServerPaths &paths, ServerLog &log, int busyTimeoutMs)
    : DataModule(schema::ModuleKind::Datas, paths, log, busyTimeoutMs)
{}

wire::CallResult Dms::call(const std::string &method, const std::vector<Value> &args)
{
    if (schema::sameName(method, "GetAccounts"))
        return valueResult(getAccounts());
    if (schema::sameName(method, "ConnectAct")) {
        wire::CallResult r;
        // `ConnectAct` returns both a value and out arguments, so it fills the result itself.
        const int v = connectAct(args, r);
        wire::toWire(v, r.mutable_value());
        return r;
    }
    if (schema::sameName(method, "GetServerDate"))
        return valueResult(localTime("%Y-%m-%d"));
    if (schema::sameName(method, "GetServerDateTime"))
        return valueResult(localTime("%Y-%m-%d %H:%M:%S"));
    if (schema::sameName(method, "GetTableNames"))
        return valueResult(getTableNames());
    if (schema::sameName(method, "CompactDatabase"))
        return valueResult(compactDatabase());
    if (schema::sameName(method, "BackupData"))
        return valueResult(backupData());
    return DataModule::call(method, args);
}

int Dms::getAccounts()
{
    // Reopening the account-set query; any failure to open it simply means "no account sets".
    try {
        // Runs through this module's own `handle`, as a client's fetch would. One row is enough: 0
        // means at least one account set exists.
        wire::Request request;
        request.mutable_fetch()->set_provider("dspAccounts");
        request.mutable_fetch()->set_packet_size(1);
        const wire::Response response = handle(request);
        if (response.has_error() || response.packet().row_count() == 0)
            return -1;
        // A nonzero cursor means the server kept it open for more rows, so it is closed rather
        // than left behind.
        if (response.packet().cursor() != 0) {
            wire::Request close;
            close.mutable_close_cursor()->set_cursor(response.packet().cursor());
            handle(close);
        }
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

int Dms::connectAct(const std::vector<Value> &args, wire::CallResult &result)
{
    // Only three arguments are checked: `args[0]` is the database type and `args[2]` the database
    // name. The out arguments echo them in that order.
    if (args.size() < 3)
        throw Error("ConnectAct expects DataBaseType, ServerName, DataBaseName, User and Password");
    // DataBaseType and DataBaseName are passed by reference and travel back unchanged.
    wire::toWire(args[0], result.add_out_args());
    wire::toWire(args[2], result.add_out_args());
    // Any nonzero type goes to the database server. Type 0 chooses a file by account number; for
    // example, "1001" gives `accountDatabase("1001")`.
    if (args[0].toInt() != 0)
        return connectWithSettings();
    const std::string accountNo = args[2].toText();
    if (!ServerPaths::isSafeAccountNo(accountNo))
        return -1; // an account number names a folder below data/ and must stay there
    chooseAccountFile(paths().accountDatabase(accountNo));
    return 0;
}

int Dms::connectWithSettings()
{
    // `ConnectAct` can be called more than once: an open connection is kept.
    if (hasAccountConnection() && accountDatabase().engine().isOpen())
        return 0; // a second ConnectAct leaves the database in use as it is
    std::string failure;
    const std::shared_ptr<LinkOperator> linkOperator = LinkOperator::current();
    const std::string text = ConnectWithSettings(
            paths().settingsFile(),
            [this](const LinkSettings &settings) {
                db::PostgresParams params = postgresParams(settings);
                // A row another program holds fails a write after the busy timeout, as a
                // locked file does, rather than keeping the client waiting without end.
                params.emplace_back("options",
                                    "-c lock_timeout=" + std::to_string(busyTimeoutMs()));
                auto database = std::make_unique<db::Database>(
                        std::make_unique<db::PostgresEngine>(std::move(params)),
                        jet::Dialect::Postgres, schema());
                database->open();
                chooseAccountServer(std::move(database));
            },
            &failure, linkOperator.get());
    // An empty text from `ConnectWithSettings` means the connection failed. `failure` then holds
    // the reason that is logged.
    if (!text.empty())
        return 0;
    log().append("Cannot connect to the account database server: " + failure);
    return -1;
}

int Dms::compactDatabase()
{
    const std::string path = accountPath();
    // With no file path but a server connection, the server's own compactor runs.
    if (path.empty() && hasAccountConnection()) {
        ServerDatabaseCompactor(accountDatabase()).compact();
        return 1;
    }
    if (path.empty())
        throw Error("No account database file has been chosen: call ConnectAct with database type "
                    "0 first");
    auto &registry = AccountFileRegistry::instance();
    // The registry grants compaction only when no other session holds the file. `endCompaction` is
    // then called on both the success and the exception path, so the file is never left marked.
    if (!registry.beginCompaction(path, this))
        throw Error("The account database is open in another session: compaction needs it alone");
    // This session's own connection is closed before the compactor opens the file.
    closeAccountConnection();
    try {
        AccountCompactor(path).compact();
    } catch (...) {
        registry.endCompaction(path);
        throw;
    }
    registry.endCompaction(path);
    return 1;
}

int Dms::backupData()
{
    BackupWriter writer(accountDatabase(), paths().backupFolder());
    return writer.write() ? 1 : 0;
}

std::string Dms::getTableNames()
{
    // Names are joined with '|', for example "A|B". No tables gives an empty string.
    std::string joined;
    for (const std::string &name : listUserTables(accountDatabase(), false, false)) {
        if (!joined.empty())
            joined += '|';
        joined += name;
    }
    return joined;
}

} // namespace ko::server
