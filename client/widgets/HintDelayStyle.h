#pragma once

#include <QProxyStyle>

namespace ko::client {

/// The application's style with tool-tip delays of our own: the pause before a hint appears
/// and the short pause while moving between controls whose hints are showing.
class HintDelayStyle : public QProxyStyle
{
public:
    explicit HintDelayStyle(int delayMs);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    int m_delayMs;
};

} // namespace ko::client
