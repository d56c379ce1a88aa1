#include "tests/jet/JetFuzzEntry.h"

#include <cstddef>
#include <cstdint>

// Run: ko_jet_fuzzer -dict=fuzz/jet.dict -timeout=10 NEW_DIR fuzz/corpus/jet
// (new inputs go to NEW_DIR; an input that broke the translator goes to fuzz/corpus/jet).
// Both emitters run on every input; with KO_PG_CONNINFO set (a login that may create
// databases) the PostgreSQL text is prepared on a throwaway database as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return ko::jet::test::runJetFuzzInput(data, size);
}
