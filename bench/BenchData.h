#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace ko::transport {
class RemoteConnection;
}

namespace ko::bench {

/// The customers every client benchmark works on: the same generated account set for each of
/// them, so that their figures describe the same rows.
///
/// 全部地区 (id 1) comes with the account set. 华东 (2) has the subregions 上海 (3) and 江苏 (4);
/// 浦东 (5) lies one level deeper. Every fifth customer lies in 华东, 上海 or 江苏, and some of
/// the others in 浦东.
class BenchData
{
public:
    static constexpr const char *NarrowedRegion = "华东";
    /// Customers of 华东's whole subtree among `customers`: what its double-click lists.
    static int narrowedCustomers(int customers);

    /// Writes the regions, `customers` customers and the follow-up records of the first 200
    /// into the account set's database file.
    static void seedAccount(const std::string &file, int customers);
    /// The server folder `home` laid out with an account set 001 seeded as above.
    static void makeServerFolder(const std::string &home, int customers);
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d);
/// The median of some runs.
double median(std::vector<double> values);
/// "median 1.234 s (min 1.200 s, 5 runs)".
std::string summary(const std::vector<double> &values, const char *unit, int decimals);
/// Reads every value of the statement's current row by its stored type, as the server reads
/// it (one call into the engine per value): numbers added to `numbers`, text and blob sizes to
/// `bytes`. What the references of the benchmarks do for each row they return.
void readRowTyped(sqlite3_stmt *statement, double &numbers, std::size_t &bytes);
/// Heap bytes in use, including blocks the allocator maps on their own.
std::size_t heapInUse();

/// What reading a provider's rows to the last packet took.
struct FetchTiming
{
    long rows = 0;
    double firstPacket = 0; ///< seconds until the first packet was kept
    double total = 0;       ///< seconds until the last one was
};
/// Fetches a provider's rows with a query text in packets of 2000 to the last one, each row
/// split off and kept packed, as the client dataset receives them (cells decoded when read).
FetchTiming fetchToEnd(transport::RemoteConnection &connection, const std::string &provider,
                       const std::string &text);

} // namespace ko::bench
