#pragma once

#include "encryption/secure_bytes.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tandry {

// HMAC (RFC 2104) over SHA-512, any key length: 64 bytes.
SecureBytes hmac_sha512(QByteArrayView key, QByteArrayView data);

// One node of the account key tree: the two halves of one HMAC-SHA512 output.
struct KeyTreeNode {
    SecureBytes key;       // 32 bytes
    SecureBytes chainCode; // 32 bytes
};

// Root of the tree: HMAC-SHA512 keyed by the UTF-8 of usage followed by " Master Seed", over the seed.
KeyTreeNode deriveSecretKeyTreeRoot(QByteArrayView seed, const QString& usage);

// Child step: HMAC-SHA512 keyed by the parent's chain code, over 0x00 followed by the UTF-8 of element.
KeyTreeNode deriveSecretKeyTreeChild(QByteArrayView chainCode, const QString& element);

// The key of the last node after the root and one child step per path element (the root key for an empty
// path).
SecureBytes deriveKey(QByteArrayView seed, const QString& usage, const QStringList& path);

} // namespace tandry
