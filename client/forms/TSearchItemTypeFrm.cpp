/*
 * Sets the parent picker's object name, caption and narrower width.
 */
#include "client/forms/TSearchItemTypeFrm.h"

namespace ko::client {

TSearchItemTypeFrm::TSearchItemTypeFrm(QWidget *parent)
    : TSearchModalFrm(parent)
{
    setObjectName("SearchItemTypeFrm");
    setWindowTitle("选择货品类别");
    resize(DesignWidth, height());
}

} // namespace ko::client
