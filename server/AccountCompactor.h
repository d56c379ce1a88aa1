#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ko::server {

/// Compacts an account database file: a compacted copy is written beside it (db1.mdb), the live
/// file steps aside (KoData.$$$) and the copy takes its name; leftovers are removed once the live
/// file is in place. A failure at any step leaves a complete KoData.mdb behind, and a compaction
/// that was interrupted between the renames is finished by `recover`.
class AccountCompactor
{
public:
    explicit AccountCompactor(std::string liveFile);

    /// Throws ko::Error when the compaction fails; the live file is then as it was.
    void compact();
    /// Restores the live file after an interrupted compaction and removes leftovers; returns
    /// what it did, or an empty text when there was nothing to do.
    std::string recover();
    /// Recovers every account folder below a data folder; returns what was done.
    static std::vector<std::string> recoverAll(const std::string &dataFolder);

    /// Called before each step with its name; a test may throw here to simulate a failure.
    std::function<void(const std::string &step)> beforeStep;

    const std::string &liveFile() const { return m_live; }
    const std::string &tempFile() const { return m_temp; }
    const std::string &oldFile() const { return m_old; }

private:
    void step(const std::string &name);
    void writeCompactedCopy();
    void verifyCopy();
    void swapFiles();
    void removeLeftovers();

    std::string m_live, m_temp, m_old;
};

} // namespace ko::server
