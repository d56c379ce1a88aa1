#pragma once

#include "server/LinkSettings.h"

#include <memory>
#include <optional>
#include <string>

namespace ko::server {

/// The server's operator, asked when the account database server cannot be reached. A server
/// without windows installs none, which answers No.
class LinkOperator
{
public:
    virtual ~LinkOperator() = default;

    /// Whether the operator wants to configure the link.
    virtual bool askToConfigure() = 0;
    /// The settings the operator confirmed in the link dialog; none when cancelled.
    virtual std::optional<LinkSettings> configureLink(const std::string &iniPath,
                                                      const std::string &defaultDatabase)
            = 0;
    /// Tells the operator that the settings are saved.
    virtual void tellConfigured() = 0;

    /// The operator that modules ask; none until a desktop installs one.
    static std::shared_ptr<LinkOperator> current();
    static void install(std::shared_ptr<LinkOperator> linkOperator);
};

} // namespace ko::server
