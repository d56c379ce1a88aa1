/*
 * Serves scripted answers to the code under test. open and execute first close the dataset, then
 * record the command text before any refusal, so a refused text still shows up in opened or
 * executed.
 */
#include "tests/shared/FakeDataSet.h"

#include "shared/Error.h"

namespace ko::test {

void FakeDataSet::addResult(const std::string &text, Result result)
{
    m_results[text].push_back(std::move(result));
}

void FakeDataSet::failIfAsked() const
{
    if (m_failing.count(commandText()))
        throw SqlError("refused: " + commandText());
}

void FakeDataSet::open()
{
    close();
    opened.push_back(commandText());
    failIfAsked();
    // A text with no scripted result is reported as a missing table.
    auto it = m_results.find(commandText());
    if (it == m_results.end())
        throw SqlError("no such table in: " + commandText());
    Result r = it->second.front();
    // A result is removed only while others remain behind it, so the last one is served again on
    // every later open.
    if (it->second.size() > 1)
        it->second.pop_front();
    setResult(std::move(r.fields), std::move(r.rows));
}

std::int64_t FakeDataSet::execute()
{
    close();
    executed.push_back(commandText());
    failIfAsked();
    return m_rowsChanged;
}

Value FakeDataSet::value(int index) const
{
    Value v = BufferedDataSet::value(index);
    // Any text cell equal to Unreadable fails when it is read.
    if (v.isText() && v.text() == Unreadable)
        throw Error("cannot read the value");
    return v;
}

} // namespace ko::test
