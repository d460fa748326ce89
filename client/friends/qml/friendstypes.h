/*
 * Registers the friends models as QML elements under their own names, through foreign declarations
 * that keep the QML macros out of the models' own header.
 */
#pragma once

#include "friends/friends_models.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct FriendsListModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::FriendsListModel)
    QML_NAMED_ELEMENT(FriendsListModel)
};

struct FriendSearchModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::FriendSearchModel)
    QML_NAMED_ELEMENT(FriendSearchModel)
};

struct UserProfileModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::UserProfileModel)
    QML_NAMED_ELEMENT(UserProfileModel)
};

} // namespace tandry
