#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineCustomers(SchemaBuilder &)
{
}

} // namespace ko::schema
