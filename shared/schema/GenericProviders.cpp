#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineGenericProviders(SchemaBuilder &b)
{
    for (const char *name : {"pTmp", "pTmpf", "pTmpl", "pQryPub", "pPub", "pZC_Tree"})
        b.generic(name);
    // The account-set screens query the system database through this one.
    b.generic("pAccountTemp", DatabaseKind::System);
}

} // namespace ko::schema
