#include "client/system/AuditLevels.h"

#include "client/data/ClientDataSet.h"
#include "client/session/ChineseNumerals.h"
#include "client/session/TmpQueries.h"
#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"

namespace ko::client {

QString AuditLevels::LevelName(int level)
{
    // The digit map stops at nine; a tenth level is still a numeral, not "0审".
    const QString numeral
            = level == 10 ? QStringLiteral("十") : DigitToChinese(QString::number(level));
    return numeral + QStringLiteral("审");
}

std::vector<std::string> AuditLevels::RewriteStatements(int levels)
{
    std::vector<std::string> out;
    out.push_back("delete from Sys_FuncItem where ObjectType='Bill' and IndexNo like '04%'");
    for (int k = 1; k < levels && k < MaxLevels; ++k) {
        const std::string indexNo = "04" + std::to_string(k);
        const std::string itemNo = "Auditing" + std::to_string(k + 1);
        out.push_back("insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
                      "Values('Bill',"
                      + sql::quoteText(indexNo) + "," + sql::quoteText(itemNo) + ","
                      + sql::quoteText(LevelName(k + 1).toStdString()) + ")");
    }
    return out;
}

void AuditLevels::Rewrite(int levels)
{
    for (const std::string &statement : RewriteStatements(levels)) {
        ClientDataSet &ds = GetTmpDataSet();
        // The pooled dataset goes back to the pool however the statement ends.
        const struct Lease
        {
            ClientDataSet &ds;
            ~Lease() { ds.close(); }
        } lease{ds};
        ds.setCommandText(statement);
        try {
            ds.execute();
        } catch (const ConnectionError &) {
            throw; // the session reconnects on this one: it keeps its kind
        } catch (const std::exception &e) {
            throw Error(std::string("多层审核的权限项目未能更新：") + e.what());
        }
    }
}

} // namespace ko::client
