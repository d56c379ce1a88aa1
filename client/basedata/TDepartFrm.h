#pragma once

#include "client/basedata/IdTreeForm.h"

namespace ko::client {

/// 部门资料: the departments the user may see, as a tree.
class TDepartFrm : public IdTreeForm
{
    Q_OBJECT

public:
    explicit TDepartFrm(QWidget *parent = nullptr);
};

} // namespace ko::client
