/*
 * Builds an in-memory SQLite database from a fixed schema catalogue and runs translated Jet text
 * on it. The constructor opens the database, calls prepareJetConnection, and creates one table per
 * catalogue table, with column types from sqliteType. rows, columnNames and change each translate
 * first, prepare through prepare, and finalize the statement before returning or throwing. Every
 * failure becomes a std::runtime_error carrying SQLite's message and the SQL that failed.
 */
#include "tests/jet/JetTestDatabase.h"

#include "jet/SqliteJetFunctions.h"
#include "shared/schema/SchemaBuilder.h"

#include <stdexcept>

namespace ko::jet::test {

namespace {

// Text and memo columns carry the collation. Dates are TEXT, so they compare as 'YYYY-MM-DD
// HH:MM:SS' strings. Any type not listed, such as int or bool, becomes INTEGER.
std::string sqliteType(FieldType t, const std::string &collation)
{
    switch (t) {
    case FieldType::Text:
    case FieldType::Memo:
        return "TEXT COLLATE " + collation;
    case FieldType::Float:
    case FieldType::Decimal:
        return "REAL";
    case FieldType::Date:
    case FieldType::DateTime:
        return "TEXT";
    case FieldType::Blob:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

} // namespace

const schema::SchemaCatalog &JetTestDatabase::catalog()
{
    // Built on the first call and shared by every instance and by the fuzzer's translator.
    static const schema::SchemaCatalog c = schema::SchemaCatalog::fromDefinition([](auto &b) {
        b.table("KH")
                .cols("ID int; MC text 50; DQID int; LevelID int; ZT bool; YWYBZ bool; "
                      "JoinDate date; LastVisit datetime; Amount float; Memo memo")
                .key({"ID"});
        b.table("DQ").cols("ID int; MC text 30; ParentCode int").key({"ID"});
        b.table("VIP").cols("id int; Name text 20").key({"id"});
        b.table("Crm_LinkMan").cols("ID int; KHID int; Name text 20; Phone text 20").key({"ID"});
        // A table name with a space checks that names are quoted everywhere.
        b.table("Order Items").cols("ID int; KHID int; Qty int; Price float").key({"ID"});
    });
    return c;
}

JetTestDatabase::JetTestDatabase(const std::string &textCollation)
    : JetTestDatabase(textCollation, catalog())
{}

// The translator and the tables come from the same catalogue, so translated names match the
// created columns.
JetTestDatabase::JetTestDatabase(const std::string &textCollation,
                                 const schema::SchemaCatalog &catalog)
    : m_translator(catalog)
{
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        throw std::runtime_error("cannot open an in-memory database");
    prepareJetConnection(m_db);
    for (const auto &t : catalog.tables()) {
        std::string sql = "CREATE TABLE \"" + t.name + "\" (";
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            sql += (i ? ", \"" : "\"") + t.columns[i].name + "\" "
                   + sqliteType(t.columns[i].type, textCollation);
        // Only the first key column becomes the primary key.
        if (!t.key.empty())
            sql += ", PRIMARY KEY (\"" + t.key.front() + "\")";
        exec(sql + ")");
    }
}

JetTestDatabase::~JetTestDatabase()
{
    sqlite3_close(m_db);
}

void JetTestDatabase::exec(const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it.
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text + " in: " + sql);
    }
}

Translation JetTestDatabase::translate(const std::string &jetSql) const
{
    return m_translator.translate(jetSql);
}

sqlite3_stmt *JetTestDatabase::prepare(const std::string &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql);
    return stmt;
}

std::vector<std::string> JetTestDatabase::rows(const std::string &jetSql)
{
    const Translation t = translate(jetSql);
    sqlite3_stmt *stmt = prepare(t.sql);
    std::vector<std::string> out;
    int rc = 0;
    // A null cell becomes "NULL", so a text cell holding the word NULL reads the same.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i)
                row += '|';
            const unsigned char *text = sqlite3_column_text(stmt, i);
            row += text ? reinterpret_cast<const char *>(text) : "NULL";
        }
        out.push_back(row);
    }
    // Read before finalize, which may reset the connection's message.
    const std::string error = sqlite3_errmsg(m_db);
    sqlite3_finalize(stmt);
    // Any result other than DONE, even after some rows, is a failure, and the rows read are
    // discarded.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(error + " in: " + t.sql);
    return out;
}

std::vector<std::string> JetTestDatabase::columnNames(const std::string &jetSql)
{
    sqlite3_stmt *stmt = prepare(translate(jetSql).sql);
    std::vector<std::string> out;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        out.emplace_back(sqlite3_column_name(stmt, i));
    sqlite3_finalize(stmt);
    return out;
}

int JetTestDatabase::change(const std::string &jetSql)
{
    const Translation t = translate(jetSql);
    sqlite3_stmt *stmt = prepare(t.sql);
    const int rc = sqlite3_step(stmt);
    const std::string error = sqlite3_errmsg(m_db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(error + " in: " + t.sql);
    // Counts the rows changed by the statement that just completed.
    return sqlite3_changes(m_db);
}

} // namespace ko::jet::test
