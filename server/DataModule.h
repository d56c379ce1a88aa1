#pragma once

#include "db/Database.h"
#include "kodata.pb.h"
#include "server/ServerLog.h"
#include "server/ServerPaths.h"
#include "shared/schema/SchemaCatalog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ko::server {

/// A remote module serving one client connection: its providers over the system database and
/// the account database, and the methods of its automation interface. Requests are handled
/// one at a time on the connection's thread; a failed request answers with an error and the
/// module stays usable.
class DataModule
{
public:
    static constexpr int DefaultBusyTimeoutMs = 10000;

    DataModule(schema::ModuleKind kind, const ServerPaths &paths, ServerLog &log,
               int busyTimeoutMs = DefaultBusyTimeoutMs);
    virtual ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    /// Never throws: every failure becomes an error response carrying its text.
    wire::Response handle(const wire::Request &request);

    /// Work done while the client reads the last answer: the next packet of a cursor that has
    /// more rows is read from the database ahead of its request. Never throws.
    void prepareAhead();
    /// Whether prepareAhead has rows to read now.
    bool hasWorkAhead() const;

    schema::ModuleKind kind() const { return m_kind; }
    std::size_t openCursorCount() const { return m_cursors.size(); }

    static constexpr std::size_t MaxOpenCursors = 64;
    /// A packet stops taking rows once its encoded rows reach this size; the client reads on.
    static constexpr std::size_t MaxPacketBytes = 16 * 1024 * 1024;

protected:
    /// The methods of the automation interface; the base class knows `SetFilter`.
    virtual wire::CallResult call(const std::string &method, const std::vector<Value> &args);

    db::Database *systemDatabase();
    db::Database &accountDatabase();
    bool hasAccountConnection() const { return m_cn != nullptr; }
    /// Sets the account database file; false when a connection is already open (kept as is).
    bool chooseAccountFile(const std::string &path);
    /// Sets an account database on a database server, opened by the caller; false when a
    /// connection is already open (kept as is).
    bool chooseAccountServer(std::unique_ptr<db::Database> database);
    /// Closes the account connection and its cursors; the next request opens it again.
    void closeAccountConnection();
    const std::string &accountPath() const { return m_accountPath; }
    const ServerPaths &paths() const { return m_paths; }
    /// How long a request waits for a lock another connection holds.
    int busyTimeoutMs() const { return m_busyTimeoutMs; }
    ServerLog &log() { return m_log; }
    const schema::SchemaCatalog &schema() const { return m_schema; }

    /// The query name that `SetFilter` and the filters know a provider by.
    static std::string queryName(const schema::ProviderDef &provider);

private:
    struct Resolved
    {
        const schema::ProviderDef *provider = nullptr;
        db::Database *db = nullptr;
        std::string sql;         ///< what runs: the client's text or the provider's own
        std::string targetTable; ///< where changes go
    };
    struct OpenCursor
    {
        std::unique_ptr<db::DbCursor> cursor;
        const db::Database *db = nullptr;
        std::string ahead; ///< rows read (and encoded) before their request
        int aheadRows = 0;
        bool more = true; ///< whether the database has rows beyond `ahead`
        int lastPacketSize = 0;
        std::string failure;       ///< why reading ahead failed; the next request reports it
        std::size_t lastBytes = 0; ///< the size of the last packet read, to size the next one
    };

    Resolved resolve(const std::string &providerName, bool hasCommandText, const std::string &text,
                     bool applyFilter);
    const schema::ProviderDef &findProvider(const std::string &name) const;

    void providerNames(wire::ProviderNameList &out) const;
    void fetch(const wire::Fetch &request, wire::Packet &out);
    void readPacket(std::uint64_t id, OpenCursor &open, int packetSize, wire::Packet &out);
    /// The next packet of the cursor served last, read before its request.
    void readAhead() noexcept;
    /// Reads up to `count` rows (all when count <= 0) and appends them in the packet encoding.
    static int readEncoded(OpenCursor &open, int count, std::string &out);
    void describeColumns(const Resolved &r, const db::DbCursor &cursor, wire::Packet &out) const;
    void closeCursor(std::uint64_t id);
    void fetchBlob(const wire::FetchBlob &request, wire::BlobData &out);
    void apply(const wire::Apply &request, wire::ApplyResult &out);
    void execute(const wire::Execute &request, wire::Executed &out);
    void getParams(const wire::GetParams &request, wire::ParamList &out);
    void dispatch(const wire::Request &request, wire::Response &response);

    /// After a failed request: no transaction of it stays open on either connection.
    void settleAfterFailure() noexcept;

    schema::ModuleKind m_kind;
    int m_busyTimeoutMs;
    const ServerPaths &m_paths;
    ServerLog &m_log;
    const schema::SchemaCatalog &m_schema;
    std::unique_ptr<db::Database> m_conAccounts; // the system database
    std::unique_ptr<db::Database> m_cn;          // the account database, once chosen
    std::string m_accountPath;
    std::map<std::uint64_t, OpenCursor> m_cursors;
    std::uint64_t m_nextCursor = 1;
    std::map<std::string, std::string> m_filters; // lower-case query name → filter text
    std::uint64_t m_lastCursorServed = 0;
};

} // namespace ko::server
