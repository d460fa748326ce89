/*
 * Describes the JSON of an uploaded image and of a linked GitHub account as schemas, each built
 * once on its first call, even when threads race there, and then shared by reference.
 */
#include "encryption/profile_schemas.h"

namespace tandry {

using namespace schema;

const Schema& ImageRefSchema() {
    static const Schema schema = object({
        {"width", number()},
        {"height", number()},
        {"thumbhash", text()},
        {"path", text()},
        {"url", text()},
    });
    return schema;
}

const Schema& GitHubProfileSchema() {
    static const Schema schema = object({
        {"id", number()},
        {"login", text()},
        {"name", text().nullish()},
        {"avatar_url", text().nullish()},
        {"email", text().nullish()},
        {"bio", text().nullable()},
    });
    return schema;
}

} // namespace tandry
