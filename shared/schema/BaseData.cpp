/*
 * Registers the base-data tables and their providers: the DQ and BM trees, the Pub_Project and
 * Pub_ItemType classification trees, YGLB, VIP levels, VIP members and projects. Each table is
 * declared, given its columns, then keyed and indexed. Each provider is registered right after the
 * table it reads. The builder applies key, index and readOnly to whichever table or provider was
 * declared last, so this order must be kept. Tree providers join a table to itself to deliver the
 * parent's name next to each row.
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

namespace {

// Regions and departments: trees through ParentCode = the parent's ID.
void defineRegionsAndDepartments(SchemaBuilder &b)
{
    // ID is the key and ParentCode holds a parent's ID. The index on ParentCode is for looking up
    // a node's children.
    b.table("DQ")
            .cols("ID int; ParentCode int; MC text 12; ZT bool; S1 text 50; S2 text 50; F1 float; "
                  "F2 float")
            .key({"ID"})
            .index({"ParentCode"});
    // The left join keeps root rows: a row whose ParentCode matches no ID still comes back, with
    // no ParentName. ParentName is text 12 because it carries DQ.MC, which is declared text 12.
    b.provider("pDq", "DQ",
               {"SELECT A.MC  AS ParentName, B.*", "FROM  DQ AS B LEFT JOIN  DQ AS A ON "
                                                   "B.ParentCode=A.ID"})
            .readOnly("ParentName text 12");

    b.table("BM")
            .cols("ID int; ParentCode int; ZT bool; S1 text 50; S2 text 50; MC text 50 名称; "
                  "JE float; F1 float; F2 float")
            .key({"ID"})
            .index({"ParentCode"});
    // ParentName is the parent's MC, so it is as wide as MC.
    b.provider("pBm", "BM",
               {"SELECT A.MC  AS ParentName, B.*", "FROM  BM AS B LEFT JOIN  BM AS A ON "
                                                   "B.ParentCode=A.ID"})
            .readOnly("ParentName text 50");
}

// Classification trees: ParentCode = the parent's ItemType.
void defineClassifications(SchemaBuilder &b)
{
    b.table("Pub_Project")
            .cols("ItemType int; TypeName text 50; ParentCode int; ZT bool; S1 text 50; "
                  "S2 text 50; F1 float; F2 float")
            .key({"ItemType"})
            .index({"ParentCode"})
            .index({"TypeName"});
    // Here the self-join matches ParentCode against ItemType, the key, and returns the parent's
    // TypeName. A top-level type comes back with no ParentName.
    b.provider("pPub_Project", "Pub_Project",
               {"SELECT A.TypeName AS ParentName, B.*",
                "FROM Pub_Project AS B LEFT JOIN Pub_Project AS A ON B.ParentCode=A.ItemType"})
            .readOnly("ParentName text 50");

    b.table("Pub_ItemType")
            .cols("ItemType int; TypeName text 50; ParentCode int; ZT bool; S1 text 50; "
                  "S2 text 50; TypeCode text 50; F1 float; F2 float")
            .key({"ItemType"});
    b.provider("pItemType", "Pub_ItemType",
               {"SELECT A.TypeName AS ParentName, B.*",
                "FROM Pub_ItemType AS B LEFT JOIN Pub_ItemType AS A ON "
                "B.ParentCode=A.ItemType"})
            .readOnly("ParentName text 50");

    // YGLB has only a key and a name, and its provider reads the table unjoined.
    b.table("YGLB").cols("ID int; MC text 32 名称").key({"ID"});
    b.provider("pYglb", "YGLB", {"select * from YGLB"});
}

void defineMembers(SchemaBuilder &b)
{
    // The captions mark ZK as a discount, and MinJF and MaxJF as the lower and upper bound of a
    // points range. VIP rows reach a level through LevelID = ID, as pVIP's join shows.
    b.table("VIPLevel")
            .cols("ID int 编号; LevelName text 50 等级名称; ZK float 折扣; MinJF int 积分区间(小); "
                  "MaxJF int 积分区间(大)")
            .key({"ID"});
    b.provider("pVipLevel", "VIPLevel", {"select * from vipLevel"});

    // format gives iDiscount and iBPile two fixed decimals. It must follow cols, because it looks
    // the column up and throws if the column is missing.
    b.table("VIP")
            .cols("ID int; VIPID int; VIPCardID text 50 卡号编码; VIPName text 50 名称; VIPPile "
                  "int; "
                  "VIPTelphone text 50; VIPAdress text 150; VIPIdCard text 18; dBeginDate "
                  "datetime; "
                  "nickname text 50; iCardMoney float; cCardType text 50; IsClose bool; "
                  "iPileMoney float; iOverPlusMoney float; CustomerID int; dBirthDay datetime; "
                  "Pile int; StoreId int; Py text 50; AllPile int; GroupType text 50; Sex text 10; "
                  "Mobile text 50; QQ text 50; Email text 50; MemoText text 200; F1 float; "
                  "F2 float; F3 float; S1 text 255; S2 text 255; S3 text 255; iDiscount float; "
                  "iBPile float; LevelID int")
            .format("iDiscount", "0.00")
            .format("iBPile", "0.00")
            .key({"ID"});
    // A member whose LevelID matches no level still comes back, with LevelName and ZK empty. Both
    // columns come from VIPLevel, so they are read-only here.
    b.provider("pVIP", "VIP",
               {"select v.*,LevelName,ZK", "from vip v left join viplevel l on "
                                           "v.levelid=l.id"})
            .readOnly("LevelName text 50; ZK float");

    // The key spans id and Flag, so an update or delete finds its row by the two values together.
    b.table("project")
            .cols("id int; Pid int; Name text 50; Flag int; OrderIndex text 50")
            .key({"id", "Flag"});
    b.provider("pProject", "project", {"select * from project"});
}

} // namespace

// Runs the three groups in a fixed order, which is also the order their tables and providers land
// in the catalog.
void defineBaseData(SchemaBuilder &b)
{
    defineRegionsAndDepartments(b);
    defineClassifications(b);
    defineMembers(b);
}

} // namespace ko::schema
