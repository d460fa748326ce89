// Reads arbitrary text as a typed secret key; a text that normalizes must give a stored form of 32 bytes that
// formats and reads back to the same bytes.
#include "encryption/backup_key.h"
#include "encryption/encoding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        tandry::decodeUTF8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    tandry::isValidSecretKey(text);
    tandry::formatSecretKeyForBackup(text);
    const auto stored = tandry::normalizeSecretKey(text);
    if (!stored.ok())
        return 0;
    const auto bytes = tandry::decodeBase64(*stored.text, tandry::Base64Variant::Url);
    if (!bytes || bytes->size() != 32)
        std::abort();
    const auto backup = tandry::formatSecretKeyForBackup(*stored.text);
    const auto reread = backup.ok() ? tandry::parseBackupSecretKey(*backup.text) : tandry::SecretKeyText{};
    if (!reread.ok() || tandry::decodeBase64(*reread.text, tandry::Base64Variant::Url) != bytes)
        std::abort();
    return 0;
}
