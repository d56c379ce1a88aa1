#pragma once

#include <stdexcept>
#include <string>

namespace ko {

/// An error whose text reaches the user or the client unchanged.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string &message)
        : std::runtime_error(message)
    {}
};

/// The server cannot be reached, or the connection to it was lost: nothing was done there, and
/// only a new connection can go on.
class ConnectionError : public Error
{
public:
    using Error::Error;
};

/// A query text or statement the database (or the dialect translator) refused.
class SqlError : public Error
{
public:
    using Error::Error;
};

/// A text sent to be opened as a query is a statement: it was not run.
class NotAQueryError : public SqlError
{
public:
    NotAQueryError()
        : SqlError("The query text returns no rows: execute it instead")
    {}
};

} // namespace ko
