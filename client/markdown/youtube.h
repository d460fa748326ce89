#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tandry::markdown {

// The video ids of every watch page, embed/shorts/v/live path and short link of the video service in the
// text, each once, in order of first appearance.
QStringList extractYouTubeIds(QStringView text);
// The id's thumbnail image and its embedded player's page, from YouTube's image and embed hosts, or from
// `origin` (scheme and host) where one is given.
QString youTubeThumbnail(const QString& id, const QString& origin = {});
QString youTubeEmbedUrl(const QString& id, const QString& origin = {});
// The id's watch page, which the program opens in the system browser where it cannot embed a player.
QString youTubeWatchUrl(const QString& id);

} // namespace tandry::markdown
