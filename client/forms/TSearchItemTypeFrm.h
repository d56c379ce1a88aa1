#pragma once

#include "client/forms/TSearchModalFrm.h"

namespace ko::client {

/// The parent picker as the tree windows open it: narrower, captioned for its kind.
class TSearchItemTypeFrm : public TSearchModalFrm
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 352;

    explicit TSearchItemTypeFrm(QWidget *parent = nullptr);
};

} // namespace ko::client
