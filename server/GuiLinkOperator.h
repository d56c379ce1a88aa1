#pragma once

#include "server/LinkOperator.h"

#include <functional>
#include <mutex>

class QObject;

namespace ko::server {

/// The operator at the server's screen: the question and the link dialog run on the GUI thread
/// while the asking module's thread waits for the answer.
class GuiLinkOperator : public LinkOperator
{
public:
    /// Created on the GUI thread.
    GuiLinkOperator();
    ~GuiLinkOperator() override;

    /// On the GUI thread, before its event loop is gone: modules still waiting, and those that
    /// ask later, get No.
    void shutdown();

    bool askToConfigure() override;
    std::optional<LinkSettings> configureLink(const std::string &iniPath,
                                              const std::string &defaultDatabase) override;
    void tellConfigured() override;

private:
    template<class Result>
    Result onGuiThread(std::function<Result()> work, Result fallback);

    std::mutex m_mutex;
    QObject *m_context;
};

} // namespace ko::server
