#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void definePersonnel(SchemaBuilder &)
{
}

} // namespace ko::schema
