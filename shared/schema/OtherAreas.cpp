#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineOtherAreas(SchemaBuilder &)
{
}

} // namespace ko::schema
