#pragma once

#include "shared/Value.h"

#include <cstdint>
#include <string>

namespace ko::sql {

/// What the SQL text routines need of a dataset. A server-side query and the client's dataset
/// both offer it, so one routine serves both programs.
class SqlDataSet
{
public:
    virtual ~SqlDataSet() = default;

    virtual void close() = 0;
    /// The query text for the next open or execute (the SQL of a server query, the command text
    /// of a client dataset).
    virtual void setCommandText(const std::string &text) = 0;
    /// Opens the text as a query; throws ko::Error with the database's text on failure.
    virtual void open() = 0;
    /// Runs the text as a statement and returns the number of rows it changed; throws on failure.
    virtual std::int64_t execute() = 0;

    virtual bool isOpen() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    virtual std::string fieldName(int index) const = 0;
    virtual FieldType fieldType(int index) const = 0;
    /// The current row's value of a field.
    virtual Value value(int index) const = 0;
};

} // namespace ko::sql
