#pragma once

#include <QByteArray>

#include <optional>

namespace tandry {

// A small RGBA picture decoded from a thumbhash (a few dozen bytes describing a blurred image), shown while
// the real avatar loads. At most 32 pixels on the longer side.
struct ThumbHashImage {
    int width = 0;
    int height = 0;
    QByteArray rgba; // width x height x 4 bytes, not premultiplied
};

// Nothing for a hash that is too short or describes no picture.
std::optional<ThumbHashImage> decodeThumbHash(const QByteArray& hash);

} // namespace tandry
