#pragma once

#include "jet/QuotedName.h"

namespace ko::db {

/// Names are spelt by the translator's one rule, also in the statements this layer writes.
using jet::quotedName;

} // namespace ko::db
