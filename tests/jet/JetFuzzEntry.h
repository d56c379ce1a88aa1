#pragma once

#include <cstddef>
#include <cstdint>

namespace ko::jet::test {

/// Feeds one arbitrary text to the translator; when it translates, prepares the result on an
/// in-memory database with the test tables. Aborts (crashes) only on a real fault: a foreign
/// exception, or SQL the engine cannot parse at all. Used by the fuzzer and the corpus test.
int runJetFuzzInput(const std::uint8_t *data, std::size_t size);

} // namespace ko::jet::test
