/*
 * Runs the link question, the link dialog and the closing notice on the thread of a private
 * QObject made in the constructor, while the asking module thread waits on a future. The mutex
 * guards that object: onGuiThread posts under it and shutdown swaps it out under it, so nothing is
 * posted to an object being deleted. Once it is gone, every call returns its fallback.
 */
#include "server/GuiLinkOperator.h"

#include "server/TdlgLinkConfig.h"

#include <QMessageBox>
#include <QObject>
#include <QThread>

#include <future>
#include <memory>

namespace ko::server {

GuiLinkOperator::GuiLinkOperator()
    : m_context(new QObject)
{}

GuiLinkOperator::~GuiLinkOperator()
{
    shutdown();
}

void GuiLinkOperator::shutdown()
{
    QObject *context = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Swapped under the lock but deleted outside it; a second call, such as the destructor's
        // after an explicit shutdown, deletes null.
        std::swap(context, m_context);
    }
    // Deleting it drops the calls still queued; their promises break and the waiting modules
    // read No.
    delete context;
}

template<class Result>
Result GuiLinkOperator::onGuiThread(std::function<Result()> work, Result fallback)
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    {
        std::lock_guard lock(m_mutex);
        if (!m_context)
            return fallback;
        // Called on the GUI thread itself, the work runs directly: queuing it and then waiting
        // would block the very event loop that has to run it.
        if (QThread::currentThread() != m_context->thread()) {
            QMetaObject::invokeMethod(
                    m_context,
                    [promise, work = std::move(work), fallback] {
                        try {
                            promise->set_value(work());
                        } catch (const std::exception &) {
                            promise->set_value(fallback);
                        }
                    },
                    Qt::QueuedConnection);
            // Resetting the local pointer marks the cross-thread case; the queued lambda now holds
            // the only promise.
            promise.reset();
        }
    }
    if (promise) {
        try {
            return work();
        } catch (const std::exception &) {
            return fallback;
        }
    }
    try {
        // get throws future_error when the queued lambda is destroyed without having run.
        return answer.get();
    } catch (const std::future_error &) {
        return fallback;
    }
}

bool GuiLinkOperator::askToConfigure()
{
    return onGuiThread<bool>(
            [] {
                QMessageBox box(QMessageBox::Question, QStringLiteral("询问"),
                                QStringLiteral("无法连接到数据库服务器, 是否进行数据连接配置? "),
                                QMessageBox::Yes | QMessageBox::No);
                box.setDefaultButton(QMessageBox::No);
                box.setWindowFlag(Qt::WindowStaysOnTopHint);
                return box.exec() == QMessageBox::Yes;
            },
            false);
}

std::optional<LinkSettings> GuiLinkOperator::configureLink(const std::string &iniPath,
                                                           const std::string &defaultDatabase)
{
    return onGuiThread<std::optional<LinkSettings>>(
            [iniPath, defaultDatabase] {
                return TdlgLinkConfig::ShowLinkDialog(iniPath, defaultDatabase);
            },
            std::nullopt);
}

void GuiLinkOperator::tellConfigured()
{
    onGuiThread<bool>(
            [] {
                QMessageBox::information(
                        nullptr, QStringLiteral("信息"),
                        QStringLiteral("连接配置完成, 如果没有出现登录对话框, 请重新启动本系统!"));
                // The bool only fits the template; tellConfigured ignores it.
                return true;
            },
            false);
}

} // namespace ko::server
