#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

void defineReportModule(SchemaBuilder &)
{
}

} // namespace ko::schema
