#include "tests/jet/JetFuzzEntry.h"
#include "tests/jet/PgJetDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ko::jet::test {
namespace {

// Every seed and every input the fuzzer once broke us with goes through the fuzz entry again.
TEST(JetCorpus, EveryCorpusFileTranslatesOrIsRefusedCleanly)
{
    const std::filesystem::path dir = KO_JET_CORPUS_DIR;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(runJetFuzzInput(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()),
                  0);
    }
}

// The same inputs, translated for PostgreSQL, are valid PostgreSQL (or refused with a message).
TEST(JetCorpus, EveryCorpusFileIsValidPostgresOnceTranslated)
{
    PgJetDatabase db;
    for (const auto &entry : std::filesystem::directory_iterator(KO_JET_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_TRUE(postgresAcceptsFuzzInput(
                db, reinterpret_cast<const std::uint8_t *>(text.data()), text.size()))
                << entry.path().filename().string();
    }
}

} // namespace
} // namespace ko::jet::test
