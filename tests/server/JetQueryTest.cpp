#include "shared/Error.h"
#include "tests/support/ServerFixture.h"

#include <gmock/gmock.h>

using namespace ko;
using ko::test::ServerFixture;
using ::testing::HasSubstr;

namespace {

using JetQueryTest = ServerFixture;

std::string chain(const std::string &first, const std::string &each, int n)
{
    std::string out = first;
    for (int i = 0; i < n; ++i)
        out += each;
    return out;
}

TEST_F(JetQueryTest, AQueryNestedTooDeeplyIsAnErrorAndTheServerKeepsServing)
{
    auto other = connectClient();
    const std::string texts[] = {
            chain("select 1", "+1", 12000),
            chain("select ID from KH where ID=1", " or ID=1", 20000),
            chain("select ", "(", 20000) + "1" + std::string(20000, ')'),
            chain("select * from KH", " inner join DQ on 1=1", 3000),
    };
    for (const auto &text : texts) {
        try {
            query(text);
            ADD_FAILURE() << "answered: " << text.substr(0, 60);
        } catch (const Error &e) {
            EXPECT_THAT(e.what(),
                        ::testing::AnyOf(HasSubstr("too complex"), HasSubstr("nested too deeply")))
                    << text.substr(0, 60);
        }
        ASSERT_TRUE(m_server->isRunning());
    }
    EXPECT_EQ(query("select 1+1").rows.at(0).at(0).toInt(), 2);
    EXPECT_EQ(other->invoke("GetAccounts").toInt(), 0);
}

} // namespace
