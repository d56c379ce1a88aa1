/*
 * Asks the system database whether a newer client is offered, through AccountTemp. If so, it runs
 * the download dialog and, only after a complete download, starts the update script.
 */
#include "client/session/ZTVersion.h"

#include "client/data/ClientDataSet.h"
#include "client/session/Dm.h"
#include "client/session/DownLoadUnit.h"
#include "client/session/ZTUpdateScript.h"
#include "client/widgets/ModalForms.h"
#include "shared/sql/RunSql.h"
#include "shared/sql/SqlLiterals.h"

namespace ko::client {

std::string VersionCheckSql(std::string_view key, std::string_view version)
{
    // The name sought is the key with the version appended, and newer means greater as text. For
    // example, key KO at 1.2 looks for sName KO1.2 with sVersion > 1.2, and 1.10 sorts before 1.9.
    return "select sName from VersionInfor where sName="
           + sql::quoteText(std::string(key) += version) + " and sVersion >"
           + sql::quoteText(version);
}

bool NewerVersionOffered(ClientDataSet &accountTemp, std::string_view key, std::string_view version)
{
    return sql::RunSql(accountTemp, VersionCheckSql(key, version), true) && !accountTemp.isEmpty();
}

bool CheckVersion(std::string_view key, std::string_view version)
{
    if (!NewerVersionOffered(Data().dataSet("AccountTemp"), key, version))
        return false;
    TfrmDownLoad download;
    // The dialog's result is not consulted. Only Downloaded() decides whether the update goes on.
    ExecModalForm(download);
    if (!download.Downloaded())
        return false;
    return StartUpdateScript(UpdateFiles());
}

} // namespace ko::client
