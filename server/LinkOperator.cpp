/*
 * Holds one process-wide operator under a mutex; current returns a shared copy, so a caller keeps
 * its operator even if install replaces it.
 */
#include "server/LinkOperator.h"

#include <mutex>

namespace ko::server {

namespace {

std::mutex operatorMutex;
std::shared_ptr<LinkOperator> installedOperator;

} // namespace

std::shared_ptr<LinkOperator> LinkOperator::current()
{
    std::lock_guard lock(operatorMutex);
    return installedOperator;
}

void LinkOperator::install(std::shared_ptr<LinkOperator> linkOperator)
{
    std::lock_guard lock(operatorMutex);
    installedOperator = std::move(linkOperator);
}

} // namespace ko::server
