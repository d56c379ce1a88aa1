#pragma once

#include "client/basedata/IdTreeForm.h"

namespace ko::client {

/// 地区资料: the customers' regions as a tree.
class TfrmDq : public IdTreeForm
{
    Q_OBJECT

public:
    explicit TfrmDq(QWidget *parent = nullptr);
};

} // namespace ko::client
