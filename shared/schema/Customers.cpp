/*
 * Registers the customer table KH, its main provider pKh, and five Crm_ tables whose rows hang off
 * a customer through CustId. The Crm_ tables share one pattern, built by followUp: a key, an index
 * on CustId, and a provider joined to KH for the customer's full name.
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

#include <string>

namespace ko::schema {

namespace {

void defineCustomerTable(SchemaBuilder &b)
{
    // QMJE (amount receivable) is kept by the bills, never by the customer forms: it is a
    // physical column here and read-only on pKh.
    b.table("KH")
            .cols("ID int; BH text 12 编号; MC text 20 简称; QC text 40 全称; DQID int 所属地区; "
                  "LXR text 16 联系人; DH text 20 电话; CZ text 20 传真; DZ text 40 地址; "
                  "YB text 6 邮编; WZ text 40 网址; DY text 40 电子邮箱; KHYH text 30 开户银行; "
                  "YHZH text 20 银行帐号; NSH text 20 纳税号; QCJE float 期初应收款; "
                  "YXJE float 预收金额; XYED float 信用额度; ZT bool 非使用中; ITMP int; "
                  "S1 text 50 助记码; S2 text 50; F1 float; F2 float; BZ text 255 备注; "
                  "Laiy text 50 客户来源; Zhuangt text 50 客户状态; Xingy text 50 信用等级; "
                  "TypeID int; LevelID int 折扣等级; PriceLevel text 20 价格等级; "
                  "QMJE float 应收金额")
            .format("QCJE", "#,0.00")
            .format("YXJE", "#,0.00")
            .format("QMJE", "#,0.00")
            .format("XYED", "#,#.##")
            .key({"ID"})
            .index({"BH"}) // the customer list is ordered by number
            .index({"DQID"})
            .index({"MC"});
    // Both joins are outer, so a customer with no region or no matching VIP row is still listed,
    // with aDQMC or VIPName empty. aDQMC is text 12 to match DQ.MC. aSJJE is computed as
    // QMJE-YXJE: with QMJE 1,000.00 and YXJE 300.00 it shows 700.00.
    b.provider("pKh", "KH",
               {"select K.*, D.MC as aDQMC, VIPName,K.QMJE-K.YXJE as aSJJE ",
                "from (KH K left outer join DQ D on K.DQID=D.ID) left outer join VIP V on "
                "K.LevelID=V.id "})
            .readOnly("aDQMC text 12 所属地区; QMJE float 应收金额; aSJJE float 实际欠款; "
                      "VIPName text 50")
            .readOnlyFormat("QMJE", "#,0.00")
            .readOnlyFormat("aSJJE", "#,0.00");
}

// Every follow-up provider delivers the customer's full name through an inner join on KH.
void followUp(SchemaBuilder &b, const std::string &table, std::string_view columns,
              std::string_view key)
{
    // key takes the given name, so each call must pass a column present in its list. The CustId
    // index also fits tables that spell the column custid, because column lookup ignores ASCII
    // case.
    b.table(table).cols(columns).key({key}).index({"CustId"});
    // The provider is named "p" plus the table, e.g. pCrm_HeTong. The inner join drops rows whose
    // custid matches no KH.ID. QC is text 40 because KH.QC is.
    b.provider("p" + table, table,
               {"select k.QC,a.*", "from " + table + " a inner join kh k on a.custid=k.id"})
            .readOnly("QC text 40");
}

} // namespace

// The builder does not check the joins inside provider SQL, so calling defineCustomerTable first
// only fixes the catalog order.
void defineCustomers(SchemaBuilder &b)
{
    defineCustomerTable(b);
    followUp(b, "Crm_LinkMan",
             "id int; CustId int; ContactName text 50; MainContact bool; Department text 50; "
             "Email text 50; Address text 250; PostCode text 50; Tel text 50; Mobile text 50; "
             "HomeTel text 50; Fax text 20; Birthday datetime; introduce memo; F_User text 50; "
             "sPosition text 50",
             "id");
    followUp(b, "Crm_CustVisit",
             "id int; custid int; visittime datetime; personnel text 100; "
             "visitcontent text 255; visitresult text 50",
             "id");
    followUp(b, "Crm_Custgj",
             "id int; custid int; custphase text 50; custstate text 50; people text 50; "
             "lasttime datetime; selltime datetime",
             "id");
    followUp(b, "Crm_HeTong",
             "id int; custid int; bargainname text 50; balancemoney int; bargainmoney int; "
             "bargaindate datetime; people text 50; filepath text 50; finish text 50; "
             "remark memo; bargaincode text 50; SigningMan text 50; TakeEffect datetime; "
             "ExpireDate datetime",
             "id");
    followUp(b, "Crm_SaleChance",
             "ID int; CustId int; OppLevel text 50; ExceptMoney decimal; ProChance text 50; "
             "People text 50; CompleteDate datetime; Product text 50; Remark memo; "
             "Topic text 200; State text 50",
             "ID");
}

} // namespace ko::schema
