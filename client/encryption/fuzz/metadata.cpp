/*
 * Fuzzes the metadata schema: an accepted document must pass again unchanged.
 */
#include "encryption/record_schemas.h"
#include "schema_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tandry::fuzzing::checkStableParse(tandry::MetadataSchema(), data, size);
    return 0;
}
