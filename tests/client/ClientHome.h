#pragma once

#include "tests/client/QStringPrinter.h"
#include "tests/support/TempDir.h"

#include <QString>

namespace ko::test {

/// A fresh client folder for one test: AppPath points into it and the session records start
/// empty; everything goes back when it ends.
class ClientHome
{
public:
    ClientHome();
    ~ClientHome();
    ClientHome(const ClientHome &) = delete;
    ClientHome &operator=(const ClientHome &) = delete;

    QString path() const;
    QString sysConfigPath() const;
    void writeSysConfig(const QString &text) const;
    /// The file's text; empty when it does not exist.
    QString sysConfigText() const;

private:
    TempDir m_dir;
};

} // namespace ko::test
