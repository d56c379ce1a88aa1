/*
 * Defines the two tables of the system database, each with a provider that selects all its rows;
 * Act_KOSys is keyed on all its columns, VersionInfor on sName.
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineSystemDatabase(SchemaBuilder &b)
{
    // Every table and provider here passes sys, since problems() rejects a provider whose table
    // lies in another database.
    constexpr auto sys = DatabaseKind::System;

    b.table("Act_KOSys", sys)
            .cols("CompanyCode text 50; AccountNo text 50; AccountName text 50; CompanyName text "
                  "50")
            .keyAll();
    b.provider("dspAccounts", "Act_KOSys", {"select * from Act_KOSys"}, sys);

    b.table("VersionInfor", sys)
            .cols("sName text 50; sFileName text 50; sVersion text 50; pict blob; S1 text 50; "
                  "S2 text 50; F1 float; F2 float")
            .key({"sName"});
    b.provider("pVersionInfor", "VersionInfor", {"select * from VersionInfor"}, sys);
}

} // namespace ko::schema
