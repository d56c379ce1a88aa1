#pragma once

#include "kodata.pb.h"
#include "shared/Value.h"

namespace ko::wire {

/// Conversions between the system's values and their wire form.
void toWire(const ko::Value &v, Value *out);
/// As above, moving text and binary content instead of copying it.
void toWire(ko::Value &&v, Value *out);
ko::Value fromWire(const Value &v);
FieldType toWire(ko::FieldType t);
ko::FieldType fromWire(FieldType t);

} // namespace ko::wire
