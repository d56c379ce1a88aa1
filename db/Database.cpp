/*
 * Sits between callers and a DbEngine. Each statement is translated from Jet SQL when asked,
 * offered to the hook and then run, and result columns read from tables get their types completed
 * from the schema catalog. query, execute, run and the batched paths all pass through prepare.
 * TransactionGuard begins a transaction and rolls it back on destruction unless a commit finished.
 */
#include "db/Database.h"

#include "shared/Error.h"

#include <exception>
#include <optional>

namespace ko::db {

Database::Database(std::unique_ptr<DbEngine> engine, jet::Dialect dialect,
                   const schema::SchemaCatalog &schema)
    : m_engine(std::move(engine))
    , m_translator(schema, dialect)
    , m_schema(schema)
{}

Database::~Database() = default;

jet::Translation Database::translate(std::string_view text) const
{
    // A provider request translates its text to learn its table and again to run it.
    if (m_lastText && *m_lastText == text)
        return m_lastTranslation;
    // Cached only after a successful translation; a text that throws leaves the previous cache in
    // place.
    jet::Translation t = m_translator.translate(text);
    m_lastText = std::string(text);
    m_lastTranslation = t;
    return t;
}

std::string Database::prepare(std::string_view text, SqlForm form, Expect expect, bool *returnsRows)
{
    const std::string statement(text);
    std::optional<jet::Translation> translated;
    // The translation error is held back so that the hook still sees the statement before the
    // error is raised.
    std::exception_ptr translationError;
    if (form == SqlForm::Jet) {
        try {
            translated = translate(statement);
        } catch (...) {
            translationError = std::current_exception();
        }
        // Opening a statement as a query would run it: refused before anything happens.
        if (translated && expect == Expect::Rows && !translated->returnsRows)
            throw NotAQueryError();
    }
    // The hook sees every statement as the client sent it, also one that then fails.
    if (m_hook && !m_hook(statement))
        throw SqlError("Operation cancelled: the statement was refused by the server");
    // Order of failures: a non-query opened as a query is refused first, then the hook's refusal
    // applies, then the stored translation error is raised.
    if (translationError)
        std::rethrow_exception(translationError);
    // Native SQL is not parsed, so it is assumed to return rows and is passed on unchanged.
    if (returnsRows)
        *returnsRows = translated ? translated->returnsRows : true;
    return translated ? std::move(translated->sql) : statement;
}

void Database::resolveTypes(DbCursor &cursor) const
{
    // Only editable columns are completed; expressions and columns the schema does not know keep
    // what the engine reported.
    for (ColumnInfo &c : cursor.editableColumns()) {
        if (c.originTable.empty())
            continue;
        const schema::TableDef *t = m_schema.table(c.originTable);
        const schema::ColumnDef *def = t ? t->column(c.originColumn) : nullptr;
        if (!def)
            continue;
        // An AutoNumber definition wins even over a type the engine already set; any other known
        // type is kept.
        if (c.type == FieldType::Unknown || def->type == FieldType::AutoNumber)
            c.type = def->type;
        if (c.size == 0)
            c.size = def->size;
    }
}

std::unique_ptr<DbCursor> Database::query(std::string_view text, const std::vector<Value> &params,
                                          SqlForm form)
{
    // With Expect::Rows, a translated non-query throws NotAQueryError before the engine is called.
    const std::string sql = prepare(text, form, Expect::Rows);
    auto cursor = m_engine->query(sql, params);
    resolveTypes(*cursor);
    return cursor;
}

std::int64_t Database::execute(std::string_view text, const std::vector<Value> &params,
                               SqlForm form)
{
    const std::string sql = prepare(text, form, Expect::Any);
    return m_engine->execute(sql, params);
}

std::unique_ptr<DbCursor> Database::run(std::string_view text, const std::vector<Value> &params,
                                        std::int64_t *changed)
{
    bool returnsRows = false;
    // run always translates, and the translation decides between execute and query; changed is
    // written only on the execute path.
    const std::string sql = prepare(text, SqlForm::Jet, Expect::Any, &returnsRows);
    if (!returnsRows) {
        const std::int64_t n = m_engine->execute(sql, params);
        if (changed)
            *changed = n;
        return nullptr;
    }
    auto cursor = m_engine->query(sql, params);
    resolveTypes(*cursor);
    return cursor;
}

std::vector<EngineQuery> Database::admitQueries(const std::vector<EngineQuery> &queries,
                                                std::vector<QueryOutcome> &outcomes,
                                                std::vector<std::size_t> &sentIndex)
{
    std::vector<EngineQuery> sent;
    // outcomes gets one slot per query up front, so a refused query keeps its error at its own
    // index, while sentIndex maps each sent query back to its slot. Example: with queries 0, 1 and
    // 2 and query 1 refused, two queries are sent and sentIndex is {0, 2}.
    outcomes.resize(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        try {
            // Batched queries are native SQL but still pass the hook; Expect::Rows has no effect
            // on native text.
            sent.push_back(
                    {prepare(queries[i].sql, SqlForm::Native, Expect::Rows), queries[i].params});
            sentIndex.push_back(i);
        } catch (const std::exception &e) {
            outcomes[i].error = e.what();
        }
    }
    return sent;
}

void Database::placeOutcomes(std::vector<QueryOutcome> &ran,
                             const std::vector<std::size_t> &sentIndex,
                             std::vector<QueryOutcome> &outcomes) const
{
    // Stops at the shorter of the two lists, so any slot without a result from the engine keeps
    // its default outcome.
    for (std::size_t j = 0; j < ran.size() && j < sentIndex.size(); ++j) {
        if (ran[j].cursor)
            resolveTypes(*ran[j].cursor);
        outcomes[sentIndex[j]] = std::move(ran[j]);
    }
}

std::vector<QueryOutcome> Database::commitThenQuery(const std::vector<EngineQuery> &queries)
{
    // The hook sees each query before the commit; one it refuses is not sent at all.
    std::vector<QueryOutcome> outcomes;
    std::vector<std::size_t> sentIndex;
    const std::vector<EngineQuery> sent = admitQueries(queries, outcomes, sentIndex);
    // The engine is called even when every query was refused, so the commit still happens.
    std::vector<QueryOutcome> ran = m_engine->commitThenQuery(sent);
    placeOutcomes(ran, sentIndex, outcomes);
    return outcomes;
}

std::optional<SingleRowOutcome> Database::runSingleRow(const std::string &table,
                                                       const std::vector<std::string> &keyColumns,
                                                       const EngineQuery &statement,
                                                       const std::vector<EngineQuery> &queries)
{
    try {
        if (!m_engine->runsSingleRowFaster(table, keyColumns))
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt; // the usual way reports whatever is wrong
    }
    SingleRowOutcome outcome;
    EngineQuery admitted{{}, statement.params};
    try {
        // When the statement itself is refused, no query is sent, and reads gets one empty outcome
        // per query so that the indices still match.
        admitted.sql = prepare(statement.sql, SqlForm::Native, Expect::Any);
    } catch (const std::exception &e) {
        outcome.error = e.what();
        outcome.reads.resize(queries.size());
        return outcome;
    }
    std::vector<QueryOutcome> outcomes;
    std::vector<std::size_t> sentIndex;
    const std::vector<EngineQuery> sent = admitQueries(queries, outcomes, sentIndex);
    // The engine's changed count and error are taken over, and its reads are re-indexed as in
    // commitThenQuery.
    SingleRowOutcome ran = m_engine->runSingleRow(admitted, sent);
    outcome.changed = ran.changed;
    outcome.error = std::move(ran.error);
    placeOutcomes(ran.reads, sentIndex, outcomes);
    outcome.reads = std::move(outcomes);
    return outcome;
}

std::vector<std::string> Database::parameterNames(std::string_view text)
{
    // This path translates without the cache and skips the hook and the non-query check.
    return m_engine->parameterNames(m_translator.translate(text).sql);
}

std::vector<TableEntry> Database::tables()
{
    return m_engine->tables();
}

TransactionGuard::TransactionGuard(Database &db)
    : m_db(db)
{
    m_db.begin();
}

TransactionGuard::~TransactionGuard()
{
    // Rollback runs only when neither commit nor commitThenQuery completed; the catch keeps the
    // destructor from throwing.
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (...) {
            // A failed rollback leaves nothing more to undo here.
        }
    }
}

void TransactionGuard::commit()
{
    m_db.commit();
    // m_done is set only after commit returns, so a failed commit is still rolled back on
    // destruction.
    m_done = true;
}

std::vector<QueryOutcome> TransactionGuard::commitThenQuery(const std::vector<EngineQuery> &queries)
{
    // A failed commit throws before the guard is done: what is left of it is rolled back.
    std::vector<QueryOutcome> outcomes = m_db.commitThenQuery(queries);
    m_done = true;
    return outcomes;
}

} // namespace ko::db
