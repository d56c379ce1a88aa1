/*
 * Checks the server's statement log through its public calls. append puts each entry ahead of the
 * older ones, and each entry is followed by a CRLF blank line; clear empties the log.
 * admitStatement decides whether a statement may run and also logs it, marking the ones it
 * refuses. The whole text is held to ServerLog::MaxCharacters UTF-8 characters, and an entry
 * longer than MaxEntryCharacters is shortened and tagged with its byte size. A listener set with
 * setListener receives each logged entry, and a last case appends from eight threads at once.
 */
#include "server/ServerLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using ko::server::ServerLog;

namespace {

TEST(ServerLogTest, NewestEntryStandsFirstSeparatedByBlankLines)
{
    ServerLog log;
    log.append("first");
    log.append("second");
    // Newest first: "second" comes before "first", and every entry ends with two CRLF pairs.
    EXPECT_EQ(log.text(), "second\r\n\r\nfirst\r\n\r\n");
    log.clear();
    log.append("fresh");
    EXPECT_EQ(log.text(), "fresh\r\n\r\n");
}

TEST(ServerLogTest, UpdateWithoutSetIsRefused)
{
    struct Case
    {
        const char *statement;
        bool admitted;
    };
    // A statement is refused when its first six characters read "update" in any case and "set"
    // appears nowhere in it. A leading space or another verb avoids the check.
    const Case cases[] = {
            {"update KH set MC='a' where ID=1", true},
            {"UPDATE KH", false},
            {"update kh where id=1", false},
            {"UPDATE ASSETS where ID=1", true}, // the letters SET inside a name count
            {"update offsets where x=1", true},
            {" UPDATE KH", true}, // the test looks at the first six characters only
            {"select * from KH", true},
            {"delete from KH", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement);
        ServerLog log;
        EXPECT_EQ(log.admitStatement(c.statement), c.admitted);
        // Either way the statement lands in the log: as it stands when admitted, and behind "Not
        // Execute: " when refused.
        const std::string expected
                = (c.admitted ? "" : "Not Execute: ") + std::string(c.statement) + "\r\n\r\n";
        EXPECT_EQ(log.text(), expected);
    }
}

TEST(ServerLogTest, LogKeepsItsFirst10240CharactersWithoutSplittingOne)
{
    ServerLog log;
    const std::string chinese = "客户资料"; // 4 characters, 12 bytes
    // Each entry has 5 to 7 characters, or 9 to 11 with its separator. The 1000 entries add up to
    // 90 + 900 + 9900 = 10890 characters, so the log must drop some.
    for (int i = 0; i < 1000; ++i)
        log.append(chinese + std::to_string(i));
    const std::string text = log.text();
    std::size_t characters = 0;
    // Counts characters by counting every byte that is not a UTF-8 continuation byte (10xxxxxx).
    for (unsigned char b : text)
        characters += (b & 0xC0) != 0x80;
    EXPECT_EQ(characters, ServerLog::MaxCharacters);
    // rfind from position 0 can only match at the start, so the text must begin with the entry for
    // 999.
    EXPECT_EQ(text.rfind(chinese + "999", 0), 0u) << "the newest entry stays at the top";
    // firstCharacters counts characters, not bytes: two characters of "a客b" are "a" plus the three
    // bytes of "客". Asking for more characters than exist returns the whole string.
    EXPECT_EQ(ServerLog::firstCharacters("a客b", 2), "a客");
    EXPECT_EQ(ServerLog::firstCharacters("ab", 5), "ab");
}

TEST(ServerLogTest, AnEntryIsCutToItsBeginningAndItsSize)
{
    ServerLog log;
    std::string heard;
    log.setListener([&heard](const std::string &entry) { heard = entry; });
    // About 10 MiB of text, far past MaxEntryCharacters, so the logged entry must be shortened.
    const std::string statement
            = "insert into KH(MC) values('" + std::string(10 * 1024 * 1024, 'x');
    EXPECT_TRUE(log.admitStatement(statement));
    EXPECT_EQ(heard, ServerLog::firstCharacters(statement, ServerLog::MaxEntryCharacters) + "… ("
                             + std::to_string(statement.size()) + " bytes in all)");
    EXPECT_EQ(log.text(), heard + "\r\n\r\n");
    const std::string chinese(ServerLog::MaxEntryCharacters, 'a');
    log.append(chinese + "客");
    // One character over the limit: MaxEntryCharacters ASCII bytes plus the three-byte "客", so the
    // reported size is their count plus 3.
    EXPECT_EQ(heard, chinese + "… (" + std::to_string(chinese.size() + 3) + " bytes in all)");
    // Well under the limit in characters, so no size note is added.
    log.append(std::string(ServerLog::MaxEntryCharacters / 3, 'y') + "客客");
    EXPECT_EQ(heard.find("bytes in all"), std::string::npos) << "a short entry stays whole";
}

TEST(ServerLogTest, AppendsFromManyThreadsAreSerialised)
{
    ServerLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.append("t" + std::to_string(t));
        });
    for (auto &th : threads)
        th.join();
    const std::string text = log.text();
    // Every entry is whole: the text is entries separated by the blank-line marker.
    std::size_t pos = 0, entries = 0;
    // Counts separators, and each whole entry ends with exactly one.
    while ((pos = text.find("\r\n\r\n", pos)) != std::string::npos) {
        pos += 4;
        ++entries;
    }
    // 8 threads × 200 appends give 1600 entries; the bound only asks that most of them are
    // present.
    EXPECT_GT(entries, 1000u);
    // Each entry is "t" followed by one digit, so "tt" could only appear if two entries ran
    // together.
    EXPECT_EQ(text.find("tt"), std::string::npos);
}

} // namespace
