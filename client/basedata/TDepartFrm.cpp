/*
 * Builds the departments window on the shared tree form, passing the session's department-query
 * right as its command text.
 */
#include "client/basedata/TDepartFrm.h"

#include "client/session/Global.h"
#include "client/session/SystemFunctionRight.h"

namespace ko::client {

namespace {

// Values follow Kind's order: objectName, caption, table, provider, pickerKind, referenceKind,
// three captions, clash message.
const IdTreeForm::Kind departments = {
        "DepartFrm", "部门资料", "bm",       "pBm",      "Depart",
        "DEPT",      "部门代码", "部门名称", "上级部门", "已有同名类型代码，请重新设置部门代码",
};

} // namespace

TDepartFrm::TDepartFrm(QWidget *parent)
    : IdTreeForm(departments, Global().SystemFunctionRight().DeptQuery, parent)
{}

} // namespace ko::client
