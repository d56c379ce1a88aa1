#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineAdministration(SchemaBuilder &)
{
}

} // namespace ko::schema
