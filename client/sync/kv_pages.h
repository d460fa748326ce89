#pragma once

#include "connection/kv_client.h"

namespace tandry {

// Every key under `prefix`, past the server's page size too. The list call has no cursor, so a full page is
// read again as narrower prefixes (one per next character: the hexadecimal digits and the dash of random ids,
// and any other character seen on the full page), each split further while it still fills a page.
QCoro::Task<QList<KvEntry>> kvListAll(const RestClient& client, AuthCredentials credentials, QString prefix,
                                      int pageSize);

} // namespace tandry
