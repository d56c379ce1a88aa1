#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineBaseData(SchemaBuilder &)
{
}

} // namespace ko::schema
