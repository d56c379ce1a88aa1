#pragma once

#include "client/forms/TfrmComJbzl.h"

namespace ko::client {

/// The list window in its wider-buttoned form: the change button reads "编辑", the tree head
/// "  所有", and the list view entry "资料列表" stands checked (the list is the only view).
class TfrmComLbzl : public TfrmComJbzl
{
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 43;

    explicit TfrmComLbzl(QWidget *parent = nullptr);

    QToolButton *btnList = nullptr;
    QAction *mnuList = nullptr;
};

} // namespace ko::client
