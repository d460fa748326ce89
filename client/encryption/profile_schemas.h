#pragma once

#include "encryption/schema.h"

// Account profile pieces that updates embed and the local profile stores.
namespace tandry {

// An uploaded image: {width, height, thumbhash, path, url}, all required.
const schema::Schema& ImageRefSchema();

// The linked GitHub account: {id, login, name?, avatar_url?, email?, bio}; the texts may be null.
const schema::Schema& GitHubProfileSchema();

} // namespace tandry
