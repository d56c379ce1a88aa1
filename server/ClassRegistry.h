#pragma once

#include "shared/schema/Schema.h"

#include <optional>
#include <string>

namespace ko::server {

/// One creatable module class.
struct ModuleClassInfo
{
    schema::ModuleKind kind;
    const char *progId;
    const char *classGuid;
    const char *description;
};

/// The registry of module classes that the transport may create. Registration writes each
/// class with its `Sockets` and `Web` values; only a class registered with Sockets = "1" is
/// created for a client.
class ClassRegistry
{
public:
    explicit ClassRegistry(std::string path);

    static const ModuleClassInfo &datasClass();
    static const ModuleClassInfo &datasBbClass();

    bool registerClasses() const;
    bool unregisterClasses() const;

    /// The class named by ProgID or class GUID, if registered for socket clients.
    std::optional<ModuleClassInfo> resolve(const std::string &name) const;

private:
    std::string m_path;
};

} // namespace ko::server
