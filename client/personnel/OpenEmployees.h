#pragma once

class QWidget;

namespace ko::client {

/// Opens the employee list modally over `parent` and frees it when it closes.
void OpenEmployees(QWidget *parent = nullptr);

} // namespace ko::client
