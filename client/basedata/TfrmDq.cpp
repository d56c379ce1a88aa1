/*
 * Builds the regions window on the shared tree form, with region captions and an empty command
 * text.
 */
#include "client/basedata/TfrmDq.h"

namespace ko::client {

namespace {

const IdTreeForm::Kind regions = {
        "frmDq", "地区资料", "dq",       "pDq",      "Dq",
        "DQ",    "地区代码", "地区名称", "上级地区", "已有同名类型代码，请重新设置代码",
};

} // namespace

TfrmDq::TfrmDq(QWidget *parent)
    : IdTreeForm(regions, QString(), parent)
{}

} // namespace ko::client
