/*
 * Keeps a log in which each entry carries a hash over its own fields and over the hash of the
 * entry before it, so a changed, removed or reordered entry shows up as a break. Appending reads
 * the stored log, links and hashes the new entry, then writes the trimmed log and a separate head
 * record with the newest seq and hash. Checking the stored log first walks the chain, then
 * compares its end with that head. The text helpers at the end shorten strings without splitting a
 * character.
 */
#include "rooms/audit_log.h"

#include "rooms/rooms_defaults.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <openssl/evp.h>

#include <algorithm>

namespace tandry::rooms {

namespace {

// Takes the place of a previous hash for the entry with seq 1; it has the same 32 digits as a real
// one.
const QString kZeroHash = QString(32, u'0');

// JSON numbers are doubles. Whole ones are printed as integers, so seq 7 hashes as "7" and a large
// ts never turns into exponent form, which would change the hash.
QString decimal(const QJsonValue& value) {
    const double number = value.toDouble();
    if (number == double(qint64(number)))
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString sha512Hex(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha512(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

} // namespace

// The "hash" field is not part of the text, so the result is the same before and after it is
// inserted. A missing detail reads as an empty string: "1|1000|Ann|joined||000…".
QString auditHash(const QJsonObject& entry) {
    const QString text = decimal(entry.value("seq")) + u'|' + decimal(entry.value("ts")) + u'|' +
                         entry.value("actor").toString() + u'|' + entry.value("action").toString() + u'|' +
                         entry.value("detail").toString() + u'|' + entry.value("prevHash").toString();
    return sha512Hex(text.toUtf8()).left(32);
}

QList<QJsonObject> loadAudit(const RoomsStorage& storage) {
    QList<QJsonObject> entries;
    for (const QJsonValue& value : storage.readArray(kAuditKey))
        if (value.isObject())
            entries.append(value.toObject());
    return entries;
}

QJsonObject appendAudit(RoomsStorage& storage, const QString& actor, const QString& action,
                        const std::optional<QString>& detail) {
    QList<QJsonObject> entries = loadAudit(storage);
    const qint64 seq = entries.isEmpty() ? 1 : qint64(entries.last().value("seq").toDouble()) + 1;
    QJsonObject entry{{"seq", seq},
                      {"ts", storage.clock().nowMs()},
                      {"actor", actor},
                      {"action", action},
                      {"prevHash", entries.isEmpty() ? kZeroHash : entries.last().value("hash").toString()}};
    if (detail)
        entry.insert("detail", *detail);
    // Comes last, because the hash covers prevHash and the optional detail.
    entry.insert("hash", auditHash(entry));
    entries.append(entry);
    QJsonArray kept;
    // With 501 entries the loop starts at index 1 and the oldest one is dropped.
    for (qsizetype i = std::max<qsizetype>(0, entries.size() - kAuditLimit); i < entries.size(); ++i)
        kept.append(entries.at(i));
    storage.writeJson(kAuditKey, kept);
    storage.writeJson(kAuditHeadKey, QJsonObject{{"seq", seq}, {"hash", entry.value("hash")}});
    return entry;
}

ChainCheck verifyStoredChain(const RoomsStorage& storage) {
    const QList<QJsonObject> entries = loadAudit(storage);
    const ChainCheck check = verifyChain(entries);
    if (!check.ok)
        return check;
    // The newest entries were cut: the log ends before the last entry ever appended.
    const QJsonObject head = storage.readObject(kAuditHeadKey);
    // Without a stored head there is nothing to compare the end with, so the chain's own result
    // stands.
    if (!head.value("seq").isDouble())
        return check;
    const qint64 headSeq = qint64(head.value("seq").toDouble());
    // A log ending at 5 with a head at 7 is broken at 6; an emptied log counts as 0 and is broken
    // at 1.
    const qint64 lastSeq = entries.isEmpty() ? 0 : qint64(entries.last().value("seq").toDouble());
    if (lastSeq < headSeq)
        return {false, lastSeq + 1};
    if (lastSeq == headSeq && entries.last().value("hash").toString() != head.value("hash").toString())
        return {false, lastSeq};
    return check;
}

ChainCheck verifyChain(const QList<QJsonObject>& entries) {
    if (entries.isEmpty())
        return {};
    const QJsonObject& oldest = entries.first();
    const qint64 firstSeq = qint64(oldest.value("seq").toDouble());
    // Only the 500-entry limit drops old entries: a shorter log must start at 1.
    if (firstSeq != 1 && entries.size() < kAuditLimit)
        return {false, firstSeq};
    // Once older entries have been dropped, the predecessor's hash is gone, so the oldest entry's
    // own prevHash is the starting value.
    QString expected = firstSeq == 1 ? kZeroHash : oldest.value("prevHash").toString();
    qint64 expectedSeq = firstSeq;
    for (const QJsonObject& entry : entries) {
        const QString hash = entry.value("hash").toString();
        const qint64 seq = qint64(entry.value("seq").toDouble());
        // Three things must hold: the seq has no gap, the link matches the previous hash, and the
        // content still gives the stored hash.
        if (seq != expectedSeq || entry.value("prevHash").toString() != expected || hash != auditHash(entry))
            return {false, seq};
        expected = hash;
        ++expectedSeq;
    }
    return {};
}

QString chainBadge(const ChainCheck& check) {
    return check.ok ? QStringLiteral("Chain intact")
                    : QStringLiteral("Broken @") + QString::number(check.brokenAt);
}

QString oneLine(const QString& text, int limit) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QString line = text;
    line.replace(breaks, QStringLiteral(" "));
    line = line.trimmed();
    if (line.size() <= limit)
        return line;
    // One unit is kept free for "…": "hello world" with limit 8 becomes "hello w…".
    return line.left(characterStart(line, limit - 1)) + QStringLiteral("…");
}

qsizetype characterStart(const QString& text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(position);
    if (characters.isAtBoundary())
        return position;
    // With an emoji in units 3 and 4, position 4 gives 3. toPreviousBoundary() returns -1 when
    // there is none, hence the lower bound.
    return std::max<qsizetype>(0, characters.toPreviousBoundary());
}

} // namespace tandry::rooms
