#pragma once

#include "shared/sql/BufferedDataSet.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ko::test {

/// A dataset with scripted answers: each query text has its results (served in turn, the last
/// one repeatedly), statements answer a set row count, and every text run is recorded.
class FakeDataSet : public sql::BufferedDataSet
{
public:
    struct Result
    {
        std::vector<Field> fields;
        std::vector<Row> rows;
    };
    /// A cell holding this text cannot be read.
    static constexpr const char *Unreadable = "<unreadable>";

    void addResult(const std::string &text, Result result);
    void failOn(const std::string &text) { m_failing.insert(text); }
    void setRowsChanged(std::int64_t n) { m_rowsChanged = n; }

    void open() override;
    std::int64_t execute() override;
    Value value(int index) const override;

    std::vector<std::string> opened;
    std::vector<std::string> executed;

private:
    void failIfAsked() const;

    std::map<std::string, std::deque<Result>> m_results;
    std::set<std::string> m_failing;
    std::int64_t m_rowsChanged = 1;
};

} // namespace ko::test
