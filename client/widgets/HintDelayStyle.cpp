/*
 * Overrides only the two tool-tip delay hints with one fixed value and passes every other style
 * hint on to the base proxy style.
 */
#include "client/widgets/HintDelayStyle.h"

namespace ko::client {

HintDelayStyle::HintDelayStyle(int delayMs)
    : m_delayMs(delayMs)
{}

int HintDelayStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay || hint == SH_ToolTip_FallAsleepDelay)
        return m_delayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace ko::client
