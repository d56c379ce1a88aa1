#pragma once

#include <stdexcept>
#include <string>

namespace ko {

/// An error whose text reaches the user or the client unchanged.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string &message) : std::runtime_error(message) {}
};

/// A query text or statement the database (or the dialect translator) refused.
class SqlError : public Error
{
public:
    using Error::Error;
};

} // namespace ko
