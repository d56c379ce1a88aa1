/*
 * Registers each report provider through SchemaBuilder::report. That call marks the provider
 * generic, files it under the DatasBb module and gives it only the placeholder query "select *
 * from ".
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

// The report module's providers have no query of their own: every report sends its full text.
void defineReportModule(SchemaBuilder &b)
{
    static constexpr const char *reports[] = {
            "pKhXsHz",  "pKhXsMx",   "pHpXsHz",   "pHpXsMx",   "pYwyXsHz",  "pYwyXsMx",  "pDqXsHz",
            "pDqXsMx",  "pHplbXsHz", "pHplbXsMx", "pHpXsMlHz", "pHpXsMlMx", "pXsMlAdjs", "pYwyYjtj",
            "pXsddQk",  "pXsMsdj",   "pXsMlNb",   "pXsMlNbMx", "pGysGhHz",  "pGysGhMx",  "pHpCgHz",
            "pHpCgMx",  "pYwyCgHz",  "pYwyCgMx",  "pCgddQk",   "pCgMfDj",   "pCkkcHz",   "pCkkcMx",
            "pHpCwb",   "pYskZb",    "pYskZlfx",  "pYfkZb",    "pYfkZlfx",  "pYskMx",    "pYfkMx",
            "pYskZlMx", "pYfkZlMx",  "pFxt",      "pRqLsz",    "pGysLsz",   "pKhLsz",    "pSzLsz",
            "pCkLsz",   "pSzHz",     "pXjyhHz",   "pYyqkHz",   "pSzMx",     "pXjyhMx",   "pYylrb",
            "pJdqYsk",  "pCqYsk",    "pJdqYfk",   "pCqYfk",    "pBbPub",
    };
    // Names are registered in array order, and nothing checks for duplicates.
    for (const char *name : reports)
        b.report(name);
}

} // namespace ko::schema
