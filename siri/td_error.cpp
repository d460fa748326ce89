/*
 * Gives each error case the sentence Siri speaks and the name the runner prints. The sentence is
 * composed once, in the constructor, and stored as the text of std::runtime_error, so what and
 * spoken agree.
 */
#include "siri/td_error.h"

namespace tandry::siri {
namespace {

std::string sentenceFor(TDError::Case kind, int code) {
    // Without a default label, compilers can warn when a new case has no sentence. Only the server
    // sentence uses the code.
    switch (kind) {
    case TDError::Case::server:
        return "Tandry's server returned an error (" + std::to_string(code) + ").";
    case TDError::Case::notSetUp:
        return "Open Tandry once so Siri can see your sessions.";
    case TDError::Case::sessionGone:
        return "I couldn't find that session anymore. Open Tandry to refresh.";
    case TDError::Case::legacySession:
        return "That session uses an older format. Open Tandry to send to it.";
    case TDError::Case::crypto:
        return "I couldn't read that session's messages.";
    }
    return {};
}

} // namespace

TDError::TDError(Case kind, int code)
    : std::runtime_error(sentenceFor(kind, code))
    , kind_(kind)
    , code_(code) {
}

std::string TDError::caseName() const {
    switch (kind_) {
    case Case::server:
        return "server";
    case Case::notSetUp:
        return "notSetUp";
    case Case::sessionGone:
        return "sessionGone";
    case Case::legacySession:
        return "legacySession";
    case Case::crypto:
        return "crypto";
    }
    return {};
}

} // namespace tandry::siri
