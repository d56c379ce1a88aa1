#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineGenericProviders(SchemaBuilder &)
{
}

} // namespace ko::schema
